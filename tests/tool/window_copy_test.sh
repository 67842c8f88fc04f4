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
. "$(dirname "$0")/frame_log.sh"
need_tools Xvfb xdotool xclip

start_display

cd "$work"
printf 'NumOfSamples 100\n' >lumaplot.CFG
LUMAPLOT_FRAME_LOG=1 SDL_AUDIODRIVER=dummy "$program" >out.txt 2>err.txt </dev/null &
lumaplot=$!
window=$(find_window)
[ -n "$window" ] || { echo "no window"; cat err.txt; exit 1; }

# What the clipboard should hold: derive's four lines, named as the legends name them.
function='sin(3*x)*x'
expected=$("$expr" derive "$function" | paste -d '' <(printf "Y(x) = \nY'(x) = \nY''(x) = \nY'''(x) = \n") -)
[ "$(printf '%s\n' "$expected" | wc -l)" = 4 ] || { echo "lumaplot-expr derive gave: $expected"; exit 1; }

# Get Function, Y=F(x), the text, the interval kept, back to the main menu,
# typed ahead (the program takes the keys in turn). Once the window has
# answered every one of them, the program waits in the main menu and the host
# holds the formulas.
xdotool windowfocus --sync "$window"
xdotool type --delay 20 gy
xdotool key --delay 20 Escape
xdotool type --delay 20 "$function"
xdotool key --delay 20 Return Return Return
xdotool type --delay 20 e
wait_answered err.txt $(( 2 + 1 + ${#function} + 3 + 1 )) || exit 1
# What the frame log says of the answers: the program's own delays (with the
# mouse in use, the menu's 250 ms after each pick: Get Function, Y=F(x),
# Exit), each answer no sooner after its first key than its delays.
delayed=$(frame_field key_delay_us <err.txt | awk '{s += $1} END {print s + 0}')
[ "$delayed" -ge 750000 ] || { echo "the frame log shows $delayed us of delays, not the menu's 3 x 250 ms:"; grep '^Lumaplot: frame ' err.txt; exit 1; }
late=$(paste <(frame_field key_us <err.txt) <(frame_field key_delay_us <err.txt) | awk '$1 < $2' | wc -l)
[ "$late" = 0 ] || { echo "the frame log shows answers sooner than their delays:"; grep '^Lumaplot: frame ' err.txt; exit 1; }

# The host takes the clipboard when it next takes its events (nothing is drawn
# for the key, so no present tells when): read until it holds the lines.
xdotool key ctrl+Insert
deadline=$(( $(date +%s) + 60 ))
copied=
while [ "$(date +%s)" -lt "$deadline" ]; do
  copied=$(timeout 10 xclip -o -selection clipboard 2>&1)
  [ "$copied" = "$expected" ] && break
  sleep 0.05
done
if [ "$copied" != "$expected" ]; then
  echo "the clipboard holds:"
  printf '%s\n' "$copied"
  echo "expected:"
  printf '%s\n' "$expected"
  grep -v '^Lumaplot: frame ' err.txt
  exit 1
fi
echo "Ctrl-Insert copied the function and its three derivatives"
