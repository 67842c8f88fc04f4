#!/usr/bin/env bash
# Builds Lumaplot on a fresh Debian machine, installing what is missing.
#
#   scripts/setup.sh run    build, then start the plotter in a window
#   scripts/setup.sh test   build, then run every test suite (below)
#   scripts/setup.sh web    build the web page into build-web/site/ (scripts/web.sh)
#   scripts/setup.sh windows  build the Windows zip and installer into build-win/
#                           (scripts/windows.sh)
#
# As root, the packages are installed first; on a tree that another user owns,
# the build and the program then run as that user, so that build/ stays theirs.
#
# The test command runs the tests of build/ and these suites; a suite that
# cannot run fails the command with the reason. LUMAPLOT_SKIP=name,... leaves
# suites out on purpose (their packages are then not needed); the last line
# names them.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
what=${1:-}
jobs=$(nproc 2>/dev/null || echo 2)

usage() {
  echo "usage: scripts/setup.sh run|test|web|windows" >&2
  exit 2
}

# The suites, in the order they run, each with what it needs beyond the build:
# Debian packages, or COMMAND:PACKAGE where a command on PATH will do (node and
# npm may come from elsewhere). A suite that is a set of ctest tests carries
# its name as their label (set_tests_properties ... LABELS name), so leaving it
# out leaves those tests out.
. scripts/packages.sh
suites=(
  "window=xvfb xdotool xclip xauth xfonts-base x11-utils"
  "package=dpkg-dev lintian desktop-file-utils appstream"
  "sanitize="
  "coverage=gcov:gcc"
  "fuzz=clang libclang-rt-dev"
  "browser=emcc:emscripten node:nodejs chromium:chromium npm:npm"
  "wine=$windows_test_packages"
)

# What each command needs: the plotter, and for the tests the test and
# benchmark libraries and the peer the benchmarks compare with.
packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev)
case "$what" in
  web) exec bash scripts/web.sh build ;;  # installs what it needs itself
  windows) exec bash scripts/windows.sh build ;;  # so does this
  run) ;;
  test) packages+=(libgtest-dev libbenchmark-dev libmuparser-dev libginac-dev) ;;
  *) usage ;;
esac

suite_names() { local s; for s in "${suites[@]}"; do printf '%s ' "${s%%=*}"; done; }

# The suites left out, from LUMAPLOT_SKIP; a name that is no suite is refused,
# so that a typing error does not leave a suite out unnoticed.
skipped=()
if [ "$what" = test ]; then
  IFS=', ' read -ra asked <<<"${LUMAPLOT_SKIP:-}"
  for name in ${asked[@]+"${asked[@]}"}; do
    [ -n "$name" ] || continue
    if [[ " $(suite_names)" != *" $name "* ]]; then
      echo "LUMAPLOT_SKIP: there is no test suite '$name' (the suites: $(suite_names))" >&2
      exit 2
    fi
    skipped+=("$name")
  done
fi
wanted() { [[ " ${skipped[*]-} " != *" $1 "* ]]; }

declare -A needed_by=()
if [ "$what" = test ]; then
  for s in "${suites[@]}"; do
    name=${s%%=*}
    wanted "$name" || continue
    for item in ${s#*=}; do
      packages+=("$item")
      needed_by[${item#*:}]+=" $name"  # a package may serve more than one suite
    done
  done
fi

# An item is there: the command on PATH (COMMAND:PACKAGE), or the package installed.
present() {
  case $1 in
    *:*) command -v "${1%%:*}" >/dev/null 2>&1 ;;
    *) dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" ;;
  esac
}
missing=()
for item in "${packages[@]}"; do
  present "$item" || missing+=("${item#*:}")
done
if ! install_packages "$here/build/setup-apt.log" ${missing[@]+"${missing[@]}"}; then
  suites_missing=$(for p in "${missing[@]}"; do for n in ${needed_by[$p]:-}; do echo "$n"; done; done | sort -u | paste -sd, -)
  if [ -n "$suites_missing" ]; then
    echo "Or leave out the test suites that need them: LUMAPLOT_SKIP=$suites_missing bash scripts/setup.sh test" >&2
  fi
  exit 1
fi

# Root on a tree that another user owns: the packages are in, the rest is
# the owner's, with the owner's groups and home where the system knows them
# (otherwise none, and the home of the tree), and the caller's display.
if [ "$(id -u)" = 0 ]; then
  owner=$(stat -c %u .)
  if [ "$owner" != 0 ]; then
    as_owner=(--clear-groups)
    keep=(HOME="$here")
    getent passwd "$owner" >/dev/null && as_owner=(--init-groups) keep=()
    for v in DISPLAY XAUTHORITY WAYLAND_DISPLAY LANG LUMAPLOT_SKIP FUZZ_SECONDS SOURCE_DATE_EPOCH PATH; do
      [ -z "${!v+set}" ] || keep+=("$v=${!v}")
    done
    echo "Building and running as the owner of $here (user $owner)"
    exec setpriv --reuid="$owner" --regid="$(stat -c %g .)" "${as_owner[@]}" --reset-env \
      env "${keep[@]}" bash "$here/scripts/setup.sh" "$what"
  fi
fi

# ctest in a build directory, without the tests of the suites left out and of
# the further suites named after the directory.
run_ctest() {
  local dir=$1 leave_out=() labels
  shift
  labels=(${skipped[@]+"${skipped[@]}"} "$@")
  [ ${#labels[@]} = 0 ] || leave_out=(-LE "^($(IFS='|'; echo "${labels[*]}"))\$")
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j"$jobs" ${leave_out[@]+"${leave_out[@]}"})
}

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
    run_ctest build
    if wanted sanitize; then
      cmake -S . -B build-san -DLUMAPLOT_SANITIZE=ON -DBUILD_TESTING=ON -DLUMAPLOT_TESTS=ON -DLUMAPLOT_BENCH=OFF >/dev/null
      cmake --build build-san -j"$jobs"
      run_ctest build-san
    fi
    if wanted coverage; then
      # The counts of this run only: stale ones would count lines run before.
      cmake -S . -B build-cov -DLUMAPLOT_COVERAGE=ON -DBUILD_TESTING=ON -DLUMAPLOT_TESTS=ON -DLUMAPLOT_BENCH=OFF >/dev/null
      cmake --build build-cov -j"$jobs"
      find build-cov -name '*.gcda' -delete
      # Not the package's tests: a coverage build is not reproducible (gcov
      # stamps every object), which they check, and they run no more of src/.
      run_ctest build-cov package
      bash scripts/coverage.sh build-cov
    fi
    if wanted fuzz; then bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"; fi
    if wanted browser; then bash scripts/web.sh test; fi
    if wanted wine; then bash scripts/windows.sh test; fi
    if [ ${#skipped[@]} = 0 ]; then
      echo "All tests passed."
    else
      echo "The tests passed, but these suites were left out (LUMAPLOT_SKIP): ${skipped[*]}"
    fi
    ;;
esac
