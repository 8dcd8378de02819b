#!/usr/bin/env bash
# Runs a command on the fixture's Xvfb (DISPLAY from STATE_DIR).
#   on-xvfb.sh STATE_DIR COMMAND [ARGUMENTS...]
set -euo pipefail

state_dir="$1"
shift
DISPLAY=$(cat "$state_dir/display")
export DISPLAY
exec "$@"
