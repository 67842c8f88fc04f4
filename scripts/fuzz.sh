#!/usr/bin/env bash
# Builds the expression engine's fuzz target with clang in build-fuzz (address
# and undefined-behaviour sanitizers, libFuzzer) and runs it.
#
#   scripts/fuzz.sh [SECONDS]    default 60
#
# The exit status is non-zero on any crash, leak, sanitizer report or slow
# input (a text taking more than 10 s); libFuzzer then leaves the input in
# build-fuzz/artifacts/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
case "$seconds" in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
jobs=$(nproc 2>/dev/null || echo 2)
build="$here/build-fuzz"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ not found" >&2
  exit 2
fi

cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMAPLOT_FUZZ=ON -DLUMAPLOT_SANITIZE=ON \
  -DLUMAPLOT_TESTS=OFF -DLUMAPLOT_BENCH=OFF -DLUMAPLOT_WINDOW=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target lumaplot_fuzz_expr

# Seeds: the documented examples, one text per file. The fuzz target's first
# byte picks the letter to differentiate by: 'e' (101, 23 modulo 26) is X.
corpus="$build/corpus"
mkdir -p "$corpus" "$build/artifacts"
i=0
while IFS= read -r text; do
  [ -n "$text" ] || continue
  printf 'e%s' "$text" >"$corpus/seed-$i"
  i=$((i + 1))
done <"$here/fuzz/seeds.txt"

# A small quarantine and short allocation stacks keep the sanitizer's memory
# well under the RSS limit (the recursive engine makes endless distinct stacks).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=32:malloc_context_size=4:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
"$build/lumaplot_fuzz_expr" "$corpus" \
  -dict="$here/fuzz/expr.dict" -max_total_time="$seconds" -max_len=1100 -timeout=10 -rss_limit_mb=3072 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1
