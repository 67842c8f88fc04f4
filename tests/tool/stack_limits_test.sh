#!/usr/bin/env bash
# The engine's limits hold on whatever stack the work gets: with the address
# space limited (ulimit -v), so that the program's own large stack cannot be
# had, down to where no thread fits and the work runs on the process's stack
# (ulimit -s). Each text is answered whole or refused with "Text too long", and
# a plotter that cannot have the stack it needs says so and ends with 71: never
# a crash.
#
#   stack_limits_test.sh LUMAPLOT-EXPR LUMAPLOT-HEADLESS SANITIZED(0|1)
set -u
expr=$(realpath "$1")
headless=$(realpath "$2")
sanitized=$3

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d /tmp/lumaplot-stack-XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
echo "NumOfSamples 100" >"$work/lumaplot.CFG"
cd "$work" || exit 1

# x+x+...+x of n characters, and its printed form.
chain() {
  local n=$1 s=x
  while [ ${#s} -lt "$n" ]; do s="$s+x"; done
  printf '%s' "$s"
}
printed_chain() {
  local pluses=$((($1 - 1) / 2))
  printf '(%.0s' $(seq "$pluses")
  printf 'X'
  printf '+X)%.0s' $(seq "$pluses")
}
long=$(chain 32767)
long_printed=$(printed_chain 32767)
short=$(chain 2001)
short_printed=$(printed_chain 2001)
product=x
while [ ${#product} -lt 4095 ]; do product="$product*x"; done
# The line editor's longest text, as deep as a text of it goes; a sum, whose
# derivatives are small (those of a product of 512 factors take more memory
# than the smallest address spaces below leave).
line=x
while [ ${#line} -lt 1023 ]; do line="$line+x"; done
plot_script="'g' 'y' esc '$line' ret esc '-1' ret esc '1' ret 'e' alt:q"

# run LIMITS COMMAND...: runs the command under the ulimit commands LIMITS;
# sets status, out, err.
run() {
  local limits=$1
  shift
  out=$(bash -c "$limits; exec \"\$@\"" run "$@" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
}

# answered_or_too_long WHAT WANT: the last run printed WANT with status 0, or
# refused the text with "Text too long" (as line 1 of the input, or the text of
# the command line) and status 2, or found too little memory left for it
# (status 71). Sets refused=1 for the refusals.
refused=0
answered_or_too_long() {
  local what=$1 want=$2
  refused=1
  if [ "$status" -eq 0 ] && [ "$out" = "$want" ]; then
    refused=0
  elif [ "$status" -eq 2 ] && [ -z "$out" ] && [[ "$err" =~ ^(line\ 1:\ )?Text\ too\ long\ \(more\ than\ [0-9]+\ characters\)$ ]]; then
    :
  elif [ "$status" -eq 71 ] && [[ "$err" =~ ^(line\ 1:\ )?Not\ enough\ memory\ for\ the\ (text|program)$ ]]; then
    :
  else
    fail "$what: status $status, ${#out} characters out, error: ${err:0:200}"
  fi
}

# The least address space (KB) in which the program starts at all: the limits
# below are counted from it, whatever the libraries take on this machine.
least_space() {
  local v
  for ((v = 2000; v < 100000; v += 250)); do
    (ulimit -v $v; exec "$@") >/dev/null 2>&1
    local s=$?
    if [ $s -ne 127 ] && [ $s -lt 128 ]; then
      echo $v
      return
    fi
  done
  echo 100000
}

# ---- the address space limited: the program's stack shrinks to what it holds.
if [ "$sanitized" = 1 ]; then
  echo "NOTE: the address-space cases are left out in the sanitizer build: its" \
       "shadow memory reserves terabytes of address space, so ulimit -v cannot hold it"
else
  # The case of the report: the 256 MB stack does not fit, a smaller one does.
  run "ulimit -v 200000; ulimit -s 2048" "$expr" print "$long"
  [ "$status" -eq 0 ] && [ "$out" = "$long_printed" ] || fail "print under -v 200000 -s 2048: status $status, $err"
  run "ulimit -v 200000; ulimit -s 2048" "$expr" eval "$long" x=1
  [ "$status" -eq 0 ] && [ "$out" = 16384 ] || fail "eval under -v 200000 -s 2048: status $status, $err"
  run "ulimit -v 200000; ulimit -s 2048" "$expr" derive "$product"
  [ "$status" -eq 0 ] && [ "${out%%$'\n'*}" = "$("$expr" print "$product")" ] ||
    fail "derive under -v 200000 -s 2048: status $status, $err"
  run "ulimit -v 200000; ulimit -s 2048" "$expr" simplify -n 3 "$product"
  [ "$status" -eq 0 ] || fail "simplify under -v 200000: status $status, $err"

  base=$(least_space "$expr" print x)
  echo "lumaplot-expr starts in $base KB of address space"
  # Below 16 MB more than that, no 8 MB stack with as much again for the heap
  # fits, and a smaller one cannot hold the longest chain: it must be refused.
  any_refused=0
  for limits in "ulimit -v 100000; ulimit -s 1024" "ulimit -v $((base + 24000)); ulimit -s 256" \
                "ulimit -v $((base + 12000)); ulimit -s 2048" "ulimit -v $((base + 6000)); ulimit -s 64" \
                "ulimit -v $((base + 3000)); ulimit -s 2048" "ulimit -v $((base + 3000)); ulimit -s 64" \
                "ulimit -v $((base + 3000)); ulimit -s unlimited"; do
    run "$limits" "$expr" print "$long"
    answered_or_too_long "print under $limits" "$long_printed"
    any_refused=$((any_refused + refused))
    run "$limits" "$expr" print "x+1"
    [ "$status" -eq 0 ] && [ "$out" = "(X+1)" ] || fail "print x+1 under $limits: status $status, $err"
    run "$limits" "$expr" print <<<"$long"
    answered_or_too_long "a line under $limits" "$long_printed"
  done
  [ "$any_refused" -gt 0 ] || fail "no limit of the table made the long chain too long: the smaller stacks went untried"

  # The process's own stack: no thread fits with room for the heap, so the work
  # runs on the stack ulimit -s gives.
  for size in 2048 512 128; do
    run "ulimit -v $((base + 3000)); ulimit -s $size" "$expr" print "$long"
    answered_or_too_long "print on the process's stack of $size KB" "$long_printed"
    [ "$refused" = 1 ] || fail "print of 32767 characters on the process's stack of $size KB was answered"
    # A derivative's trees may not fit the little memory left either: then that is said.
    run "ulimit -v $((base + 3000)); ulimit -s $size" "$expr" derive "$product"
    [ "$status" -eq 0 ] || [ "$status" -eq 2 ] || { [ "$status" -eq 71 ] && [[ "$err" == *"Not enough memory for the "* ]]; } ||
      fail "derive on the process's stack of $size KB: status $status, ${err:0:200}"
  done
  run "ulimit -v $((base + 3000)); ulimit -s 2048" "$expr" print "$short"
  [ "$status" -eq 0 ] && [ "$out" = "$short_printed" ] ||
    fail "print of 2001 characters on the process's stack of 2 MB: status $status, ${err:0:200}"

  # The plotter takes its longest text where it has its least stack, and
  # without it does not start; with too little memory for the text's
  # derivatives it says so.
  run "ulimit -v 200000; ulimit -s 2048" "$headless" --script "$plot_script"
  [ "$status" -eq 0 ] || fail "the plotter under -v 200000 -s 2048: status $status, ${err:0:200}"
  base=$(least_space "$headless" --script alt:q)
  echo "lumaplot-headless starts in $base KB of address space"
  for space in $((base + 30000)) $((base + 12000)) $((base + 9000)); do
    run "ulimit -v $space; ulimit -s 2048" "$headless" --script "$plot_script"
    [ "$status" -eq 0 ] || { [ "$status" -eq 71 ] && [[ "$err" == *"Not enough memory for the program"* ]]; } ||
      fail "the plotter under -v $space -s 2048: status $status, ${err:0:200}"
  done
  run "ulimit -v $((base + 1000)); ulimit -s 2048" "$headless" --script "$plot_script"
  [ "$status" -eq 71 ] && [ "$err" = "Not enough memory for the program's stack (4096 KB at least)" ] ||
    fail "the plotter under -v $((base + 1000)) -s 2048: status $status, ${err:0:200}"
fi

# ---- small stacks alone: the program's own stack holds the longest texts.
for size in 2048 256 64; do
  run "ulimit -s $size" "$expr" print "$long"
  [ "$status" -eq 0 ] && [ "$out" = "$long_printed" ] || fail "print under -s $size: status $status, ${err:0:200}"
  run "ulimit -s $size" "$headless" --script "$plot_script"
  [ "$status" -eq 0 ] || fail "the plotter under -s $size: status $status, ${err:0:200}"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every text answered or refused as too long; no crash"
