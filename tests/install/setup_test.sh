#!/usr/bin/env bash
# The set-up script's test command tells the truth: a suite that cannot run
# fails it with the reason, a suite left out with LUMAPLOT_SKIP is named on the
# last line, and a root run on a tree that a user owns builds as that user.
# Each case runs the scripts in a copy of scripts/ with stand-ins for the
# package manager, the build tools and the suites, which record their calls.
#
#   setup_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
tmp=$(mktemp -d /tmp/lumaplot-setup-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

stub() {  # name, body: a command in $tmp/bin that logs its call, then runs the body
  printf '#!/bin/bash\necho "%s $(/usr/bin/id -u) $*" >>"%s/calls"\n%s\n' "$1" "$tmp" "$2" >"$tmp/bin/$1"
  chmod 755 "$tmp/bin/$1"
}
mkdir -p "$tmp/bin"
# Every package is installed but those in FAKE_MISSING; FAKE_USER makes id -u answer it.
stub dpkg-query 'for p in ${FAKE_MISSING:-}; do [ "$p" = "${!#}" ] && exit 1; done; echo "install ok installed"'
stub id 'if [ "$1" = -u ] && [ -n "${FAKE_USER:-}" ]; then echo "$FAKE_USER"; else exec /usr/bin/id "$@"; fi'
stub apt-get 'exit 1'
stub cmake "if [ \"\$1\" = --build ]; then mkdir -p \"\$2\"; printf '#!/bin/bash\\necho \"lumaplot \$(/usr/bin/id -u)\" >>$tmp/calls\\n' >\"\$2/lumaplot\"; chmod 755 \"\$2/lumaplot\"; fi"
stub ctest 'exit 0'
# The browser suite's commands, for the runs of the whole command.
mkdir -p "$tmp/tools"
for tool in emcc node chromium npm; do ln -s "$tmp/bin/ctest" "$tmp/tools/$tool"; done

without() {  # names: a directory of links to the commands on PATH but these
  local dir=$tmp/without-${*//[^a-zA-Z]/} d file name
  [ -d "$dir" ] && { echo "$dir"; return; }
  mkdir -p "$dir"
  IFS=: read -ra dirs <<<"$PATH"
  for d in "${dirs[@]}"; do
    for file in "$d"/*; do
      name=${file##*/}
      [ -e "$file" ] && [[ " $* " != *" $name "* ]] && [ ! -e "$dir/$name" ] && ln -s "$file" "$dir/$name"
    done
  done
  echo "$dir"
}
tree() {  # a fresh copy of the scripts, with stand-ins for the suites run as scripts
  rm -rf "$tmp/tree" "$tmp/calls"
  mkdir -p "$tmp/tree/scripts"
  cp "$source_dir/scripts/setup.sh" "$source_dir/scripts/packages.sh" "$source_dir/scripts/web.sh" "$tmp/tree/scripts/"
  for suite in fuzz web windows coverage; do
    printf '#!/bin/bash\necho "%s $(/usr/bin/id -u) $*" >>"%s/calls"\nexit ${FAKE_%s_STATUS:-0}\n' "$suite.sh" "$tmp" "${suite^^}" >"$tmp/tree/scripts/$suite.sh"
  done
  [ "${1:-}" = real-web ] && cp "$source_dir/scripts/web.sh" "$tmp/tree/scripts/"
  touch "$tmp/calls"
  chmod -R a+rX "$tmp/tree"
}
run() {  # the command line; leaves its output in $out and its status in $status
  out=$(cd "$tmp" && env PATH="$tmp/bin:$tmp/tools:$PATH" SOURCE_DATE_EPOCH=1 "$@" 2>&1 </dev/null)
  status=$?
}
expect() {  # case, pattern, text
  grep -qE -- "$2" <<<"$3" || fail "$1: no '$2' in: $3"
}
refuse() {  # case, pattern, text
  ! grep -qE -- "$2" <<<"$3" || fail "$1: '$2' in: $3"
}

# A package of a suite is missing and cannot be installed: the command fails
# before it builds anything, and says which package, which suite, and how to
# leave that suite out.
tree
run env FAKE_USER=1000 FAKE_MISSING=xvfb bash "$tmp/tree/scripts/setup.sh" test
[ "$status" = 1 ] || fail "missing package: status $status"
expect "missing package" 'missing: xvfb' "$out"
expect "missing package" 'LUMAPLOT_SKIP=window,wine' "$out"
refuse "missing package" 'passed' "$out"
refuse "missing package" '^cmake' "$(cat "$tmp/calls")"

# Left out on purpose, the same suites (both need the virtual display) need no
# package, their tests are left out of ctest in every build (plain,
# sanitizers, coverage), and the last line names them.
tree
run env FAKE_USER=1000 FAKE_MISSING=xvfb LUMAPLOT_SKIP=window,wine bash "$tmp/tree/scripts/setup.sh" test
[ "$status" = 0 ] || fail "window left out: status $status: $out"
[ "$(tail -n 1 <<<"$out")" = "The tests passed, but these suites were left out (LUMAPLOT_SKIP): window wine" ] ||
  fail "window left out: last line: $(tail -n 1 <<<"$out")"
[ "$(grep -c -- '^ctest .*-LE ^(window|wine)\$' "$tmp/calls")" = 2 ] &&
  [ "$(grep -c -- '^ctest .*-LE ^(window|wine|package)\$' "$tmp/calls")" = 1 ] ||
  fail "window left out: ctest calls: $(grep ctest "$tmp/calls")"
expect "window left out" '^fuzz.sh' "$(cat "$tmp/calls")"
expect "window left out" '^web.sh .* test' "$(cat "$tmp/calls")"

# Suites that run as scripts are left out by not running them.
tree
run env FAKE_USER=1000 LUMAPLOT_SKIP='browser, fuzz,sanitize coverage' bash "$tmp/tree/scripts/setup.sh" test
[ "$status" = 0 ] || fail "four left out: status $status: $out"
expect "four left out" 'left out \(LUMAPLOT_SKIP\): browser fuzz sanitize coverage$' "$(tail -n 1 <<<"$out")"
refuse "four left out" '^(fuzz|web|coverage)\.sh' "$(cat "$tmp/calls")"
[ "$(grep -c '^ctest' "$tmp/calls")" = 1 ] || fail "four left out: the sanitizer or coverage build's ctest ran"

# Everything there: every suite runs, and only then "All tests passed.".
tree
run env FAKE_USER=1000 bash "$tmp/tree/scripts/setup.sh" test
[ "$status" = 0 ] && [ "$(tail -n 1 <<<"$out")" = "All tests passed." ] || fail "all: status $status: $out"
# Of every suite's tests only the coverage build leaves one out: the package's.
[ "$(grep -c '^ctest .*-LE' "$tmp/calls")" = 1 ] && expect "all" '^ctest .*-LE \^\(package\)\$$' "$(cat "$tmp/calls")" ||
  fail "all: ctest calls: $(grep ctest "$tmp/calls")"
expect "all" '^coverage.sh .* build-cov$' "$(cat "$tmp/calls")"
expect "all" '^windows.sh .* test' "$(cat "$tmp/calls")"

# The Windows build's tests under wine are a suite of their own.
tree
run env FAKE_USER=1000 LUMAPLOT_SKIP=wine bash "$tmp/tree/scripts/setup.sh" test
[ "$status" = 0 ] || fail "wine left out: status $status: $out"
refuse "wine left out" '^windows\.sh' "$(cat "$tmp/calls")"

# A suite that fails fails the command.
tree
run env FAKE_USER=1000 FAKE_WEB_STATUS=1 bash "$tmp/tree/scripts/setup.sh" test
[ "$status" != 0 ] || fail "failing suite: status 0"
refuse "failing suite" 'passed' "$out"

# A name that is no suite is refused, with the names there are.
tree
run env FAKE_USER=1000 LUMAPLOT_SKIP=windows bash "$tmp/tree/scripts/setup.sh" test
[ "$status" = 2 ] || fail "unknown name: status $status"
expect "unknown name" "no test suite 'windows' \\(the suites: window package sanitize coverage fuzz browser" "$out"

# Without chromium on PATH, the browser suite cannot run: named likewise.
tree
run env FAKE_USER=1000 PATH="$tmp/bin:$(without chromium)" bash "$tmp/tree/scripts/setup.sh" test
[ "$status" = 1 ] || fail "no chromium on PATH: status $status"
expect "no chromium on PATH" 'missing: .*chromium' "$out"
expect "no chromium on PATH" 'LUMAPLOT_SKIP=browser' "$out"
refuse "no chromium on PATH" '^cmake' "$(cat "$tmp/calls")"

# The browser suite itself, without chromium on PATH and no way to install it:
# it fails with the reason before it builds.
tree real-web
mkdir -p "$tmp/nochromium"
for tool in emcc node make npm; do ln -sf "$tmp/bin/ctest" "$tmp/nochromium/$tool"; done
run env FAKE_USER=1000 PATH="$tmp/bin:$tmp/nochromium:$(without chromium)" bash "$tmp/tree/scripts/web.sh" test
[ "$status" = 1 ] || fail "no chromium: status $status: $out"
expect "no chromium" 'chromium' "$out"
expect "no chromium" 'Browser tests cannot run' "$out"
refuse "no chromium" '^cmake' "$(cat "$tmp/calls")"

# The page served on a port that another server holds: one line naming the
# port, status 1, and nothing built.
tree real-web
python3 -c 'import socket, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
print(s.getsockname()[1], flush=True)
time.sleep(60)' >"$tmp/port" &
holder=$!
for _ in $(seq 100); do [ -s "$tmp/port" ] && break; sleep 0.1; done
port=$(cat "$tmp/port")
run env FAKE_USER=1000 bash "$tmp/tree/scripts/web.sh" serve "$port"
kill "$holder"
[ "$status" = 1 ] || fail "port in use: status $status: $out"
[ "$out" = "scripts/web.sh serve: cannot serve on port $port of 127.0.0.1 (Address already in use): give another port" ] ||
  fail "port in use: $out"
refuse "port in use" '^cmake' "$(cat "$tmp/calls")"

# The window and package tests fail, not skip, without their tools.
for t in "Xvfb tests/tool/window_exit_test.sh /nonexistent/lumaplot /dev/null" "lintian tests/install/package_test.sh /nonexistent 0"; do
  read -r tool script args <<<"$t"
  # shellcheck disable=SC2086
  out=$(PATH=$(without "$tool") bash "$source_dir/$script" $args 2>&1 </dev/null)
  status=$?
  [ "$status" = 1 ] || fail "$script without $tool: status $status: $out"
  expect "$script without $tool" "$tool is not installed" "$out"
done

# As root, on a tree that another user owns: packages are looked at as root,
# the build and the program run as the owner, and build/ is the owner's.
tree
if [ "$(/usr/bin/id -u)" = 0 ]; then
  uid=$(for u in $(seq 4242 4342); do getent passwd "$u" >/dev/null || { echo "$u"; break; }; done)
  chown -R "$uid:$uid" "$tmp/tree"
  chmod 777 "$tmp"
  chmod 666 "$tmp/calls"
  run bash "$tmp/tree/scripts/setup.sh" run
  [ "$status" = 0 ] || fail "owner: status $status: $out"
  expect "owner" "^dpkg-query 0 " "$(cat "$tmp/calls")"
  expect "owner" "^cmake $uid " "$(cat "$tmp/calls")"
  refuse "owner" "^cmake 0 " "$(cat "$tmp/calls")"
  expect "owner" "^lumaplot $uid\$" "$(cat "$tmp/calls")"
  [ "$(stat -c %u "$tmp/tree/build")" = "$uid" ] || fail "owner: build/ belongs to $(stat -c %u "$tmp/tree/build")"
  chmod 755 "$tmp"
else
  # Not root: nothing changes hands.
  me=$(/usr/bin/id -u)
  run bash "$tmp/tree/scripts/setup.sh" run
  [ "$status" = 0 ] || fail "own tree: status $status: $out"
  expect "own tree" "^lumaplot $me\$" "$(cat "$tmp/calls")"
  echo "(not root: the run as the tree's owner is checked only when this test runs as root)"
fi

[ "$failures" = 0 ] || exit 1
echo "the test command reports what cannot run and what was left out"
