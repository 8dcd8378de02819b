#!/usr/bin/env bash
# Window tests of the effects popup (run through on-xvfb.sh): opened in a real call-out box from
# the gallery's "Popups" page, a key reaches the forward callback and Escape closes the box
# without being forwarded.
#   effects-popup-test.sh track-effects|drum-effects GALLERY SNAPSHOT_DIR
set -euo pipefail

popup="$1"
gallery="$2"
snapshot_dir="$3"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

start_gallery_with --page "Popups" --open "$popup"
wait_for_line "^gallery: opened $popup"
wait_for_box
import -window root "$snapshot_dir/gallery-$popup.png"

xdotool key a
wait_for_line "^gallery: effects: key .* forwarded"

close_box_with_escape "^gallery: effects box closed"
! grep -qi "^gallery: effects: key escape" "$work/out" || fail "Escape was forwarded"
! grep -q "^gallery: effects: drive" "$work/out" || fail "the popup reported a change"

echo "effects popup $popup: passed"
