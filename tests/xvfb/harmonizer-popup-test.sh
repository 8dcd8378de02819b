#!/usr/bin/env bash
# Window test of the harmonizer popup on the fixture's Xvfb, opened in a real call-out box from
# the gallery: a click on the switch reports the record, Escape closes the box.
#   harmonizer-popup-test.sh STATE_DIR GALLERY SNAPSHOT_DIR
set -euo pipefail

state_dir="$1"
gallery="$2"
snapshot_dir="$3"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

"$gallery" --page "Popups" --open harmonizer > "$work/out" 2>&1 &
gallery_pid=$!
wait_for_line "^gallery: opened harmonizer"
# Let the box settle and pass the framework's guard against dismissing it at once.
sleep 1
import -window root "$snapshot_dir/gallery-harmonizer-popup.png"

read -r _ _ _ _ x y < <(grep "^gallery: harmonizer toggle at " "$work/out" | tail -n 1)
xdotool mousemove "$x" "$y" click 1
wait_for_line "^gallery: harmonizer: on, voice 1, keyboard \"\""
[ "$(grep -c "^gallery: harmonizer: " "$work/out")" -eq 1 ] || fail "one click reported more than one record"

xdotool key Escape
wait_for_line "^gallery: box closed"
[ "$(grep -c "^gallery: harmonizer: " "$work/out")" -eq 1 ] || fail "Escape reported a record"

echo "harmonizer popup: passed"
