#!/usr/bin/env bash
# Fuzzes one libFuzzer program for a bounded time, starting from its seed corpus. CTest runs it
# once per target (label fuzz) after the fuzz preset has built the programs; by hand:
#
#   cmake --preset fuzz && cmake --build --preset fuzz
#   tests/fuzz/run_fuzz.sh build/fuzz/tests/fuzz/fuzz_<target> tests/fuzz/corpus/<target> \
#       [seconds, default 20, at most 60] [work folder]
#
# To add a target: write tests/fuzz/fuzz_<target>.cpp defining LLVMFuzzerTestOneInput, put a few
# small seed files in tests/fuzz/corpus/<target>/, and add the target and the libraries it
# links to tests/fuzz/CMakeLists.txt.
#
# A crash leaves its input in <work folder>/crash-*; run the program on that file to reproduce
# it. New inputs the fuzzer finds stay in <work folder>/corpus.
#
# With KESTROVA_FUZZ_RUNS=N set, the run is N inputs from a fixed seed (KESTROVA_FUZZ_SEED,
# default 1) and the seed corpus alone, with no time limit: what CTest runs. Every machine then
# starts with the same mutations (they drift apart a little as coverage differs), so CTest
# checks the ground that was clean before rather than gambling on a new find each time; new
# ground is for runs by hand, with a random seed and a time.
set -euo pipefail

program=${1:?usage: run_fuzz.sh <program> <seed folder> [seconds] [work folder]}
seeds=${2:?usage: run_fuzz.sh <program> <seed folder> [seconds] [work folder]}
seconds=${3:-20}
out=${4:-$(dirname "$program")/$(basename "$program").work}
((seconds >= 1 && seconds <= 60)) || { echo "seconds must be 1..60" >&2; exit 2; }
[ -x "$program" ] || { echo "no fuzz program $program (build the fuzz preset first)" >&2; exit 2; }
mkdir -p "$out/corpus"

if [ -n "${KESTROVA_FUZZ_RUNS:-}" ]; then
  limit=(-runs="$KESTROVA_FUZZ_RUNS" -seed="${KESTROVA_FUZZ_SEED:-1}")
  rm -rf "$out/corpus" && mkdir -p "$out/corpus"
  echo "fuzzing $(basename "$program"): $KESTROVA_FUZZ_RUNS inputs from seed ${KESTROVA_FUZZ_SEED:-1}"
else
  limit=(-max_total_time="$seconds")
  echo "fuzzing $(basename "$program") for ${seconds}s"
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
"$program" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/corpus" "$seeds"
