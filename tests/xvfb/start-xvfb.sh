#!/usr/bin/env bash
# CTest fixture set-up: starts Xvfb -noreset on a free display, interns the window-manager
# atoms and writes the display and the server's process id into STATE_DIR.
#   start-xvfb.sh STATE_DIR INTERN_ATOMS_TOOL
set -euo pipefail

state_dir="$1"
intern_tool="$2"

if ! command -v Xvfb > /dev/null; then
    echo "Xvfb is not installed (scripts/install-deps)" >&2
    exit 1
fi

mkdir -p "$state_dir"
rm -f "$state_dir/display" "$state_dir/pid"

for number in $(seq 90 140); do
    if [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; then
        continue
    fi

    # Its own session, and no pipe to CTest, so that the server outlives this script.
    setsid Xvfb ":${number}" -noreset -nolisten tcp -screen 0 2560x1600x24 \
        > "$state_dir/xvfb.log" 2>&1 < /dev/null &
    pid=$!

    for _ in $(seq 100); do
        if [ -S "/tmp/.X11-unix/X${number}" ] && DISPLAY=":${number}" "$intern_tool" 2> /dev/null; then
            echo ":${number}" > "$state_dir/display"
            echo "$pid" > "$state_dir/pid"
            echo "Xvfb on :${number} (process $pid)"
            exit 0
        fi

        if ! kill -0 "$pid" 2> /dev/null; then
            break # another server took the display first
        fi

        sleep 0.1
    done

    kill "$pid" 2> /dev/null || true
done

echo "No free display for Xvfb" >&2
cat "$state_dir/xvfb.log" >&2 || true
exit 1
