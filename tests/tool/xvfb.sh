# A virtual display for the window's tests (sourced): Xvfb on a free display,
# and the window program's window found on it.
#
#   need_tools TOOL...      fails when one is missing
#   start_display [OPTION...]  a work directory $work made (once), Xvfb started
#                           with these options on a free display (its screen
#                           $XVFB_SCREEN, 1024x768x24 unless set), DISPLAY set
#                           to it; at the exit the program $lumaplot (when set)
#                           is ended, the servers too, and the directory removed
#   find_window             the visible window named Lumaplot, or nothing after 60 s
#   within SECONDS COMMAND...  COMMAND run until it succeeds, for SECONDS at most;
#                           the status of its last run
#   wait_end [SECONDS]      until the program $lumaplot ends (60 s unless given):
#                           its status in $status and $lumaplot emptied; $status
#                           empty when it did not end

need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 ||
      { echo "FAIL: $tool is not installed (Debian: xvfb xdotool xclip xauth x11-utils; ctest -LE window leaves this suite out)"; exit 1; }
  done
}

work=
servers=()
lumaplot=
end_display() {
  [ -n "$lumaplot" ] && kill "$lumaplot" 2>/dev/null && wait "$lumaplot" 2>/dev/null
  # Waited for, so that no server outlives the test.
  local server
  for server in ${servers[@]+"${servers[@]}"}; do kill "$server" 2>/dev/null && wait "$server" 2>/dev/null; done
  [ -n "$work" ] && rm -rf "$work"
}

start_display() {  # [XVFB_OPTION...]: another server for each call, DISPLAY the last
  if [ -z "$work" ]; then
    work=$(mktemp -d)
    trap end_display EXIT
  fi
  # Xvfb writes the number of the display it took. Left to itself it starts
  # afresh whenever its last client goes, and refuses connections meanwhile: a
  # program connecting just as a search for its window ends would find no
  # display (-noreset).
  rm -f "$work/display"
  Xvfb -displayfd 3 -noreset "$@" -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$work/display" 2>/dev/null &
  servers+=($!)
  within 60 test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$(cat "$work/display")
}

within() {
  local deadline=$(( $(date +%s) + $1 ))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

visible_window() { xdotool search --onlyvisible --name '^Lumaplot$' 2>/dev/null | head -1 | grep .; }
find_window() { within 60 visible_window; }

ended() { ! kill -0 "$lumaplot" 2>/dev/null; }
wait_end() {
  status=
  if within "${1:-60}" ended; then
    wait "$lumaplot"
    status=$?
    lumaplot=
  fi
  return 0
}
