#!/usr/bin/env bash
# Builds Lumaplot on a fresh Debian machine, installing what is missing.
#
#   scripts/setup.sh run    build, then start the plotter in a window
#   scripts/setup.sh test   build, then run every test (also under the sanitizers,
#                           a short fuzzing run where clang is present, and the
#                           browser tests of the web page)
#   scripts/setup.sh web    build the web page into build-web/site/ (scripts/web.sh)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
what=${1:-}
jobs=$(nproc 2>/dev/null || echo 2)

usage() {
  echo "usage: scripts/setup.sh run|test|web" >&2
  exit 2
}

# What each command needs: the plotter, and for the tests the test and
# benchmark libraries, the peer the benchmarks compare with, the fuzzer's
# compiler, the tools the installation and package tests use, and the virtual
# display, input and clipboard tools of the window's tests.
packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev)
case "$what" in
  web) exec bash scripts/web.sh build ;;  # installs what it needs itself
  run) ;;
  test) packages+=(libgtest-dev libbenchmark-dev libmuparser-dev clang libclang-rt-dev
                   dpkg-dev lintian desktop-file-utils xvfb xdotool xclip) ;;
  *) usage ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
. scripts/packages.sh
install_packages "$here/build/setup-apt.log" "${missing[@]}" || exit 1

# The build's date and time is that of the newest source, so a reconfigure of
# unchanged sources leaves the program as it is and nothing is recompiled.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(find src tools data cmake CMakeLists.txt -type f -printf '%T@\n' | sort -n | tail -n 1 | cut -d. -f1)
  export SOURCE_DATE_EPOCH
fi

case "$what" in
  run)
    cmake -S . -B build -DLUMAPLOT_TESTS=OFF -DLUMAPLOT_BENCH=OFF >/dev/null
    cmake --build build -j"$jobs"
    cd build
    exec ./lumaplot
    ;;
  test)
    # Options are given in full: a build/ made by "run" has the tests switched off.
    cmake -S . -B build -DBUILD_TESTING=ON -DLUMAPLOT_TESTS=ON -DLUMAPLOT_BENCH=ON >/dev/null
    cmake --build build -j"$jobs"
    (cd build && ctest --output-on-failure --no-tests=error -j"$jobs")
    cmake -S . -B build-san -DLUMAPLOT_SANITIZE=ON -DBUILD_TESTING=ON -DLUMAPLOT_TESTS=ON -DLUMAPLOT_BENCH=OFF >/dev/null
    cmake --build build-san -j"$jobs"
    (cd build-san && ctest --output-on-failure --no-tests=error -j"$jobs")
    if command -v clang++ >/dev/null 2>&1; then
      bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
    else
      echo "clang++ not found: fuzzing skipped"
    fi
    bash scripts/web.sh test
    echo "All tests passed."
    ;;
esac
