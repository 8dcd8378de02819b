#!/usr/bin/env bash
# CTest fixture clean-up: stops the Xvfb that start-xvfb.sh started.
#   stop-xvfb.sh STATE_DIR
set -euo pipefail

state_dir="$1"

if [ -f "$state_dir/pid" ]; then
    pid=$(cat "$state_dir/pid")
    kill "$pid" 2> /dev/null || true

    for _ in $(seq 50); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
fi

rm -f "$state_dir/display" "$state_dir/pid"
