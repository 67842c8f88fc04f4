#!/usr/bin/env bash
# The Windows build under wine, beside the native build:
#   - lumaplot-expr on a corpus of texts: print, derive and simplify give the
#     native answers, messages and statuses (line ends aside: Windows writes
#     CR LF); eval the same messages and statuses, and values within a relative
#     1e-13 of the native ones (Windows' math library differs in the last digits);
#   - lumaplot-headless: scripted sessions give the native PNGs, byte for byte;
#   - the window on a virtual display with no window manager: it starts, takes
#     typed keys, draws, saves the screen with F12, and ends with status 0 on
#     Alt-Q and when it is closed;
#   - the zip unpacked, the installer run silently: the installed program,
#     started from another directory, finds its configuration and help files;
#     the uninstaller removes what it installed.
#
#   wine_test.sh NATIVE-BUILD WINDOWS-BUILD ZIP INSTALLER
# WINEPREFIX names an initialised wine prefix (scripts/windows.sh makes one).
set -uo pipefail
native=$(cd "$1" && pwd)
win=$(cd "$2" && pwd)
zip=$(realpath "$3")
installer=$(realpath "$4")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
data=$(cd "$here/../../data" && pwd)
export WINEDEBUG=-all SDL_AUDIODRIVER=dummy

# One virtual display for every run: wine's desktop belongs to the session of
# its server, and a session started without a display cannot make windows
# later ("Couldn't create window"). The build's wine session (the icon, made
# without one) is ended first, so the runs here start a session with it.
. "$here/../tool/xvfb.sh"
. "$here/../tool/frame_log.sh"
need_tools Xvfb xdotool
start_display
wineserver -k 2>/dev/null
wineserver -w

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# A directory with the shipped data files, where both builds run.
mkdir -p "$work/run"
cp "$data/lumaplot.CFG" "$data/Lumaplot.hlp" "$work/run/"
cd "$work/run"

# ---- lumaplot-expr

corpus=$here/expr_corpus.txt
# run_expr OUT PROGRAM ARGS...: the answers to the corpus, its messages and status.
run_expr() {
  local out=$1
  shift
  "$@" <"$corpus" >"$out.out" 2>"$out.err"
  echo $? >"$out.status"
  sed -i 's/\r$//' "$out.out" "$out.err"
}
for command in print derive simplify; do
  run_expr "$work/n-$command" "$native/lumaplot-expr" $command
  run_expr "$work/w-$command" wine "$win/lumaplot-expr.exe" $command
  if cmp -s "$work/n-$command.out" "$work/w-$command.out" && cmp -s "$work/n-$command.err" "$work/w-$command.err" &&
     cmp -s "$work/n-$command.status" "$work/w-$command.status"; then
    pass "lumaplot-expr $command: $(wc -l <"$corpus") texts as native"
  else
    fail "lumaplot-expr $command differs from native:"
    diff "$work/n-$command.out" "$work/w-$command.out" | head -n 10
    diff "$work/n-$command.err" "$work/w-$command.err" | head -n 10
  fi
done
params=(X=0.7 A=2 B=-1.5 C=3 D=0.25)
run_expr "$work/n-eval" "$native/lumaplot-expr" eval "${params[@]}"
run_expr "$work/w-eval" wine "$win/lumaplot-expr.exe" eval "${params[@]}"
if ! cmp -s "$work/n-eval.err" "$work/w-eval.err" || ! cmp -s "$work/n-eval.status" "$work/w-eval.status"; then
  fail "lumaplot-expr eval: messages or status differ from native"
  diff "$work/n-eval.err" "$work/w-eval.err" | head -n 10
elif ! far=$(paste "$work/n-eval.out" "$work/w-eval.out" | awk -F'\t' '
    function abs(v) { return v < 0 ? -v : v }
    $1 == $2 { next }
    $1 == "" || $2 == "" { print NR ": " $1 " / " $2; bad = 1; next }
    { d = abs($1 - $2); m = abs($1); if (d > 1e-13 * m) { print NR ": " $1 " / " $2; bad = 1 } }
    END { exit bad }'); then
  fail "lumaplot-expr eval: values beyond 1e-13 of native: $far"
else
  pass "lumaplot-expr eval: values within 1e-13 of native ($(paste "$work/n-eval.out" "$work/w-eval.out" |
       awk -F'\t' '$1 != $2' | wc -l) differ in the last digits)"
