# The window host's frame log (LUMAPLOT_FRAME_LOG set: a line on standard error
# for each present), read by the window's tests and bench/window_bench.sh (sourced).
#
#   frame_field NAME <LOG       the values of field NAME of the frame lines, one a line
#   frames LOG                  the presents so far
#   keys_answered LOG           the PC keys the presents so far answered
#   wait_frames LOG N [SECONDS]   until the log holds N presents
#   wait_answered LOG N [SECONDS] until the presents have answered N PC keys:
#                               the program has taken them all and drawn its
#                               answer (60 s at most; fails saying so)

frame_field() {
  awk -v name="$1" '/^Lumaplot: frame / {for (i = 3; i <= NF; i++) if (index($i, name "=") == 1) print substr($i, length(name) + 2)}'
}
frames() { grep -c '^Lumaplot: frame ' "$1" || true; }
keys_answered() { frame_field keys <"$1" | awk '{s += $1} END {print s + 0}'; }

# wait_until COUNTER LOG N SECONDS WHAT
wait_until() {
  local deadline=$(( $(date +%s) + $4 ))
  while [ "$("$1" "$2")" -lt "$3" ]; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "FAIL: after $4 s the window's frame log shows $("$1" "$2") of $3 $5; its standard error:" >&2
      grep -v '^Lumaplot: frame ' "$2" >&2 || true
      return 1
    fi
    sleep 0.05
  done
}
wait_frames() { wait_until frames "$1" "$2" "${3:-60}" presents; }
wait_answered() { wait_until keys_answered "$1" "$2" "${3:-60}" "keys answered"; }
