#!/usr/bin/env bash
# Makes the Debian package from the build and checks it: the installed files
# under /usr plus Debian's copyright and changelog, the libraries it depends
# on, and no lintian errors. Fails without its tools (ctest -LE package leaves
# this suite out).
#
#   package_test.sh BUILD_DIR WINDOW(1|0)
set -euo pipefail
build=$1
window=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/files.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is not installed (Debian: dpkg-dev lintian; ctest -LE package leaves this suite out)"; exit 1; }
done

tmp=$(mktemp -d /tmp/lumaplot-package-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/lumaplot_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "not one package: ${debs[*]}"
deb=${debs[0]}

expected=$( { lumaplot_installed_files "$window"; printf '%s\n' share/doc/lumaplot/copyright share/doc/lumaplot/changelog.gz; } |
           sed 's|^|usr/|' | LC_ALL=C sort)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
diff <(echo "$expected") <(echo "$actual") || fail "the package's files differ from the installation's"

depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libpng' <<<"$depends" || fail "no libpng in Depends: $depends"
if [ "$window" = 1 ]; then grep -q 'libsdl2' <<<"$depends" || fail "no libsdl2 in Depends: $depends"; fi

# lintian ends with 1 when it reports errors (checked below by their lines) and
# with more when it could not check the package at all.
status=0
lintian --no-tag-display-limit "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
cat "$tmp/lintian.log"
[ "$status" -le 1 ] || fail "lintian could not check the package (status $status)"
! grep -q '^E: ' "$tmp/lintian.log" || fail "lintian reports errors"
echo "package $(basename "$deb"): files, depends and lintian fine"
