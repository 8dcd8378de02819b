#!/usr/bin/env bash
# The pad panel end to end on an Xvfb of their own (run through on-xvfb.sh).
#   desktop-pads-test.sh SCENARIO PROGRAM SEND_WM_DELETE SNAPSHOT_DIR
# Scenarios: pads-button (the transport's panel button shows the pad panel and the choice is
# stored), drum-key (a key bound to the drum machine's start, pressed on a fresh project, gives
# the project the style's tempo).
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
snapshots="$4"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

mkdir -p "$snapshots"

# The panel button in the wide layout's transport bar (window coordinates), and the part of the
# window above the bar that the pad panel takes at the bottom.
pads_x=307 pads_y=720
panel_area="956x200+12+470"
settings_file="$home/Brambletune/Brambletune.settings"

capture() {
    import -window "$window" "$work/$1.png" || fail "could not capture the window"
    cp "$work/$1.png" "$snapshots/"
    echo "$work/$1.png"
}

# Pixels of the panel area that lean to the pad panel's warm accent (its outline and wash).
warm_pixels() {
    convert "$1" -crop "$panel_area" +repage -fx "(r-b)>0.12 ? 1 : 0" -format "%[fx:mean*w*h]" info:
}

# close_and_exit: closes the window and expects a clean exit. The unsaved-changes question comes
# only while the program starts without a scratch project of its own; it is answered when it does.
close_and_exit() {
    close_window "$window"
    wait_until 5 asked_or_all_ended || true
    if unsaved_prompt > /dev/null; then
        answer_dont_save
    fi
    expect_clean_exit main "$pid"
}

case "$scenario" in
    pads-button)
        start_main
        warm=$(warm_pixels "$(capture desktop-pads-hidden)")
        [ "${warm%%.*}" -lt 50 ] || fail "the hidden pad panel's area holds $warm warm pixels"

        xdotool mousemove --window "$window" "$pads_x" "$pads_y" click 1
        panel_shown() { warm=$(warm_pixels "$(capture desktop-pads-shown)") && [ "${warm%%.*}" -gt 500 ]; }
        wait_until 3 panel_shown || true
        [ "${warm%%.*}" -gt 500 ] || fail "the pad panel's area holds only $warm warm pixels"

        close_and_exit
        grep -qF '<VALUE name="padGridVisible" val="1"/>' "$settings_file" \
            || fail "padGridVisible is not stored as true: $(grep -F padGridVisible "$settings_file" || echo absent)"
        ;;

    drum-key)
        # G starts and stops the drum machine; the first style, Pop, runs at 116 BPM.
        sed -i 's|</PROPERTIES>|  <VALUE name="keyboardMappings" val="{\&quot;drum.startStop\&quot;: {\&quot;keyCode\&quot;: 71, \&quot;modifiers\&quot;: 0}}"/>\n</PROPERTIES>|' \
            "$settings_file"
        start_main

        xdotool key g
        wait_for_line main "Tempo: 116 BPM, from the drum machine style" 5

        close_and_exit
        in_order main "Audio initialised; replacing splash with main component" "Tempo: 116 BPM, from the drum machine style" \
            "${close_lines[@]}"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
