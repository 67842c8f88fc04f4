#!/usr/bin/env bash
# One function drawn to a PNG by the whole process: lumaplot-headless beside
# gnuplot's png terminal drawing the same function over the same interval with
# the same number of samples, in one run. Prints the medians and their ratio.
#
#   bench/png_vs_gnuplot.sh [BUILD_DIR]     (default: build)
#
# Environment: ROUNDS (default 10) of RUNS runs each (default 20); CORE, the core
# both are pinned to (default 2).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
headless=$build/lumaplot-headless
rounds=${ROUNDS:-10}
runs=${RUNS:-20}
core=${CORE:-2}

if [ ! -x "$headless" ]; then
  echo "png_vs_gnuplot: $headless not found; build first (cmake --build build)" >&2
  exit 2
fi
if ! command -v gnuplot >/dev/null 2>&1; then
  echo "png_vs_gnuplot: gnuplot is not installed; skipped"
  exit 0
fi
if ! command -v hyperfine >/dev/null 2>&1; then
  echo "png_vs_gnuplot: hyperfine is not installed; skipped"
  exit 0
fi
pin=()
if command -v taskset >/dev/null 2>&1; then pin=(taskset -c "$core"); fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The shipped settings: 100 samples, as gnuplot's default.
printf 'NumOfSamples 100\nGraphDriver 9\n' >lumaplot.CFG

text='sin(3*x)*x'
lumaplot="${pin[*]} $headless --script \"'g' 'y' esc '$text' ret esc '-3' ret esc '3' ret 'e' alt:q\" --png lumaplot.png"
gnuplot="${pin[*]} gnuplot -e \"set terminal png size 640,350; set output 'gnuplot.png'; set samples 101; plot [-3:3] $text\""

# Both must draw their picture before they are timed.
eval "$lumaplot"
eval "$gnuplot"
[ -s lumaplot.png ] && [ -s gnuplot.png ] || { echo "png_vs_gnuplot: a picture was not written" >&2; exit 1; }

# Rounds that alternate between the two, so that both meet the same load of a
# busy machine; the medians are over all the runs of every round.
for round in $(seq "$rounds"); do
  hyperfine --style none --warmup 3 --runs "$runs" --export-json "times-$round.json" \
    -n lumaplot-headless "$lumaplot" -n gnuplot "$gnuplot" >/dev/null 2>&1
done

python3 - times-*.json <<'PY'
import json, statistics, sys
times = {}
for path in sys.argv[1:]:
    for r in json.load(open(path))["results"]:
        times.setdefault(r["command"], []).extend(r["times"])
ours, peer = times["lumaplot-headless"], times["gnuplot"]
for name, t in (("lumaplot-headless", ours), ("gnuplot 5.4 png", peer)):
    print(f"{name:20s} median {statistics.median(t) * 1e3:7.2f} ms  (min {min(t) * 1e3:.2f}, {len(t)} runs)")
ratio = statistics.median(ours) / statistics.median(peer)
print(f"ratio lumaplot-headless / gnuplot: {ratio:.3f}x  (goal <= 0.25x: {'met' if ratio <= 0.25 else 'NOT met'})")
PY
