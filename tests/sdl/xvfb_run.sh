#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (Xvfb, no window manager),
# which ends with it.
#   xvfb_run.sh COMMAND [ARGUMENT...]
set -uo pipefail
. "$(dirname "$0")/../tool/xvfb.sh"
need_tools Xvfb
start_display
"$@"
