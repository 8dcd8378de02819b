#!/usr/bin/env bash
# End-to-end run of the desktop program's tracks on an Xvfb of their own (run through on-xvfb.sh)
# with a private JACK dummy server: a click on the add-track tile adds track 3, and two clicks on
# its ring record a loop.
#   desktop-tracks-test.sh SCENARIO PROGRAM SEND_WM_DELETE
# Scenarios: add-and-record.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

# The window is 980 x 760: a 12 px margin, four cells of 233 px a row, 8 px apart, rows 400 px
# high with each tile 3 px inside. The add-track tile takes the cell after the last track.
cell_x() { echo $((12 + $1 * (233 + 8))); }
tile_top=15
tile_centre_x() { echo $(($(cell_x "$1") + 116)); }
ring_centre_y=$((tile_top + 165))
add_tile_centre_y=$((tile_top + 197))

case "$scenario" in
    add-and-record)
        start_main

        xdotool mousemove --window "$window" "$(tile_centre_x 2)" "$add_tile_centre_y" click 1
        wait_for_line main "Added loop track 3" 5

        xdotool mousemove --window "$window" "$(tile_centre_x 2)" "$ring_centre_y" click 1
        wait_for_line main "Loop 3: recording started" 5
        # A loop of about a second.
        sleep 1
        xdotool mousemove --window "$window" "$(tile_centre_x 2)" "$ring_centre_y" click 1
        wait_for_line main "Loop 3: playback started: " 5
        grep -qF "Loop 1: recording started" "$work/out-main" && fail "the click reached track 1"

        close_window "$window"
        answer_dont_save
        expect_clean_exit main "$pid"
        in_order main "Added loop track 3" "Loop 3: recording started" "Loop 3: playback started: " "${close_lines[@]}"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
