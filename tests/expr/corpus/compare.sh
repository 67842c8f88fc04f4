#!/usr/bin/env bash
# Compares what two builds of lumaplot-expr answer to the same texts:
#
#   tests/expr/corpus/compare.sh BASE NEW
#
# Every answer of BASE (derive by X and by T, simplify with several pass counts,
# standard output, standard error and exit status) must be NEW's byte for byte,
# except a level that BASE refused as "Too complex." and NEW forms (with the
# levels above it and their messages). The texts are those of texts.py and the
# texts of the golden tables. Prints each difference; exits 1 when there is one.
set -euo pipefail
base=$(realpath "${1:?BASE lumaplot-expr}")
new=$(realpath "${2:?NEW lumaplot-expr}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for seed in 1 2 3 4 5 6 7 8; do python3 "$here/texts.py" random "$seed" 20000 >"$work/random$seed.txt"; done
for seed in 1 2 3 4; do python3 "$here/texts.py" long "$seed" 150 >"$work/long$seed.txt"; done
python3 "$here/texts.py" families >"$work/families.all"
split -n l/8 "$work/families.all" "$work/families"
rm "$work/families.all"
cut -f1 "$here/../golden/derivatives.txt" | grep -v '^[0-9a-f]\{16\}$' >"$work/golden.txt"

# compare FILE COMMAND...: one file's answers by both builds.
compare() {
  local file=$1 tag
  shift
  tag=$(basename "$file")_$(echo "$*" | tr -d ' -')
  "$base" "$@" <"$file" >"$work/$tag.b" 2>"$work/$tag.be" && echo 0 >>"$work/$tag.b" || echo $? >>"$work/$tag.b"
  "$new" "$@" <"$file" >"$work/$tag.n" 2>"$work/$tag.ne" && echo 0 >>"$work/$tag.n" || echo $? >>"$work/$tag.n"
  if ! cmp -s "$work/$tag.b" "$work/$tag.n" || ! cmp -s "$work/$tag.be" "$work/$tag.ne"; then
    python3 "$here/differences.py" "$work/$tag" "$file $*"
  fi
}
export -f compare
export base new work here
for file in "$work"/*.txt "$work"/families*; do
  for command in "derive" "derive -p t" "simplify -n 1" "simplify -n 3" "simplify -n 12" "simplify -n 40"; do
    echo "$file $command"
  done
done | xargs -P "${JOBS:-8}" -L 1 bash -c 'compare "$@"' _ | tee "$work/report"
if grep -q '^DIFF' "$work/report"; then
  echo "the builds answer differently"
  exit 1
fi
echo "the builds answer alike (but for the levels the new one forms where the base refused)"
