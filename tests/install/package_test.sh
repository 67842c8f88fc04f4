#!/usr/bin/env bash
# Makes the Debian package from the build and checks it: the installed files
# under /usr (less LICENSE, which Debian's copyright stands for) plus Debian's
# copyright and changelog and the conffile /etc/lumaplot/lumaplot.CFG; the
# libraries it depends on; hardened programs; a valid desktop entry and
# AppStream file; the same bytes from a second build of the same sources in
# another directory; and lintian without errors or warnings. Fails without its
# tools (ctest -LE package leaves this suite out).
#
#   package_test.sh BUILD_DIR WINDOW(1|0)
set -euo pipefail
build=$1
window=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/files.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian readelf desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is not installed (Debian: dpkg-dev lintian desktop-file-utils appstream; ctest -LE package leaves this suite out)"; exit 1; }
done

tmp=$(mktemp -d /tmp/lumaplot-package-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

package() {  # build directory, output directory: the one package made there
  cpack -G DEB --config "$1/CPackConfig.cmake" -B "$2" >"$2.log" 2>&1 || { cat "$2.log"; fail "cpack in $1"; }
  local debs=("$2"/lumaplot_*.deb)
  [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "not one package: ${debs[*]}"
  echo "${debs[0]}"
}
deb=$(package "$build" "$tmp/first")

expected=$( { lumaplot_installed_files "$window" | grep -vx share/doc/lumaplot/LICENSE;
              printf '%s\n' share/doc/lumaplot/copyright share/doc/lumaplot/changelog.gz; } |
           sed 's|^|usr/|' | { cat; echo etc/lumaplot/lumaplot.CFG; } | LC_ALL=C sort)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
diff <(echo "$expected") <(echo "$actual") || fail "the package's files differ from the installation's"
[ "$(dpkg-deb -I "$deb" conffiles)" = /etc/lumaplot/lumaplot.CFG ] || fail "conffiles: $(dpkg-deb -I "$deb" conffiles)"

depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libpng' <<<"$depends" || fail "no libpng in Depends: $depends"
if [ "$window" = 1 ]; then grep -q 'libsdl2' <<<"$depends" || fail "no libsdl2 in Depends: $depends"; fi

# Each program hardened: position-independent, full RELRO bound at start, the
# stack protector and the checked (fortified) functions of the C library.
dpkg-deb -x "$deb" "$tmp/root"
for program in "$tmp"/root/usr/bin/*; do
  name=${program##*/}
  readelf -h "$program" | grep -q 'Type: *DYN' || fail "$name is not position-independent"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "$name has no RELRO segment"
  readelf -dW "$program" | grep -Eq 'BIND_NOW|FLAGS.*\bNOW\b' || fail "$name is not bound at start (BIND_NOW)"
  symbols=$(readelf --dyn-syms -W "$program")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
  grep -Eq '__[a-z]+_chk@' <<<"$symbols" || fail "$name calls no checked (fortified) function"
done
desktop-file-validate "$tmp/root/usr/share/applications/lumaplot.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$tmp"/root/usr/share/metainfo/*.metainfo.xml || fail "the AppStream file is not valid"

# The same sources built again in another directory, with the first build's
# options and build time (which its configure took), give the same package.
# Only what the package holds is built (the options may turn the tests on).
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
epoch=$(sed -n 's/^set(CPACK_LUMAPLOT_SOURCE_DATE_EPOCH "\([0-9]*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$epoch" ] || fail "no build time in $build/CPackConfig.cmake"
options=()
for option in CMAKE_BUILD_TYPE LUMAPLOT_WINDOW LUMAPLOT_TESTS BUILD_TESTING LUMAPLOT_BENCH; do
  options+=("-D$option=$(cache "$option")")
done
targets=(lumaplot-expr lumaplot-headless lumaplot-manpages lumaplot-icons)
[ "$window" = 1 ] && targets+=(lumaplot)
SOURCE_DATE_EPOCH=$epoch cmake -S "$(cache CMAKE_HOME_DIRECTORY)" -B "$tmp/again" "${options[@]}" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$tmp/again.log" 2>&1 &&
  cmake --build "$tmp/again" -j"$(nproc)" --target "${targets[@]}" >>"$tmp/again.log" 2>&1 ||
  { tail -n 30 "$tmp/again.log"; fail "the second build"; }
again=$(package "$tmp/again" "$tmp/second")
cmp "$deb" "$again" || fail "a second build of the same sources gives another package"

# lintian ends with 1 when it reports errors (checked below by their lines) and
# with more when it could not check the package at all.
status=0
lintian --tag-display-limit 0 --display-info "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
cat "$tmp/lintian.log"
[ "$status" -le 1 ] || fail "lintian could not check the package (status $status)"
! grep -Eq '^(E|W): ' "$tmp/lintian.log" || fail "lintian reports errors or warnings"
echo "package $(basename "$deb"): files, depends, hardening, metadata, reproducible and lintian fine"
