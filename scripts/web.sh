#!/usr/bin/env bash
# Lumaplot in a web page.
#
#   scripts/web.sh build   build the page with emscripten into build-web/site/
#   scripts/web.sh serve   build, then serve it on http://127.0.0.1:8000/
#   scripts/web.sh test    build, then run the browser tests in headless chromium
#                          (needs build/lumaplot-headless, which the tests compare with)
#
# Installs emscripten, chromium and npm from Debian when run as root and they are
# missing; the tests fail with the reason when one cannot be had.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
what=${1:-build}
jobs=${JOBS:-4}

. scripts/packages.sh

# Each argument is COMMAND:PACKAGE; installs the Debian package of every command
# that is missing. False, naming the command, when one is still missing after.
need() {
  local missing=() pair
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
  done
  install_packages "$here/build-web/setup-apt.log" ${missing[@]+"${missing[@]}"} || return 1
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || { echo "${pair%%:*} not found on PATH" >&2; return 1; }
  done
}

# Debian's emscripten needs node to find its acorn module, which Debian keeps
# in /usr/share/nodejs.
node_path() {
  if ! node -e 'require("acorn")' >/dev/null 2>&1 && [ -d /usr/share/nodejs ]; then
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  fi
}

Tools=(emcc:emscripten cmake:cmake make:make node:nodejs)

build() {
  need "${Tools[@]}"
  node_path
  # Under emscripten the build makes the page alone: no window, tests or benchmarks.
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-web -j"$jobs"
  rm -rf build-web/site
  mkdir -p build-web/site
  cp web/index.html build-web/lumaplot.js build-web/lumaplot.wasm build-web/site/
  echo "The page is in build-web/site/ (serve it with: bash scripts/web.sh serve)"
}

case "$what" in
  build)
    build
    ;;
  serve)
    build
    echo "Lumaplot on http://127.0.0.1:8000/"
    exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site 8000
    ;;
  test)
    fail() { echo "Browser tests cannot run: $*" >&2; exit 1; }
    need "${Tools[@]}" chromium:chromium npm:npm || fail "emscripten, chromium or npm cannot be installed here."
    if [ ! -x build/lumaplot-headless ]; then
      fail "build/lumaplot-headless is missing: build the project first (scripts/setup.sh test)"
    fi
    build
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) ||
      fail "the npm package playwright-core cannot be installed here."
    (cd tests/web && node --test --test-reporter=spec browser_test.mjs input_test.mjs)
    ;;
  *)
    echo "usage: scripts/web.sh build|serve|test" >&2
    exit 2
    ;;
esac
