#!/usr/bin/env bash
# Window test of the harmonizer popup (run through on-xvfb.sh), opened in a real call-out box from
# the gallery: a click on the switch reports the record, Escape closes the box.
#   harmonizer-popup-test.sh GALLERY SNAPSHOT_DIR
set -euo pipefail

gallery="$1"
snapshot_dir="$2"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

start_gallery_with --page "Popups" --open harmonizer
wait_for_line "^gallery: opened harmonizer"
wait_for_box
import -window root "$snapshot_dir/gallery-harmonizer-popup.png"

read -r _ _ _ _ x y < <(grep "^gallery: harmonizer toggle at " "$work/out" | tail -n 1)
xdotool mousemove "$x" "$y" click 1
wait_for_line "^gallery: harmonizer: on, voice 1, keyboard \"\""
[ "$(grep -c "^gallery: harmonizer: " "$work/out")" -eq 1 ] || fail "one click reported more than one record"

close_box_with_escape "^gallery: box closed"
[ "$(grep -c "^gallery: harmonizer: " "$work/out")" -eq 1 ] || fail "Escape reported a record"

echo "harmonizer popup: passed"
