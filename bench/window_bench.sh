#!/usr/bin/env bash
# The window on a machine without a GPU: start to the first menu frame, processor
# time for one Redraw with its present, and the processor time of an idle wait.
#
#   bench/window_bench.sh [BUILD_DIR] [RUNS]     (default: build, 10 runs)
#
# Runs the plotter under a virtual display (Xvfb, 1280x1024x24) with
# LUMAPLOT_FRAME_LOG set, which makes the window host write one line per present
# (wall clock and the process's processor time, in microseconds). Start: from
# just before the process is started to the end of the first present. Redraw:
# the function sin(3*x)*x is entered, then "r" (Redraw) is typed 20 times, 300 ms
# apart; the processor time of all the process's threads (schedstat, in ns)
# across them, less what the idle wait used in the same time, divided by 20.
# A redraw gives the same picture again; so the same is done with "f" (First
# Der.), which adds or takes away the derivative's curve and legend each time,
# so that each present converts and sends the changed rows.
# Idle: the processor time used while the main menu waits for 5 s.
# Other renderer choices of SDL can be timed for the redraw by passing
# SDL_RENDER_DRIVER=... to a build that draws through a renderer.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${2:-10}
redraws=20
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window_bench: $tool is needed" >&2; exit 2; }
done

# A free display: Xvfb writes the number it took.
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window_bench: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(cat "$work/display")"

now_us() { date +%s%6N; }
# CPU of every thread of the process, in ns.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
frames() { grep -c '^Lumaplot: frame' "$1" || true; }
first_frame_us() { awk -F'[ =]' '/^Lumaplot: frame/ {print $4; exit}' "$1"; }
wait_frames() {  # log, count: until the log holds this many presents (15 s at most)
  for _ in $(seq 1500); do [ "$(frames "$1")" -ge "$2" ] && return 0; sleep 0.01; done
  echo "window_bench: the window did not present; it said:" >&2
  cat "$1" >&2
  return 1
}
median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# Microseconds of processor time per press of `key` (typed $redraws times, 300 ms
# apart, each answered by a present), less the idle wait's share of the time.
# With the mouse in use the menu sleeps 250 ms after every pick (the program's
# own behaviour); that sleep costs nothing and is not idle waiting.
per_key() {
  local pid=$1 log=$2 key=$3 n c0 c1 w0 w1
  n=$(frames "$log")
  c0=$(cpu_ns "$pid"); w0=$(now_us)
  xdotool key --delay 300 $(printf "$key %.0s" $(seq "$redraws"))
  wait_frames "$log" $(( n + redraws ))
  sleep 0.3
  c1=$(cpu_ns "$pid"); w1=$(now_us)
  echo $(( ( (c1 - c0) - idle_ppm * (w1 - w0 - 250000 * redraws) / 1000 ) / redraws / 1000 ))
}

starts=() redraw=() toggle=() sent=() idle=()
cd "$build"
for run in $(seq "$runs"); do
  log="$work/log-$run"
  t0=$(now_us)
  LUMAPLOT_FRAME_LOG=1 SDL_AUDIODRIVER=dummy ./lumaplot 2>"$log" </dev/null &
  pid=$!
  wait_frames "$log" 1
  starts+=($(( $(first_frame_us "$log") - t0 )))
  sleep 0.5
  # Idle: the main menu waiting.
  c0=$(cpu_ns "$pid"); w0=$(now_us)
  sleep 5
  c1=$(cpu_ns "$pid"); w1=$(now_us)
  idle_ppm=$(( (c1 - c0) * 1000 / (w1 - w0) ))  # ns per ms = parts per million of a core
  idle+=("$idle_ppm")
  # A function: Get Function, Y=F(x), the text, the X interval, Exit.
  xdotool key --delay 60 g y Escape
  xdotool type --delay 20 'sin(3*x)*x'
  xdotool key --delay 60 Return Escape minus 1 Return Escape 1 Return e
  sleep 1
  redraw+=($(per_key "$pid" "$log" r))
  toggle+=($(per_key "$pid" "$log" f))
  sent+=($(grep '^Lumaplot: frame' "$log" | tail -n "$redraws" | awk -F'rows=' '{s += $2} END {printf "%d", s / NR}'))
  xdotool key alt+q
  wait "$pid" || true
done

echo "window, $runs runs under Xvfb 1280x1024x24 ($(nproc) cores):"
echo "  start to first menu frame:   median $(printf '%s\n' "${starts[@]}" | median | awk '{printf "%.1f", $1 / 1000}') ms  (runs: $(printf '%s ' "${starts[@]}" | awk '{for (i = 1; i <= NF; i++) printf "%.1f ", $i / 1000}')ms)"
echo "  CPU per Redraw with present: median $(printf '%s\n' "${redraw[@]}" | median) us  (runs: ${redraw[*]} us; the same picture again, nothing sent)"
echo "  CPU per First Der. toggle:   median $(printf '%s\n' "${toggle[@]}" | median) us  (runs: ${toggle[*]} us; the curve drawn or erased, redrawn, $(printf '%s\n' "${sent[@]}" | median) window rows sent each)"
echo "  idle, main menu waiting:     median $(printf '%s\n' "${idle[@]}" | median | awk '{printf "%.3f", $1 / 10000}') % of a core"
