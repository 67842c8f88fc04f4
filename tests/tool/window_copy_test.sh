#!/usr/bin/env bash
# Ctrl-Insert in the window program on a virtual display: the lines of the
# function and its derivatives go to the X clipboard (read back with xclip),
# the same texts lumaplot-expr derive prints.
#   window_copy_test.sh LUMAPLOT LUMAPLOT-EXPR
# Fails where Xvfb, xdotool or xclip is missing (ctest -LE window leaves it out).
set -uo pipefail
program=$1
expr=$2
. "$(dirname "$0")/xvfb.sh"
need_tools Xvfb xdotool xclip

start_display

cd "$work"
printf 'NumOfSamples 100\n' >lumaplot.CFG
SDL_AUDIODRIVER=dummy "$program" >out.txt 2>err.txt </dev/null &
lumaplot=$!
window=$(find_window)
[ -n "$window" ] || { echo "no window"; cat err.txt; exit 1; }

# What the clipboard should hold: derive's four lines, named as the legends name them.
function='sin(3*x)*x'
expected=$("$expr" derive "$function" | paste -d '' <(printf "Y(x) = \nY'(x) = \nY''(x) = \nY'''(x) = \n") -)
[ "$(printf '%s\n' "$expected" | wc -l)" = 4 ] || { echo "lumaplot-expr derive gave: $expected"; exit 1; }

# Get Function, Y=F(x), the text, the interval kept, back to the main menu;
# each pick is followed by the menu's pause while the mouse is in use.
xdotool windowfocus --sync "$window"
for step in "type g" "type y" "key Escape" "type $function" "key Return" "key Return" "key Return" "type e"; do
  xdotool ${step%% *} --delay 60 "${step#* }"
  sleep 0.4
done

copied=
for _ in $(seq 40); do
  xdotool key ctrl+Insert
  sleep 0.25
  copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
  [ "$copied" = "$expected" ] && break
done
if [ "$copied" != "$expected" ]; then
  echo "the clipboard holds:"
  printf '%s\n' "$copied"
  echo "expected:"
  printf '%s\n' "$expected"
  cat err.txt
  exit 1
fi
echo "Ctrl-Insert copied the function and its three derivatives"
