#!/usr/bin/env bash
# Configures and builds the Windows cross tree for the `windows` tests.
#   build_cross_tree.sh DIR JOBS CMAKE [configure arguments...]
# The configure command is CMAKE with the arguments; its output is shown only when it fails.
set -euo pipefail
dir=$1 jobs=$2
shift 2
cmake=$1
mkdir -p "$dir"
if ! "$@" >"$dir/configure.log" 2>&1; then
  cat "$dir/configure.log" >&2
  exit 1
fi
exec "$cmake" --build "$dir" -j "$jobs"
