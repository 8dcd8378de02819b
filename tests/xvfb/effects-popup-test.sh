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

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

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
