#!/usr/bin/env bash
# Line coverage of src/ as gcov counts it in a coverage build, the scenarios'
# forked processes included (they write their counts before they end).
#
#   scripts/coverage.sh [DIR]   the figure from the counts in DIR (default
#                               build-cov/), after its tests have run
#
# scripts/setup.sh test builds build-cov/ (-DLUMAPLOT_COVERAGE=ON), runs its
# tests and then this (the suite "coverage"). A line counts once, however many
# objects hold it (a header's inline code): executed when any object ran it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$(cd "${1:-$here/build-cov}" && pwd)

# Every object of src/; one whose code never ran has notes but no counts, and
# all its lines count as not run.
mapfile -t objects < <(find "$dir/src" -name '*.gcno' | sort)
if [ ${#objects[@]} = 0 ] || [ -z "$(find "$dir/src" -name '*.gcda' -print -quit)" ]; then
  echo "coverage: no counts in $dir/src (build with -DLUMAPLOT_COVERAGE=ON and run its tests)" >&2
  exit 1
fi

# gcov's annotated sources on its standard output: "COUNT:LINE:TEXT", COUNT
# "-" for a line without code, "#####" or "=====" for one never run. It runs
# from the source tree: the build names its sources relative to it
# (-ffile-prefix-map).
for gcno in "${objects[@]}"; do
  (cd "$here" && gcov -t -o "$(dirname "$gcno")" "$gcno" 2>/dev/null) || {
    echo "coverage: gcov failed on $gcno" >&2
    exit 1
  }
done | awk -v here="$here/" -v root="$here/src/" '
  /^ *-: *0:Source:/ {
    file = $0
    sub(/^ *-: *0:Source:/, "", file)
    if (substr(file, 1, 1) != "/") file = here file
    keep = index(file, root) == 1
    next
  }
  !keep { next }
  {
    n = index($0, ":")
    count = substr($0, 1, n - 1)
    gsub(/ /, "", count)
    rest = substr($0, n + 1)
    line = substr(rest, 1, index(rest, ":") - 1) + 0
    if (line == 0 || count == "-") next
    key = file ":" line
    code[key] = 1
    if (count != "#####" && count != "=====") ran[key] = 1
  }
  function part(f) {
    f = substr(f, length(root) + 1)
    if (f ~ /^machine\//) return "machine"
    if (f ~ /^expr\//) return "engine"
    return "program"
  }
  END {
    for (k in code) {
      f = substr(k, 1, match(k, /:[0-9]+$/) - 1)
      p = part(f)
      total[p]++
      all++
      if (k in ran) { hit[p]++; allHit++ }
    }
    if (all == 0) { print "coverage: no lines of src/ counted" > "/dev/stderr"; exit 1 }
    print "Line coverage of src/ (gcov, every test of the coverage build, forked scenarios included):"
    split("engine program machine", order, " ")
    for (i = 1; i <= 3; i++) {
      p = order[i]
      if (total[p] > 0) printf "  %-8s %5.1f%%  (%d of %d lines)\n", p, 100 * hit[p] / total[p], hit[p], total[p]
    }
    printf "  %-8s %5.1f%%  (%d of %d lines)\n", "all", 100 * allHit / all, allHit, all
  }'
