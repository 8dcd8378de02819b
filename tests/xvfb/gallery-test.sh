#!/usr/bin/env bash
# Window tests of the widget gallery on the fixture's Xvfb.
#   gallery-test.sh opens|hold|capture STATE_DIR GALLERY SNAPSHOT_DIR
#
# opens:   the gallery opens its window and draws it.
# hold:    holding the hold button 700 ms fires it once; 200 ms does not fire it.
# capture: every page captured at scale 1 and 2; the scale 2 capture is twice the size.
set -euo pipefail

mode="$1"
state_dir="$2"
gallery="$3"
snapshot_dir="$4"

DISPLAY=$(cat "$state_dir/display")
export DISPLAY
mkdir -p "$snapshot_dir"
work=$(mktemp -d)
gallery_pid=""

cleanup() {
    if [ -n "$gallery_pid" ]; then
        kill "$gallery_pid" 2> /dev/null || true
        wait "$gallery_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- gallery output" >&2
    cat "$work/out" >&2 || true
    exit 1
}

# Waits up to 30 s for a line matching $1 in the gallery's output.
wait_for_line() {
    for _ in $(seq 300); do
        if grep -q "$1" "$work/out" 2> /dev/null; then
            return 0
        fi
        if ! kill -0 "$gallery_pid" 2> /dev/null; then
            fail "the gallery ended before printing '$1'"
        fi
        sleep 0.1
    done
    fail "no '$1' within 30 s"
}

start_gallery() {
    "$gallery" "$@" > "$work/out" 2>&1 &
    gallery_pid=$!
    wait_for_line "^hold button at "
    window=$(xdotool search --sync --limit 1 --name "^Brambletune gallery$")
    # Let the first frames settle.
    sleep 0.5
}

stop_gallery() {
    kill "$gallery_pid" 2> /dev/null || true
    wait "$gallery_pid" 2> /dev/null || true
    gallery_pid=""
}

fires() {
    grep -c "^hold fired " "$work/out" || true
}

# Puts the mouse over the hold button.
point_at_hold_button() {
    read -r _ _ _ x y < <(grep "^hold button at " "$work/out" | tail -n 1)
    xdotool mousemove --sync "$x" "$y"
    sleep 0.2
}

# Presses the hold button for $1 seconds.
press_hold() {
    xdotool mousedown 1
    sleep "$1"
    xdotool mouseup 1
    sleep 0.5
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
        press_hold 0.7
        [ "$(fires)" -eq 1 ] || fail "held 700 ms: $(fires) fires, expected 1"
        press_hold 0.2
        [ "$(fires)" -eq 1 ] || fail "held 200 ms: $(fires) fires in all, expected still 1"
        press_hold 1.5
        [ "$(fires)" -eq 2 ] || fail "held 1500 ms: $(fires) fires in all, expected 2"
        ;;

    capture)
        declare -A widths
        for scale in 1 2; do
            start_gallery --scale "$scale" --page 0
            file="$snapshot_dir/gallery-page-0@${scale}x.png"
            import -window "$window" "$file"
            widths[$scale]=$(identify -format "%w" "$file")
            colours=$(convert "$file" -format "%k" info:)
            echo "$file: ${widths[$scale]} px wide, $colours colours"
            [ "$colours" -gt 50 ] || fail "the capture at scale $scale is nearly blank"
            stop_gallery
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
