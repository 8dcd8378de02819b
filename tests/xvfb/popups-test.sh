#!/usr/bin/env bash
# Window tests of the bars and grid layout popups (run through on-xvfb.sh): each opened in a real
# call-out box from the gallery.
#   popups-test.sh edit-tracks|escape GALLERY SNAPSHOT_DIR
#
# edit-tracks: "Edit tracks" in the layout popup closes the box, then the callback runs.
# escape:      Escape closes the bars popup, reporting nothing.
set -euo pipefail

mode="$1"
gallery="$2"
snapshot_dir="$3"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

open_popup() {
    start_gallery_with --page "Bars and grid layout" --open "$1"
    wait_for_line "^gallery: opened $1"
    wait_for_box
    import -window root "$snapshot_dir/gallery-$1-popup.png"
}

case "$mode" in
    edit-tracks)
        open_popup layout
        read -r _ _ _ _ _ x y < <(grep "^gallery: edit tracks button at " "$work/out" | tail -n 1)
        xdotool mousemove "$x" "$y" click 1
        wait_for_line "^gallery: layout: edit tracks"
        grep -q "^gallery: layout: edit tracks, box gone" "$work/out" || fail "the callback ran under an open box"
        wait_for_box_closed "^gallery: box closed"
        ;;

    escape)
        open_popup bars
        close_box_with_escape "^gallery: box closed"
        ! grep -q "^gallery: bars: apply" "$work/out" || fail "Escape applied the bars"
        ;;

    *)
        echo "unknown mode $mode" >&2
        exit 2
        ;;
esac

echo "popups $mode: passed"
