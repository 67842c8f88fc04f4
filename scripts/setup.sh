#!/usr/bin/env bash
# Builds Lumaplot on a fresh Debian machine, installing what is missing.
#
#   scripts/setup.sh run    build, then start the plotter in a window
#   scripts/setup.sh test   build, then run every test (also under the sanitizers,
#                           and a short fuzzing run where clang is present)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
what=${1:-}
jobs=$(nproc 2>/dev/null || echo 2)

packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev libgtest-dev libbenchmark-dev libmuparser-dev)
if [ "$what" = test ]; then packages+=(clang libclang-rt-dev); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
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
    cmake -S . -B build -DLUMAPLOT_TESTS=ON -DLUMAPLOT_BENCH=ON >/dev/null
    cmake --build build -j"$jobs"
    (cd build && ctest --output-on-failure --no-tests=error -j"$jobs")
    cmake -S . -B build-san -DLUMAPLOT_SANITIZE=ON -DLUMAPLOT_TESTS=ON -DLUMAPLOT_BENCH=OFF >/dev/null
    cmake --build build-san -j"$jobs"
    (cd build-san && ctest --output-on-failure --no-tests=error -j"$jobs")
    if command -v clang++ >/dev/null 2>&1; then
      bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
    else
      echo "clang++ not found: fuzzing skipped"
    fi
    echo "All tests passed."
    ;;
  *)
    echo "usage: scripts/setup.sh run|test" >&2
    exit 2
    ;;
esac
