#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the installation, and runs
# the installed programs from another directory with a PATH that does not lead
# to them: the configuration and the help file must still be found.
#
#   install_test.sh BUILD_DIR WINDOW(1|0)
set -euo pipefail
build=$1
window=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/files.sh"

tmp=$(mktemp -d /tmp/lumaplot-install-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/first" >/dev/null

# Exactly these files, and nothing of the data in bin/.
diff <(lumaplot_installed_files "$window") <(cd "$tmp/first" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the installed files differ from the list"

# The installation can move: nothing in it names its first place.
mkdir -p "$tmp/moved" "$tmp/elsewhere"
mv "$tmp/first" "$tmp/moved/prefix"
prefix=$tmp/moved/prefix

# A changed setting shows that the installed file is the one read.
sed -i 's/^NumOfSamples 100$/NumOfSamples 250/' "$prefix/share/lumaplot/lumaplot.CFG"
grep -q '^NumOfSamples 250$' "$prefix/share/lumaplot/lumaplot.CFG" || fail "the shipped file has no NumOfSamples 100 line"

check_listing() {  # name, PATH, the command line: its listing of the installed settings
  local name=$1 path=$2 err status=0
  shift 2
  err=$(PATH=$path "$@" 2>&1 </dev/null) || status=$?
  [ "$status" = 0 ] || fail "$name -z ended with status $status"
  ! grep -q 'Warning' <<<"$err" || fail "$name -z warned: $err"
  grep -q 'NumOfSamples         = 250' <<<"$err" || fail "$name -z did not read the installed file: $err"
}
cd "$tmp/elsewhere"
check_listing lumaplot-headless /usr/bin:/bin "$prefix/bin/lumaplot-headless" -- -z
# As a user types it, with the installation's bin/ on PATH.
check_listing "lumaplot-headless on PATH" "$prefix/bin:/usr/bin:/bin" lumaplot-headless -- -z
if [ "$window" = 1 ]; then
  check_listing lumaplot "$prefix/bin:/usr/bin:/bin" lumaplot -z
fi

# Help from the installation shows the same page as help found beside the
# built program, and not the page of a run that finds no help file.
help_screen() {  # program, directory, picture
  (cd "$2" && PATH=/usr/bin:/bin "$1" --script "'h'" --png "$3" >/dev/null 2>&1 </dev/null) || [ $? = 125 ] ||
    fail "$1 in $2 did not end waiting in help"
  [ -s "$3" ] || fail "no picture from $1 in $2"
}
mkdir "$tmp/nohelp"
cp "$build/lumaplot.CFG" "$tmp/nohelp/"
help_screen "$prefix/bin/lumaplot-headless" "$tmp/elsewhere" "$tmp/installed.png"
help_screen "$build/lumaplot-headless" "$build" "$tmp/beside.png"
help_screen "$build/lumaplot-headless" "$tmp/nohelp" "$tmp/missing.png"
cmp -s "$tmp/installed.png" "$tmp/beside.png" || fail "help from the installation differs from help beside the program"
! cmp -s "$tmp/installed.png" "$tmp/missing.png" || fail "help from the installation looks like no help file"

# Each icon is as large as its directory says.
for size in 32 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/lumaplot.png
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  w=$(( (w0 << 24) | (w1 << 16) | (w2 << 8) | w3 )); h=$(( (h0 << 24) | (h1 << 16) | (h2 << 8) | h3 ))
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "icon ${size}x${size} is ${w}x${h}"
done

for page in "$prefix"/share/man/man1/*.gz; do gzip -t "$page" || fail "$page is no gzip file"; done
echo "installed, moved and run from elsewhere: all found"
