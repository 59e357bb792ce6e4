#!/usr/bin/env bash
# compile_for_windows.sh SOURCE_DIR FILE...: compiles Windows-only sources with the MinGW-w64
# cross compiler, so that they keep building on a machine that never runs them.
set -euo pipefail
source_dir=$1
shift
cxx=x86_64-w64-mingw32-g++-posix
if ! command -v "$cxx" >/dev/null; then
  echo "$cxx not found: install the Debian package g++-mingw-w64-x86-64-posix (tools/test does)." >&2
  exit 1
fi
for file in "$@"; do
  "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror -DUNICODE -D_UNICODE -I"$source_dir" \
    -c "$source_dir/$file" -o /dev/null
  echo "$file compiles for Windows."
done
