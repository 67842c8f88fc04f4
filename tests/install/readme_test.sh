#!/usr/bin/env bash
# The README's headless example, run as it is written in the build directory:
# it must end through Alt-Q with status 0 (not run out of script) and leave
# its picture.
#
#   readme_test.sh README BUILD_DIR
set -euo pipefail
readme=$1
build=$2
line=$(grep -m1 '^    \./lumaplot-headless --script' "$readme") || { echo "FAIL: no headless example in $readme" >&2; exit 1; }
tmp=$(mktemp -d /tmp/lumaplot-readme-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
command=${line/--png screen.png/--png $tmp/screen.png}
cd "$build"
set +e
eval "$command" </dev/null
status=$?
set -e
[ "$status" = 0 ] || { echo "FAIL: the example ended with status $status: $line" >&2; exit 1; }
[ -s "$tmp/screen.png" ] || { echo "FAIL: the example left no picture" >&2; exit 1; }
echo "the README's example ends with status 0"
