#!/usr/bin/env bash
# End-to-end run of the desktop program's animated background on an Xvfb of their own (run through
# on-xvfb.sh) with a private JACK dummy server: after the hand-over the window's bare margin shows
# the moving plasma, not a flat fill.
#   desktop-background-test.sh SCENARIO PROGRAM SEND_WM_DELETE SNAPSHOT_DIR
# Scenarios: animated.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
snapshots="$4"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

mkdir -p "$snapshots"

# The left margin beside the tracks grid, where only the main component lies.
margin="8x300+2+300"

# fx_of FILE EXPRESSION: an ImageMagick fx value of the margin of FILE.
fx_of() {
    convert "$1" -crop "$margin" +repage -format "%[fx:$2]" info:
}

case "$scenario" in
    animated)
        start_jack
        start_program main "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_handover main "$window"

        first="$work/desktop-background-first.png"
        second="$work/desktop-background-second.png"
        import -window "$window" "$first"

        # The plasma and its vignette vary across the margin; a flat fill does not.
        spread=$(fx_of "$first" "standard_deviation*255")
        awk -v s="$spread" 'BEGIN { exit !(s > 0.5) }' || fail "the margin is flat (spread $spread/255)"

        # Dark blue: blue above red, and nowhere near white.
        read -r red blue <<< "$(fx_of "$first" "mean.r*255") $(fx_of "$first" "mean.b*255")"
        awk -v r="$red" -v b="$blue" 'BEGIN { exit !(b > r && b < 160) }' || fail "the margin is not the dark blue plasma (red $red, blue $blue)"

        # Soon after, the picture has moved (within 2 s on an idle machine).
        moved=0
        has_moved() {
            import -window "$window" "$second" || return 1
            moved=$(convert "$first" "$second" -crop "$margin" +repage -compose difference -composite -format "%[fx:maxima*255]" info: | awk '{ print $1 }')
            awk -v m="$moved" 'BEGIN { exit !(m >= 1) }'
        }
        wait_until 2 has_moved || fail "the background did not move in $(scaled 2) s (largest change $moved/255)"
        cp "$first" "$second" "$snapshots/"

        close_window "$window"
        answer_dont_save
        expect_clean_exit main "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
