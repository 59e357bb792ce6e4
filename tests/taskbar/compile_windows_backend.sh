#!/usr/bin/env bash
# Compiles the Windows taskbar backend with the MinGW-w64 cross compiler, so that it keeps building
# although this machine never runs it.
set -euo pipefail
source_dir=$1
cxx=x86_64-w64-mingw32-g++-posix
if ! command -v "$cxx" >/dev/null; then
  echo "$cxx not found: install the Debian package g++-mingw-w64-x86-64-posix (tools/test does)." >&2
  exit 1
fi
"$cxx" -std=c++20 -Wall -Wextra -Werror -I"$source_dir" -c "$source_dir/taskbar/taskbar_progress_win.cpp" -o /dev/null
echo "Windows taskbar backend compiles."
