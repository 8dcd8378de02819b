#!/usr/bin/env bash
# Window tests of the effects popup on the fixture's Xvfb: opened in a real call-out box from
# the gallery's "Popups" page, a key reaches the forward callback and Escape closes the box
# without being forwarded.
#   effects-popup-test.sh track-effects|drum-effects STATE_DIR GALLERY SNAPSHOT_DIR
set -euo pipefail

popup="$1"
state_dir="$2"
gallery="$3"
snapshot_dir="$4"

DISPLAY=$(cat "$state_dir/display")
export DISPLAY
mkdir -p "$snapshot_dir"
work=$(mktemp -d)
gallery_pid=""

cleanup() {
    if [ -n "$gallery_pid" ]; then
        kill "$gallery_pid" 2> /dev/null || true
        wait "$gallery_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- gallery output" >&2
    cat "$work/out" >&2 || true
    exit 1
}

# Waits up to 30 s for a line matching $1 in the gallery's output.
wait_for_line() {
    for _ in $(seq 300); do
        if grep -q "$1" "$work/out" 2> /dev/null; then
            return 0
        fi
        if ! kill -0 "$gallery_pid" 2> /dev/null; then
            fail "the gallery ended before printing '$1'"
        fi
        sleep 0.1
    done
    fail "no '$1' within 30 s"
}

"$gallery" --page "Popups" --open "$popup" > "$work/out" 2>&1 &
gallery_pid=$!
wait_for_line "^gallery: opened $popup"
# Let the box settle and pass the framework's guard against dismissing it at once.
sleep 1
import -window root "$snapshot_dir/gallery-$popup.png"

xdotool key a
wait_for_line "^gallery: effects: key .* forwarded"

xdotool key Escape
wait_for_line "^gallery: effects box closed"
! grep -qi "^gallery: effects: key escape" "$work/out" || fail "Escape was forwarded"
! grep -q "^gallery: effects: drive" "$work/out" || fail "the popup reported a change"

echo "effects popup $popup: passed"
