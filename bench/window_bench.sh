#!/usr/bin/env bash
# The window on a machine without a GPU: start to the first menu frame, the
# processor time and latency of a key's answer, and the processor time of an
# idle wait.
#
#   bench/window_bench.sh [BUILD_DIR] [RUNS]     (default: build, 10 runs)
#
# Pin it to one core (taskset -c N bench/window_bench.sh): the program, the
# virtual display and the keys then share that core, as on a small machine.
#
# Runs the plotter under a virtual display (Xvfb, 1280x1024x24) with
# LUMAPLOT_FRAME_LOG set, which makes the window host write one line per present:
# its wall clock and the process's processor time, the window rows sent, the
# processor time of the present itself and, for a present that answers a key,
# the wall and processor time since the host took that key from the window
# system and the part of the wait that was the program's own delay.
#
# Start: from just before the process is started to the end of the first present.
# Each key below is pressed $presses times, one at a time: the next only after
# the present that answers it, so each present answers exactly one key. What a
# key costs is measured from the moment the host takes it to the present, so
# neither the window system's events before it nor the idle wait after it is
# counted: the menu's answer (with the mouse in use the menu pauses 250 ms after
# a pick, the program's own delay, shown apart), the redraw, the present.
#   - an arrow key, which only moves the menu's pointer: input and menu handling;
#   - "r" (Redraw) of sin(3*x)*x with the configuration's 100 samples: the same
#     picture again, nothing sent; less the arrow key: the redraw itself;
#   - "f" (First Der.), which adds or takes away the derivative's curve and
#     legend, so that each present converts and sends the changed rows;
#   - "r" of a 12-factor product with its first and third derivatives at 1000
#     samples (redraw_bench's heavy text; that bench's goal is 5 ms for four curves).
# Idle: the processor time used while the main menu waits for 5 s.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${2:-10}
presses=20
here=$(dirname "$0")/../tests/tool
. "$here/xvfb.sh"
. "$here/frame_log.sh"
need_tools Xvfb xdotool
XVFB_SCREEN=1280x1024x24 start_display

now_us() { date +%s%6N; }
# CPU of every thread of the process, in ns.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# Types keys (xdotool key NAME...) or a text (xdotool type TEXT) and waits for
# the present that answers them all: $answered counts the PC keys typed so far.
answered=0
keys() { xdotool key --delay 20 "$@"; answered=$(( answered + $# )); wait_answered "$log" "$answered"; }
text() { xdotool type --delay 20 -- "$1"; answered=$(( answered + ${#1} )); wait_answered "$log" "$answered"; }

# Presses `key` $presses times, each after the previous one's answer, and keeps
# the answers' frame lines in $work/NAME.
press() {
  for _ in $(seq "$presses"); do keys "$1"; done
  grep '^Lumaplot: frame .* keys=' "$log" | tail -n "$presses" >>"$work/$2"
}

# Starts the plotter in directory $1, its frame log in $log; its process in $pid.
start() {
  (cd "$1" && LUMAPLOT_FRAME_LOG=1 SDL_AUDIODRIVER=dummy exec "$build/lumaplot" 2>"$log" </dev/null) &
  pid=$!
  answered=0
  wait_frames "$log" 1
}
# Alt-Q, and the end of the process awaited (30 s at most).
stop() {
  xdotool key alt+q
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; return 0; }; sleep 0.05; done
  kill "$pid"
  echo "window_bench: the plotter did not end on Alt-Q" >&2
  exit 1
}
# Get Function, Y=F(x), the text, the X interval from $2 to $3, Exit.
enter() {
  keys g y Escape
  text "$1"
  keys Return Escape
  text "$2"
  keys Return Escape
  text "$3"
  keys Return e
}

product='sin(x)*cos(x)*sin(2*x)*cos(2*x)*sin(3*x)*cos(3*x)*sin(4*x)*cos(4*x)*sin(5*x)*cos(5*x)*sin(6*x)*cos(6*x)'
mkdir -p "$work/run-light" "$work/run-heavy"
cp "$build/lumaplot.CFG" "$work/run-light/"
sed 's/^NumOfSamples .*/NumOfSamples 1000/' "$build/lumaplot.CFG" >"$work/run-heavy/lumaplot.CFG"
starts=() idle=()
for run in $(seq "$runs"); do
  log="$work/log-$run"
  t0=$(now_us)
  start "$work/run-light"
  starts+=($(( $(frame_field wall_us <"$log" | head -n 1) - t0 )))
  sleep 0.5
  # Idle: the main menu waiting.
  c0=$(cpu_ns "$pid"); w0=$(now_us)
  sleep 5
  c1=$(cpu_ns "$pid"); w1=$(now_us)
  idle+=($(( (c1 - c0) * 1000 / (w1 - w0) )))  # ns per ms = parts per million of a core
  press Right arrow
  enter 'sin(3*x)*x' -1 1
  press r redraw
  press f toggle
  stop

  log="$work/heavy-log-$run"
  start "$work/run-heavy"
  enter "$product" 0.1 2
  keys f
  keys t
  press r heavy
  stop
done

ms() { awk '{printf "%.2f", $1 / 1000}'; }
of() { frame_field "$2" <"$work/$1" | median; }  # the median of a field over a key's answers
worked() { paste <(frame_field key_us <"$work/$1") <(frame_field key_delay_us <"$work/$1") | awk '{print $1 - $2}' | median; }
menu=$(of arrow key_cpu_us)
line() {  # name label
  printf '  %-30s CPU %6s ms (present %s ms, rows %s), key to frame %6s ms (%s ms of it the program'"'"'s own delay)\n' \
    "$2" "$(of "$1" key_cpu_us | ms)" "$(of "$1" present_cpu_us | ms)" "$(of "$1" rows)" \
    "$(of "$1" key_us | ms)" "$(of "$1" key_delay_us | ms)"
}
less_menu() { awk -v a="$(of "$1" key_cpu_us)" -v b="$menu" 'BEGIN {print a - b}'; }
echo "window, $runs runs of $presses presses each under Xvfb 1280x1024x24 (on $(nproc) of $(nproc --all) cores; load $(cut -d' ' -f1-3 /proc/loadavg)):"
echo "  start to first menu frame:  median $(printf '%s\n' "${starts[@]}" | median | ms) ms  (runs: $(printf '%s ' "${starts[@]}" | awk '{for (i = 1; i <= NF; i++) printf "%.1f ", $i / 1000}')ms)"
echo "  medians per key, from the host taking the key to the present that answers it:"
line arrow "arrow key (menu pointer)"
line redraw "Redraw, sin(3*x)*x, 100"
line toggle "First Der. toggle, 100"
line heavy "Redraw, 12 factors, 3 curves"
echo "  the redraw itself (less the arrow key's $(ms <<<"$menu") ms of input and menu handling):"
echo "    sin(3*x)*x, 100 samples: $(less_menu redraw | ms) ms"
heavy=$(less_menu heavy)
echo "    12-factor product, 3 curves of 1001 samples: $(ms <<<"$heavy") ms; redraw_bench's goal, 5 ms for four curves, is $(
  awk -v t="$heavy" 'BEGIN {if (t <= 5000) print "met (with one curve fewer)"; else printf "missed by %.2f ms, with one curve fewer\n", (t - 5000) / 1000}')"
echo "  key to frame less the program's own delay: Redraw $(worked redraw | ms) ms, 12 factors $(worked heavy | ms) ms"
echo "  idle, main menu waiting:    median $(printf '%s\n' "${idle[@]}" | median | awk '{printf "%.3f", $1 / 10000}') % of a core"
