#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (Xvfb, no window manager;
# -noreset keeps it as it is between the command's clients), which ends with it.
#   xvfb_run.sh COMMAND [ARGUMENT...]
set -uo pipefail
. "$(dirname "$0")/../tool/xvfb.sh"
need_tools Xvfb
start_display -noreset
"$@"
