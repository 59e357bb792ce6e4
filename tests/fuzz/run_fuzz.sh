#!/usr/bin/env bash
# Builds one libFuzzer target with clang (fuzzer, ASan, UBSan) and fuzzes it for a bounded time,
# starting from its seed corpus. CTest runs it once per target (label fuzz); by hand:
#
#   tests/fuzz/run_fuzz.sh <target> [seconds, default 20, at most 60] [build folder]
#
# To add a target:
#   1. Write tests/fuzz/fuzz_<target>.cpp defining LLVMFuzzerTestOneInput. Near its top, lines
#      name the repository's sources it is compiled with (more than one line when they are many):
#        // fuzz-sources: fetch/search_page.cpp common/page_text.cpp common/cp932.cpp
#   2. Put a few small seed files in tests/fuzz/corpus/<target>/.
#   Re-run cmake: every fuzz_*.cpp becomes the CTest case fuzz_<target>.
#
# A crash leaves its input in <build folder>/<target>/crash-*; run the printed binary on that
# file to reproduce it. New inputs the fuzzer finds stay in <build folder>/<target>/corpus.
set -euo pipefail

target=${1:?usage: run_fuzz.sh <target> [seconds] [build folder]}
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${3:-$root/build/fuzz}/$target
source=$here/fuzz_$target.cpp
seeds=$here/corpus/$target
((seconds >= 1 && seconds <= 60)) || { echo "seconds must be 1..60" >&2; exit 2; }
[ -f "$source" ] || { echo "no fuzz target $source" >&2; exit 2; }

mapfile -t sources < <(sed -n 's|^// fuzz-sources:||p' "$source" | tr ' ' '\n' | sed '/^$/d;s|^|'"$root"'/|')
cxx=${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}
binary=$out/fuzz_$target
mkdir -p "$out/corpus"

# Rebuild only when the target or one of its sources or headers is newer than the binary.
if [ ! -x "$binary" ] || [ -n "$(find "$source" "${sources[@]}" "$root/common" "$root/fetch" "$root/ui" \
    \( -name '*.h' -o -name '*.cpp' \) -newer "$binary" 2>/dev/null | head -1)" ]; then
  echo "building $binary"
  "$cxx" -std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra -Werror \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "$source" "${sources[@]}" -o "$binary.new"
  mv "$binary.new" "$binary"
fi

echo "fuzzing $target for ${seconds}s"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
"$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/corpus" "$seeds"
