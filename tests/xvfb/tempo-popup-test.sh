#!/usr/bin/env bash
# Window tests of the tempo popup on the fixture's Xvfb, opened in a real call-out box from the
# gallery's popups page.
#   tempo-popup-test.sh click|escape STATE_DIR GALLERY SNAPSHOT_DIR
#
# click:  a click on "Click" in the popup opened with damaged settings reports the whole record,
#         with the values passed in kept.
# escape: Escape closes the popup opened with loops recorded, reporting nothing.
set -euo pipefail

mode="$1"
state_dir="$2"
gallery="$3"
snapshot_dir="$4"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

open_popup() {
    "$gallery" --page "Popups" --open "$1" > "$work/out" 2>&1 &
    gallery_pid=$!
    wait_for_line "^gallery: opened $1"
    # Let the box settle and pass the framework's guard against dismissing it at once.
    sleep 1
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
        xdotool key Escape
        wait_for_line "^gallery: box closed"
        ;;

    escape)
        open_popup tempo-loops
        xdotool key Escape
        wait_for_line "^gallery: box closed"
        ! grep -q "^gallery: tempo: " "$work/out" || fail "Escape reported a record"
        ;;

    *)
        echo "unknown mode $mode" >&2
        exit 2
        ;;
esac

echo "tempo popup $mode: passed"
