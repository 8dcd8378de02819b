#!/usr/bin/env bash
# Window tests of the bars and grid layout popups on the fixture's Xvfb: each opened in a real
# call-out box from the gallery.
#   popups-test.sh edit-tracks|escape STATE_DIR GALLERY SNAPSHOT_DIR
#
# edit-tracks: "Edit tracks" in the layout popup closes the box, then the callback runs.
# escape:      Escape closes the bars popup, reporting nothing.
set -euo pipefail

mode="$1"
state_dir="$2"
gallery="$3"
snapshot_dir="$4"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

open_popup() {
    "$gallery" --page "Bars and grid layout" --open "$1" > "$work/out" 2>&1 &
    gallery_pid=$!
    wait_for_line "^gallery: opened $1"
    # Let the box settle and pass the framework's guard against dismissing it at once.
    sleep 1
    import -window root "$snapshot_dir/gallery-$1-popup.png"
}

case "$mode" in
    edit-tracks)
        open_popup layout
        read -r _ _ _ _ _ x y < <(grep "^gallery: edit tracks button at " "$work/out" | tail -n 1)
        xdotool mousemove "$x" "$y" click 1
        wait_for_line "^gallery: layout: edit tracks"
        grep -q "^gallery: layout: edit tracks, box gone" "$work/out" || fail "the callback ran under an open box"
        wait_for_line "^gallery: box closed"
        ;;

    escape)
        open_popup bars
        xdotool key Escape
        wait_for_line "^gallery: box closed"
        ! grep -q "^gallery: bars: apply" "$work/out" || fail "Escape applied the bars"
        ;;

    *)
        echo "unknown mode $mode" >&2
        exit 2
        ;;
esac

echo "popups $mode: passed"
