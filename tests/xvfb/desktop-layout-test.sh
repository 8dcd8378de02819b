#!/usr/bin/env bash
# End-to-end runs of the main window's layout modes on an Xvfb of their own (run through on-
# xvfb.sh).
#   desktop-layout-test.sh SCENARIO PROGRAM SEND_WM_DELETE SNAPSHOT_DIR
# Scenarios: fullscreen (F11 and Escape, the window keeping its size), compact (779 px wide
# gives the icon-only logo), warning (without a JACK server the orange band names the problem,
# and a click on it opens the settings), minimum (under openbox the window announces the
# minimum its layout needs and stops there when made smaller).
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
snapshot_dir="$4"
mkdir -p "$snapshot_dir"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

# The colour of one pixel of a capture as six hex digits.
pixel() {
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format "%[hex:p{0,0}]" info: | cut -c1-6
}

# near RRGGBB RRGGBB TOLERANCE: every channel within the tolerance.
near() {
    local a="$1" b="$2" i
    for i in 0 2 4; do
        local d=$((16#${a:$i:2} - 16#${b:$i:2}))
        [ "${d#-}" -le "$3" ] || return 1
    done
}

# Distinct colours in the part of the header where the full logo shows the program's name.
logo_name_colours() {
    convert "$1" -crop "200x32+70+14" +repage -format "%k" info:
}

capture() {
    import -window "$1" "$work/$2.png"
    cp "$work/$2.png" "$snapshot_dir/"
    echo "$work/$2.png"
}

# settled WINDOW NAME CHECK: captures until CHECK FILE passes (a window that has just grown can
# be captured before it repaints), up to 10 s; the last capture's path is in $file.
capture_passes() { file=$(capture "$1" "$2") && "$3" "$file"; }
settled() {
    wait_until 10 capture_passes "$@"
}

# The band under the header: orange at its middle row across the window, not above or below.
band_shown() {
    local at colour
    for at in 30 200 760 950; do
        colour=$(pixel "$1" "$at" 81)
        near "$colour" 8e6324 12 || { echo "the band at ($at, 81) is #$colour"; return 1; }
    done
    for at in 60 99; do
        colour=$(pixel "$1" 200 "$at")
        near "$colour" 8e6324 40 && { echo "the band reaches y $at (#$colour)"; return 1; }
    done
    return 0
}

# The brightest grey (0-255) there: the name's letters are light, the animated background behind
# them stays dark.
logo_name_brightest() {
    convert "$1" -crop "200x32+70+14" +repage -colorspace Gray -format "%[fx:int(maxima*255)]" info:
}

logo_name_shown() {
    [ "$(logo_name_colours "$1")" -gt 8 ] && [ "$(logo_name_brightest "$1")" -gt 200 ]
}

logo_name_gone() {
    [ "$(logo_name_brightest "$1")" -lt 150 ]
}

case "$scenario" in
    fullscreen)
        start_jack
        start_program main "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_handover main "$window"
        read -r x y w h <<< "$(geometry "$window")"
        [ "$w $h" = "980 760" ] || fail "the window is ${w}x${h}"

        activate "$window"
        xdotool key F11
        wait_for_line main "Fullscreen on" 5
        # A moment for the window to change, which it must not (nothing to watch for).
        sleep 0.3
        [ "$(geometry "$window")" = "$x $y $w $h" ] || fail "fullscreen changed the window: $(geometry "$window")"
        capture "$window" desktop-fullscreen > /dev/null

        xdotool key Escape
        wait_for_line main "Fullscreen off" 5
        [ "$(geometry "$window")" = "$x $y $w $h" ] || fail "leaving fullscreen changed the window: $(geometry "$window")"

        close_window "$window"
        expect_clean_exit main "$pid"
        in_order main "Fullscreen on" "Fullscreen off" "${close_lines[@]}"
        ;;

    compact)
        start_jack
        start_program main "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_handover main "$window"
        settled "$window" desktop-wide logo_name_shown || fail "the wide header shows no logo name ($(logo_name_colours "$file") colours)"

        xdotool windowsize "$window" 779 760
        wait_for_size "$window" 779 760
        settled "$window" desktop-compact logo_name_gone || fail "the compact header still shows the logo name ($(logo_name_colours "$file") colours)"

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    warning)
        start_program main "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_line main "Audio initialised; replacing splash with main component" 60
        wait_for_line main "Audio config warning: no audio device is running"
        # A window that grows at the hand-over from the splash can keep the part beyond the
        # splash unpainted until something repaints it; a click into its margin does.
        activate "$window"
        # The band runs from y 64, 34 tall, across the window less its margins of 12.
        settled "$window" desktop-warning band_shown || fail "$(band_shown "$file")"
        # Its text is white: the middle of the band holds light pixels.
        light=$(convert "$file" -crop "600x20+190+71" +repage -threshold 90% -format "%[fx:mean*w*h]" info:)
        [ "${light%.*}" -gt 50 ] || fail "no text on the band ($light light pixels)"

        # A click on the band opens the settings, centred on the window as every window is.
        xdotool mousemove --window "$window" 490 81 click 1
        settings=$(wait_for_window "Settings")
        read -r sx sy sw sh <<< "$(geometry "$settings")"
        read -r mx my mw mh <<< "$(geometry "$window")"
        dx=$((sx + sw / 2 - mx - mw / 2)) dy=$((sy + sh / 2 - my - mh / 2))
        [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ] || fail "the settings at $sx,$sy ${sw}x$sh are not centred on the window"
        capture "$settings" desktop-warning-settings > /dev/null
        xdotool key Escape
        wait_for_no_window "Settings"

        close_window "$window"
        expect_clean_exit main "$pid"
        in_order main "Audio init failed: " "Audio config warning: no audio device is running" "${close_lines[@]}"
        ;;

    minimum)
        # Under a window manager the window is told the smallest size its layout needs, and
        # dragged smaller it stops there with nothing cut.
        command -v openbox > /dev/null || fail "openbox is not installed (scripts/install-deps installs it)"
        setpriv --pdeathsig KILL openbox --sm-disable > "$work/openbox.log" 2>&1 < /dev/null &
        wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"; }
        wait_until 10 wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"
        start_main

        # The hints may be set after the window is mapped.
        hints=""
        announced() { hints=$(xprop -id "$window" WM_NORMAL_HINTS 2> /dev/null) && grep -q "minimum size" <<< "$hints"; }
        wait_until 10 announced || true
        read -r min_w min_h <<< "$(sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p' <<< "$hints")"
        [ -n "$min_w" ] || fail "no minimum size announced: $hints"
        [ "$min_w" -ge 400 ] && [ "$min_h" -ge 460 ] || fail "announced minimum ${min_w}x$min_h, below the layout's 400x460"

        xdotool windowsize "$window" 100 100
        at_minimum() { read -r w h <<< "$(window_size "$window")" && [ "$w" -lt 980 ] && [ "$w" -ge 400 ] && [ "$h" -ge 460 ]; }
        wait_until 5 at_minimum || fail "dragged small the window is $(window_size "$window"), below 400x460"
        wait_for_size "$window" "$min_w" "$min_h"
        capture "$window" desktop-minimum > /dev/null

        close_window "$window"
        answer_dont_save
        expect_clean_exit main "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac
