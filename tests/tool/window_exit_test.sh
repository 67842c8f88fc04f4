#!/usr/bin/env bash
# The window program on a virtual display: it opens its window, ends on Alt-Q
# with status 0, and (in a sanitizer build) reports no leak of ours.
#   window_exit_test.sh LUMAPLOT SUPPRESSIONS
# Fails where Xvfb or xdotool is missing (ctest -LE window leaves it out).
set -uo pipefail
program=$1
suppressions=$2
. "$(dirname "$0")/xvfb.sh"
. "$(dirname "$0")/frame_log.sh"
need_tools Xvfb xdotool

start_display

cd "$work"
printf 'NumOfSamples 100\n' >lumaplot.CFG
ASAN_OPTIONS="fast_unwind_on_malloc=0:${ASAN_OPTIONS:-}" \
LSAN_OPTIONS="suppressions=$suppressions:${LSAN_OPTIONS:-}" \
LUMAPLOT_FRAME_LOG=1 SDL_AUDIODRIVER=dummy "$program" >out.txt 2>err.txt </dev/null &
lumaplot=$!

window=$(find_window)
[ -n "$window" ] || { echo "no window"; cat err.txt; exit 1; }
# The first present: the main menu waits for a key. Alt-Q ends the program
# from there (without a window manager the key goes to the window under the
# pointer).
wait_frames err.txt 1 || exit 1
xdotool windowfocus --sync "$window" mousemove --window "$window" 100 100 keydown alt key q keyup alt
wait_end
if [ -z "$status" ]; then echo "the program did not end on Alt-Q"; grep -v '^Lumaplot: frame ' err.txt; exit 1; fi
if grep -q LeakSanitizer err.txt; then echo "leaks reported:"; cat err.txt; exit 1; fi
if [ "$status" != 0 ]; then echo "exit status $status"; cat err.txt; exit 1; fi
echo "window opened and ended with status 0"
