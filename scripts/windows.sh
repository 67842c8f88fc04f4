#!/usr/bin/env bash
# Lumaplot for 64-bit Windows, cross-built on Debian.
#
#   scripts/windows.sh build   build-win/lumaplot-VERSION-win64.zip and
#                              build-win/lumaplot-VERSION-win64-setup.exe
#   scripts/windows.sh test    the same, then the tests under wine against the
#                              native build in build/ (tests/windows/wine_test.sh)
#
# SDL2, libpng and GoogleTest are built from Debian's source packages, fetched
# with a package list of our own (the machine's apt configuration is left as it
# is), and kept under build-win/deps/ until their version or options change.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
what=${1:-}
case "$what" in build|test) ;; *) echo "usage: scripts/windows.sh build|test" >&2; exit 2 ;; esac
jobs=$(nproc 2>/dev/null || echo 2)
win=$here/build-win
deps=$win/deps
prefix=$deps/prefix
triple=x86_64-w64-mingw32
toolchain=$here/cmake/mingw-w64-x86_64.cmake

. scripts/packages.sh
if [ "$what" = test ]; then packages=($windows_test_packages); else packages=($windows_build_packages); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
install_packages "$win/setup-apt.log" ${missing[@]+"${missing[@]}"} || exit 1

# Wine keeps its own Windows under build-win/wine, made afresh by each run; no
# Mono or Gecko is offered (nothing here needs them), and nothing is shown.
export WINEPREFIX=$win/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
mkdir -p "$deps"
(unset DISPLAY; wineboot -i >/dev/null 2>&1) || { echo "wineboot failed" >&2; exit 1; }

# ---- the libraries

# The Debian mirror the machine uses (its first deb822 or one-line entry),
# and the release it runs.
mirror() {
  local uri
  uri=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | grep -v security | awk '{print $2}' | head -n 1)
  [ -n "$uri" ] || uri=$(grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
                         grep -v security | awk '{print $2}' | head -n 1)
  echo "${uri:-http://deb.debian.org/debian}"
}
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")

apt_private=(-o "Dir::Etc::SourceList=$deps/apt/sources.list" -o Dir::Etc::SourceParts=-
             -o "Dir::State::Lists=$deps/apt/lists" -o "Dir::Cache=$deps/apt/cache"
             -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
lists_fetched=
fetch_source() {  # fetch_source PACKAGE: unpacks Debian's source into $deps/src, prints its directory
  local package=$1
  if [ -z "$lists_fetched" ]; then
    mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial"
    echo "deb-src $(mirror) $codename main" >"$deps/apt/sources.list"
    apt-get "${apt_private[@]}" update >"$deps/apt/update.log" 2>&1 ||
      { cat "$deps/apt/update.log" >&2; echo "cannot read the source package lists" >&2; return 1; }
    lists_fetched=1
  fi
  mkdir -p "$deps/src/$package"
  (cd "$deps/src/$package" && rm -rf ./* &&
   apt-get "${apt_private[@]}" source "$package" >fetch.log 2>&1) ||
    { cat "$deps/src/$package/fetch.log" >&2; echo "cannot fetch the source of $package" >&2; return 1; }
  find "$deps/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# build_library PACKAGE CMAKE-OPTIONS...: built and installed into $prefix
# unless the stamp says it was, with these options and this toolchain file.
build_library() {
  local package=$1
  shift
  local stamp source
  stamp=$prefix/.built-$package-$(echo "$* $(sha1sum <"$toolchain")" | sha1sum | cut -c1-12)
  [ -e "$stamp" ] && return 0
  echo "Building $package for Windows (output in $deps/$package.log)"
  source=$(fetch_source "$package")
  if ! { cmake -S "$source" -B "$deps/build/$package" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
         cmake --build "$deps/build/$package" -j"$jobs" &&
         cmake --install "$deps/build/$package"; } >"$deps/$package.log" 2>&1; then
    tail -n 20 "$deps/$package.log" >&2
    echo "Building $package failed; the whole output is in $deps/$package.log" >&2
    exit 1
  fi
  rm -f "$prefix"/.built-"$package"-*
  touch "$stamp"
}

# SDL2 with what the window host uses: video, events, audio, timers, threads.
build_library libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
  -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_RENDER=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF \
  -DSDL_VULKAN=OFF -DSDL_LOCALE=OFF -DSDL_FILESYSTEM=OFF -DSDL_MISC=OFF
build_library libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_USE_STATIC_LIBS=ON
tests=OFF
if [ "$what" = test ]; then
  build_library googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
  tests=ON
fi

# ---- Lumaplot

cmake -S . -B "$win/lumaplot" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
  -DBUILD_TESTING=$tests -DLUMAPLOT_TESTS=$tests -DLUMAPLOT_BENCH=OFF >"$win/configure.log" 2>&1 ||
  { cat "$win/configure.log" >&2; exit 1; }
cmake --build "$win/lumaplot" -j"$jobs"
(cd "$win/lumaplot" && cpack -B "$win/packages" >"$win/cpack.log" 2>&1) || { cat "$win/cpack.log" >&2; exit 1; }
version=$(sed -n 's/^project(Lumaplot VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$win/lumaplot-$version-win64.zip
installer=$win/lumaplot-$version-win64-setup.exe
mv -f "$win/packages/lumaplot-$version-win64.zip" "$zip"
mv -f "$win/packages/lumaplot-$version-win64-setup.exe" "$installer"
echo "Windows packages: $zip ($(stat -c %s "$zip") bytes), $installer ($(stat -c %s "$installer") bytes)"

if [ "$what" = test ]; then
  # The native programs the Windows ones are compared with.
  [ -e build/CMakeCache.txt ] ||
    cmake -S . -B build -DLUMAPLOT_WINDOW=OFF -DLUMAPLOT_TESTS=OFF -DLUMAPLOT_BENCH=OFF >/dev/null
  cmake --build build -j"$jobs" --target lumaplot-expr lumaplot-headless
  # On a virtual display: wine makes the console the console test types into only there.
  (cd "$win/lumaplot" && bash "$here/tests/sdl/xvfb_run.sh" ctest --output-on-failure --no-tests=error -j"$jobs")
  bash tests/windows/wine_test.sh "$here/build" "$win/lumaplot" "$zip" "$installer"
fi
