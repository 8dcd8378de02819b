#!/usr/bin/env bash
# Window tests of the widget gallery (run through on-xvfb.sh).
#   gallery-test.sh opens|hold|capture GALLERY SNAPSHOT_DIR
#
# opens:   the gallery opens its window and draws it.
# hold:    holding the hold button 700 ms fires it once; 200 ms does not fire it.
# capture: every page captured at scale 1 and 2 (the scale 2 capture twice the size), and the
#          screen with the popup menu, an alert and the call-out box open.
set -euo pipefail

mode="$1"
gallery="$2"
snapshot_dir="$3"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

start_gallery() {
    start_gallery_with "$@"
    wait_for_line "^hold button at "
    window=$(gallery_window)
    # The first frames drawn.
    wait_for_painted "$window" 50 "$work/first-frame.png"
}

fires() {
    grep -c "^hold fired " "$work/out" || true
}

# Puts the mouse over the hold button.
point_at_hold_button() {
    read -r _ _ _ x y < <(grep "^hold button at " "$work/out" | tail -n 1)
    xdotool mousemove --sync "$x" "$y"
}

releases() {
    grep -c "^hold button released after " "$work/out" || true
}

# Presses the hold button for $1 seconds and prints how long the gallery saw it held (ms).
press_hold() {
    local before
    before=$(releases)
    xdotool mousedown 1
    sleep "$1"
    xdotool mouseup 1

    # The message loop can sleep with the release not yet handled until the next X event, as
    # with a box's dismissal: each poll moves the pointer by a pixel (see box_closed).
    released() {
        xdotool mousemove_relative -- "$nudge" 0
        nudge=$((-nudge))
        [ "$(releases)" -gt "$before" ]
    }
    wait_until 10 released || fail "the gallery saw no release within $(scaled 10) s"
    grep "^hold button released after " "$work/out" | tail -n 1 | awk '{ print $5 }'
}

# Presses for $1 seconds and expects $2 more fires. A loaded machine can stretch a press past
# the hold time as the gallery sees it; such presses ($3: the bound in ms it must stay on the
# right side of) are tried again, up to five times.
expect_press() {
    local seconds=$1 more=$2 bound=$3
    for _ in 1 2 3 4 5; do
        local before held after
        before=$(fires)
        held=$(press_hold "$seconds")
        after=$(fires)
        echo "pressed ${seconds} s, the gallery saw ${held} ms, $(( after - before )) fires"
        [ -n "$held" ] || fail "the gallery saw no release"
        if { [ "$more" -eq 0 ] && [ "$held" -lt "$bound" ]; } || { [ "$more" -eq 1 ] && [ "$held" -ge "$bound" ]; }; then
            [ $(( after - before )) -eq "$more" ] || fail "held ${held} ms: $(( after - before )) fires, expected $more"
            return 0
        fi
    done
    fail "the machine is too busy: no press of ${seconds} s stayed on the right side of ${bound} ms"
}

case "$mode" in
    opens)
        start_gallery --scale 1
        grep -q "^gallery: window open" "$work/out" || fail "no window"
        geometry=$(xdotool getwindowgeometry "$window")
        echo "$geometry"
        ;;

    hold)
        start_gallery --scale 1
        point_at_hold_button
        # The hold time is 500 ms; the bounds leave room for the timer's 33 ms steps.
        expect_press 0.7 1 540
        expect_press 0.2 0 460
        expect_press 1.5 1 540
        ;;

    capture)
        declare -A widths
        for scale in 1 2; do
            start_gallery --scale "$scale" --page 0
            file="$work/gallery-page-0@${scale}x.png"
            import -window "$window" "$file"
            cp "$file" "$snapshot_dir/"
            widths[$scale]=$(identify -format "%w" "$file")
            colours=$(convert "$file" -format "%k" info:)
            echo "$file: ${widths[$scale]} px wide, $colours colours"
            [ "$colours" -gt 50 ] || fail "the capture at scale $scale is nearly blank"
            stop_gallery

            for popup in menu warning question callout; do
                start_gallery --scale "$scale" --open "$popup"
                wait_for_line "^gallery: opened $popup"
                wait_for_box
                file="$work/gallery-$popup@${scale}x.png"
                import -window root "$file"
                cp "$file" "$snapshot_dir/"
                echo "$file: $(convert "$file" -format "%k" info:) colours"
                stop_gallery
            done
        done
        [ "${widths[2]}" -ge $(( 2 * widths[1] - 4 )) ] && [ "${widths[2]}" -le $(( 2 * widths[1] + 4 )) ] \
            || fail "scale 2 is ${widths[2]} px wide, scale 1 ${widths[1]} px"
        ;;

    *)
        echo "unknown mode $mode" >&2
        exit 2
        ;;
esac

echo "gallery $mode: passed"
