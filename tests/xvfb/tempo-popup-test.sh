#!/usr/bin/env bash
# Window tests of the tempo popup (run through on-xvfb.sh), opened in a real call-out box from the
# gallery's popups page.
#   tempo-popup-test.sh click|escape GALLERY SNAPSHOT_DIR
#
# click:  a click on "Click" in the popup opened with damaged settings reports the whole record,
#         with the values passed in kept.
# escape: Escape closes the popup opened with loops recorded, reporting nothing.
set -euo pipefail

mode="$1"
gallery="$2"
snapshot_dir="$3"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

open_popup() {
    start_gallery_with --page "Popups" --open "$1"
    wait_for_line "^gallery: opened $1"
    wait_for_box
    import -window root "$snapshot_dir/gallery-$1-popup.png"
}

case "$mode" in
    click)
        open_popup tempo-damaged
        read -r _ _ _ _ x y < <(grep "^gallery: click toggle at " "$work/out" | tail -n 1)
        xdotool mousemove "$x" "$y" click 1
        wait_for_line "^gallery: tempo: "
        grep -q "^gallery: tempo: on 300 BPM, 0 beats/bar, loop bars 4, click off, count-in off, volume 0.50, pair 1000000$" \
            "$work/out" || fail "the record reported is not the one passed in with the click off"
        close_box_with_escape "^gallery: box closed"
        ;;

    escape)
        open_popup tempo-loops
        close_box_with_escape "^gallery: box closed"
        ! grep -q "^gallery: tempo: " "$work/out" || fail "Escape reported a record"
        ;;

    *)
        echo "unknown mode $mode" >&2
        exit 2
        ;;
esac

echo "tempo popup $mode: passed"
