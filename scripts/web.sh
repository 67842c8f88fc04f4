#!/usr/bin/env bash
# Lumaplot in a web page.
#
#   scripts/web.sh build          build the page with emscripten into build-web/site/,
#                                 and the page in one file, build-web/lumaplot.html
#   scripts/web.sh serve [PORT]   build, then serve it on http://127.0.0.1:PORT/ (8000)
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

# The icon's pictures come from the program's own tool (tools/lumaplot-icon),
# built for this machine on its own, without the window, tests or benchmarks.
icons() {
  need g++:g++ pkg-config:pkg-config
  dpkg-query -W -f='${Status}' libpng-dev 2>/dev/null | grep -q "install ok installed" ||
    install_packages "$here/build-web/setup-apt.log" libpng-dev
  cmake -S . -B build-web/native -DCMAKE_BUILD_TYPE=Release -DLUMAPLOT_WINDOW=OFF -DLUMAPLOT_TESTS=OFF \
        -DLUMAPLOT_BENCH=OFF >/dev/null
  cmake --build build-web/native -j"$jobs" --target lumaplot-icon >build-web/native.log 2>&1 ||
    { tail -n 20 build-web/native.log >&2; return 1; }
  build-web/native/lumaplot-icon build-web/site/icon-192.png 6
  build-web/native/lumaplot-icon build-web/site/icon-512.png 16
}

build() {
  need "${Tools[@]}"
  node_path
  # Under emscripten the build makes the page alone: no window, tests or benchmarks.
  # The program twice: with asyncify (and the page in one file), and for
  # browsers that suspend WebAssembly themselves (JSPI), in a tree of its own.
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-web -j"$jobs"
  emcmake cmake -S . -B build-web/jspi -DCMAKE_BUILD_TYPE=Release -DLUMAPLOT_WEB_JSPI=ON >/dev/null
  cmake --build build-web/jspi -j"$jobs"
  rm -rf build-web/site
  mkdir -p build-web/site
  cp web/index.html web/manifest.webmanifest build-web/lumaplot.js build-web/lumaplot.wasm \
     build-web/jspi/lumaplot-jspi.js build-web/jspi/lumaplot-jspi.wasm build-web/site/
  icons
  # The service worker keeps this build's files: its version is theirs.
  version=$(cat build-web/site/* | sha256sum | cut -c1-16)
  sed "s/@VERSION@/$version/" web/sw.js >build-web/site/sw.js
  echo "The page is in build-web/site/ (serve it with: bash scripts/web.sh serve [PORT]);"
  echo "the page in one file, which starts from disk, is build-web/lumaplot.html"
}

case "$what" in
  build)
    build
    ;;
  serve)
    port=${2:-8000}
    case "$port" in
      ''|*[!0-9]*) echo "scripts/web.sh serve: the port is a number, not '$port'" >&2; exit 2 ;;
    esac
    if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
      echo "scripts/web.sh serve: the port is 1 to 65535, not $port" >&2
      exit 2
    fi
    need python3:python3
    # A port another server holds (or one this user may not take) is said in
    # one line, before the build; the server binds as this check does.
    why=$(python3 -c 'import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError as e:
    print(e.strerror)' "$port")
    if [ -n "$why" ]; then
      echo "scripts/web.sh serve: cannot serve on port $port of 127.0.0.1 ($why): give another port" >&2
      exit 1
    fi
    build
    echo "Lumaplot on http://127.0.0.1:$port/"
    exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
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
    echo "usage: scripts/web.sh build | serve [PORT] | test" >&2
    exit 2
    ;;
esac
