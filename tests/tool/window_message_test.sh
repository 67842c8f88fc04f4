#!/usr/bin/env bash
# The window program's messages from a desktop, on virtual displays:
# - a start that ends with a message while standard error is no terminal (a
#   bad lumaplot.CFG, status 99) also shows it in a message box, which is found
#   and answered with Return; the status and the stream's text stay as they are;
# - an X server that refuses the connection (no authorization) is named as
#   such, with the X library's words, not as "no display".
#   window_message_test.sh LUMAPLOT
# Fails where Xvfb, xdotool, xauth or xwininfo is missing (ctest -LE window
# leaves it out).
set -uo pipefail
program=$1
. "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdotool xauth xwininfo
fail() { echo "FAIL: $*"; exit 1; }

# A bad configuration file: the message on standard error (a file here), and a box.
start_display
mkdir "$work/run"
printf 'Oops 1\n' >"$work/run/lumaplot.CFG"
(cd "$work/run" && SDL_AUDIODRIVER=dummy exec "$program" >"$work/out" 2>"$work/err" </dev/null) &
lumaplot=$!
# The box, or the program's end without one. (SDL names its box in a type
# xdotool's search does not read: xwininfo does.)
box_or_end() {
  box=$(xwininfo -root -children 2>/dev/null | awk '/ "Lumaplot": /{print $1; exit}')
  [ -n "$box" ] || ended
}
box=
within 60 box_or_end
[ -n "$box" ] || fail "no message box (on X it needs the core fonts, Debian xfonts-base); standard error: $(cat "$work/err")"
kill -0 "$lumaplot" 2>/dev/null || fail "the program ended before its message box was answered"
xdotool key --window "$box" Return 2>/dev/null
wait_end
[ -n "$status" ] || fail "the program did not end when its message box was answered"
[ "$status" = 99 ] || fail "status $status, not 99"
expected="Config. file error [$work/run/lumaplot.CFG line 1]: No such set up option"
[ "$(cat "$work/err")" = "$expected" ] || fail "standard error: '$(cat "$work/err")', not '$expected'"

# A server that asks for authorization, and none given.
xauth -f "$work/cookie" add :0 . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null
start_display -auth "$work/cookie"
mkdir "$work/good"
printf 'NumOfSamples 100\n' >"$work/good/lumaplot.CFG"
err=$(cd "$work/good" && XAUTHORITY="$work/none" SDL_AUDIODRIVER=dummy \
      timeout 30 "$program" 2>&1 </dev/null)
status=$?
[ "$status" != 124 ] || fail "the program hung on the refused display"
[ "$status" = 1 ] || fail "refused display: status $status: $err"
grep -q 'refused the connection: .*[Aa]uthoriz' <<<"$err" || fail "refused display: no reason given: $err"
! grep -q 'no display' <<<"$err" || fail "refused display called no display: $err"
echo "message box answered, status 99 and its message kept; the refusal named"