fi
# One text at a time: each kind of failure's status.
for text in 'sin(' 'q(x)' 'ln(0)' '1/0' 'sqrt(-1)'; do
  "$native/lumaplot-expr" eval "$text" >/dev/null 2>"$work/n.err"
  n=$?
  wine "$win/lumaplot-expr.exe" eval "$text" >/dev/null 2>"$work/w.err"
  w=$?
  sed -i 's/\r$//' "$work/w.err"
  if [ "$n" = "$w" ] && cmp -s "$work/n.err" "$work/w.err"; then
    pass "lumaplot-expr eval '$text': status $n and message as native"
  else
    fail "lumaplot-expr eval '$text': status $w ($(cat "$work/w.err")), native $n ($(cat "$work/n.err"))"
  fi
done

# ---- lumaplot-headless

sessions=(
  "derivatives|'gy' 'x^3-2*x' ret esc '-2' ret esc '2' ret 'e' 'f' 't' 'r' alt:q"
  "parametric|'gx' esc 'cos(3*t)' ret esc 'sin(2*t)' ret esc '0' ret esc '7' ret 'e' 'r' alt:q"
  "set-scale|'gy' 'sin(x)*x' ret esc '-3' ret esc '3' ret 'e' mouse:545,148 mouse:545,148,1 mouse:545,148 'a'"
  "math-error|'gy' 'ln(x)+1/x' ret esc '-2' ret esc '2' ret 'e' 'r' alt:q"
  "powers|'gy' 'x^-2+x^0.5*x^3' ret esc '0.1' ret esc '3' ret 'e' 'f' 'r' alt:q"
  "help|'h' ret pgdn"
)
for session in "${sessions[@]}"; do
  name=${session%%|*}
  script=${session#*|}
  "$native/lumaplot-headless" --script "$script" --png "$work/n-$name.png" >/dev/null 2>&1
  n=$?
  wine "$win/lumaplot-headless.exe" --script "$script" --png "$work/w-$name.png" >/dev/null 2>&1
  w=$?
  if [ "$n" = "$w" ] && [ -s "$work/n-$name.png" ] && cmp -s "$work/n-$name.png" "$work/w-$name.png"; then
    pass "lumaplot-headless $name: the native PNG, status $n"
  else
    fail "lumaplot-headless $name: status $w (native $n), PNGs $(cmp "$work/n-$name.png" "$work/w-$name.png" 2>&1)"
  fi
done

# The picture on standard output, as Windows' text mode would not leave it.
script="'gy' 'x^2' ret esc '-1' ret esc '1' ret 'e' alt:q"
"$native/lumaplot-headless" --script "$script" --png - >"$work/n-stdout.png" 2>/dev/null
n=$?
wine "$win/lumaplot-headless.exe" --script "$script" --png - >"$work/w-stdout.png" 2>/dev/null
w=$?
if [ "$n" = 0 ] && [ "$w" = 0 ] && [ -s "$work/n-stdout.png" ] && cmp -s "$work/n-stdout.png" "$work/w-stdout.png"; then
  pass "lumaplot-headless --png -: the native PNG on standard output"
else
  fail "lumaplot-headless --png -: status $w (native $n), $(cmp "$work/n-stdout.png" "$work/w-stdout.png" 2>&1)"
fi

# ---- the window

# start_window DIR: the plotter started in DIR under wine; its window's id in
# $window, once its main menu waits for a key (its first present).
start_window() {
  (cd "$1" && LUMAPLOT_FRAME_LOG=1 exec wine "$win/lumaplot.exe" </dev/null >"$work/window.out" 2>"$work/window.err") &
  lumaplot=$!
  window=$(find_window)
  [ -n "$window" ] && wait_frames "$work/window.err" 1
}

mkdir -p "$work/window"
cp "$data/lumaplot.CFG" "$work/window/"
if start_window "$work/window"; then
  # A function typed in, drawn, the screen saved, then Alt-Q.
  xdotool mousemove --window "$window" 100 100 \
    type --delay 30 "gysin(3*x)*x"
  xdotool key --delay 50 Return Escape minus 2 Return Escape 2 Return e F12
  within 60 test -s "$work/window/lumaplot-001.png"
  xdotool keydown alt key q keyup alt
  wait_end
  # The saved screen: the adapter's size, the colours of the same input on the headless machine.
  "$native/lumaplot-headless" --script "'gy' 'sin(3*x)*x' ret esc '-2' ret esc '2' ret 'e' alt:q" \
    --png "$work/n-window.png" >/dev/null 2>&1
  saved=$(python3 "$here/png_colours.py" "$work/window/lumaplot-001.png" 2>&1)
  want=$(python3 "$here/png_colours.py" "$work/n-window.png" 2>&1)
  if [ "$saved" = "$want" ]; then
    pass "window: typed keys drawn and saved with F12 ($saved)"
  else
    fail "window: F12 saved '$saved', the headless machine draws '$want'"
  fi
  if [ "$status" = 0 ]; then pass "window: status 0 on Alt-Q"; else fail "window: status '${status}' on Alt-Q"; fi
else
  fail "window: no window appeared ($(grep -v '^Lumaplot: frame ' "$work/window.err"))"
fi
[ -n "$lumaplot" ] && kill "$lumaplot" 2>/dev/null && lumaplot=

# Closed as Windows closes a program's window: taskkill without /F asks it to close.
if start_window "$work/window"; then
  wine taskkill /IM lumaplot.exe >/dev/null 2>&1
  wait_end
  if [ "$status" = 0 ]; then pass "window: status 0 when closed"; else fail "window: status '${status}' when closed"; fi
else
  fail "window: no window appeared for closing"
fi
[ -n "$lumaplot" ] && kill "$lumaplot" 2>/dev/null && lumaplot=

# ---- the zip and the installer

# The program started from a directory holding neither data file: -z reads the
# configuration without the warning that there is none, and Help shows the
# help file's first page as the native program does.
check_installed() {  # check_installed WHAT DIR-OF-PROGRAM
  mkdir -p "$work/elsewhere"
  (cd "$work/elsewhere" && wine "$2/lumaplot.exe" -z </dev/null >"$work/z.out" 2>&1)
  sed -i 's/\r$//' "$work/z.out"
  if grep -q "Current defaults" "$work/z.out" && ! grep -q "No config. file" "$work/z.out"; then
    pass "$1: started from another directory, it reads its configuration"
  else
    fail "$1: configuration not found from another directory: $(head -n 5 "$work/z.out")"
  fi
  (cd "$work/elsewhere" && wine "$2/lumaplot-headless.exe" --script "'h' ret" --png "$work/help.png" >/dev/null 2>&1)
  (cd "$work/run" && "$native/lumaplot-headless" --script "'h' ret" --png "$work/n-help-page.png" >/dev/null 2>&1)
  if cmp -s "$work/help.png" "$work/n-help-page.png"; then
    pass "$1: started from another directory, Help shows the help file"
  else
    fail "$1: the help page from another directory is not the native one"
  fi
}

mkdir -p "$work/unzipped"
if unzip -q "$zip" -d "$work/unzipped"; then
  top=$(find "$work/unzipped" -name lumaplot.exe -printf '%h\n' | head -n 1)
  listing=$(cd "$top" && ls | sort | tr '\n' ' ')
  expected="LICENSE.txt Lumaplot.hlp README.txt lumaplot-expr.exe lumaplot-headless.exe lumaplot.CFG lumaplot.exe "
  if [ "$listing" = "$expected" ]; then pass "zip: $listing"; else fail "zip holds: $listing"; fi
  check_installed zip "$top"
else
  fail "zip: cannot be unpacked"
fi

programs=$(wine cmd /c 'echo %ProgramFiles%' 2>/dev/null | tr -d '\r')
target=$(winepath -u "$programs\\Lumaplot" 2>/dev/null)
wine "$installer" /S >/dev/null 2>&1
wineserver -w
if [ -f "$target/lumaplot.exe" ]; then
  pass "installer: installed into $programs\\Lumaplot"
  check_installed installer "$target"
  shortcut=$(find "$WINEPREFIX/drive_c" -iname 'Lumaplot.lnk' | head -n 1)
  if [ -n "$shortcut" ]; then pass "installer: Start menu shortcut"; else fail "installer: no Start menu shortcut"; fi
  wine "$target/Uninstall.exe" /S >/dev/null 2>&1
  wineserver -w
  for _ in $(seq 100); do [ -e "$target" ] || break; sleep 0.1; done
  left=$( [ -e "$target" ] && find "$target" | head -n 5)
  if [ -z "$left" ] && [ -z "$(find "$WINEPREFIX/drive_c" -iname 'Lumaplot.lnk')" ]; then
    pass "uninstaller: removed what was installed"
  else
    fail "uninstaller left: $left"
  fi
else
  fail "installer: nothing installed in $target"
fi

if [ "$failures" -gt 0 ]; then
  echo "wine tests: $failures failed"
  exit 1
fi
echo "wine tests: all passed"
