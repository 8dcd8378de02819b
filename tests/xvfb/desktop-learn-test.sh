#!/usr/bin/env bash
# Learn mode end to end on an Xvfb of their own (run through on-xvfb.sh): after a loop is recorded,
# learn mode is switched on from the cog menu with the keyboard, Stop All is tapped and key P bound
# to it, the banner's colour checked from captures at each step, then the banner tapped and P
# pressed again. Scenario harmony-keys: with the harmony keyboard showing, a dead key binds as
# it is pressed, then K, one of the keyboard's piano letters, binds.
#   desktop-learn-test.sh SCENARIO PROGRAM SEND_WM_DELETE SNAPSHOT_DIR
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
snapshots="$4"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

mkdir -p "$snapshots"

# Where the wide layout of the 980 x 760 window puts the controls (window coordinates).
banner_x=490 banner_y=81 band_x=16
stop_all_x=71 stop_all_y=720

# band_colour NAME: captures the window as desktop-learn-NAME.png and prints the banner's colour
# at its left end, where no text lies, as ARGB hex.
band_colour() {
    local file="$work/desktop-learn-$1.png"
    import -window "$window" "$file" || fail "could not capture the window"
    cp "$file" "$snapshots/"
    convert "$file" -format "%[hex:p{$band_x,$banner_y}]" info: | cut -c1-6 | sed 's/^/ff/' | tr 'A-F' 'a-f'
}

# expect_band NAME COLOUR: the banner shows COLOUR within 3 s.
band_shows() { seen=$(band_colour "$1") && [ "$seen" = "$2" ]; }
expect_band() {
    local seen=""
    wait_until 3 band_shows "$1" "$2" || fail "the banner is $seen, not $2, at $1 after $(scaled 3) s"
}

armed_twice() { [ "$(grep -cF "Learn: armed global.stopAll" "$work/out-main")" -ge 2 ]; }

click_at() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
}

case "$scenario" in
    learn)
        start_main

        xdotool key 1
        wait_for_line main "Loop 1: recording started" 5
        # A loop of about a second.
        sleep 1
        xdotool key 1
        wait_for_line main "Loop 1: playback started: " 5

        # The cog menu, driven from the keyboard: the first item, then learn mode.
        open_cog_menu
        xdotool key Down Down Return
        wait_for_line main "Learn: tap a control to arm it, then press a key or send a MIDI message" 5
        expect_band idle ff386ac1

        click_at "$stop_all_x" "$stop_all_y"
        wait_for_line main "Learn: armed global.stopAll, press a key or send a MIDI message" 5
        expect_band armed ff8e6324

        xdotool key p
        wait_for_line main "Key bound: global.stopAll -> P" 5
        expect_band bound ff257b4d
        mappings=$(grep -F 'name="keyboardMappings"' "$home/Brambletune/Brambletune.settings" | sed 's/&quot;/"/g' || true)
        grep -qE '"global\.stopAll": *\{"keyCode": *80 *[,}]' <<< "$mappings" \
            || fail "P is not stored for global.stopAll: $mappings"
        grep -qF "Loop 1: playback stopped" "$work/out-main" && fail "the bound key fired its action"

        click_at "$banner_x" "$banner_y"
        wait_for_line main "Learn off" 5

        xdotool key p
        wait_for_line main "Loop 1: playback stopped" 5
        in_order main "Loop 1: playback started: " "Learn: tap a control" "Learn: armed global.stopAll" \
            "Key bound: global.stopAll -> P" "Learn off" "Loop 1: playback stopped"

        close_window "$window"
        answer_dont_save
        expect_clean_exit main "$pid"
        ;;

    harmony-keys)
        # The pad panel shows the harmony keyboard from the start.
        sed -i 's|</PROPERTIES>|  <VALUE name="padGridVisible" val="1"/>\n  <VALUE name="padPanelMode" val="1"/>\n</PROPERTIES>|' \
            "$home/Brambletune/Brambletune.settings"
        # A layout with dead keys: xdotool then presses a key of the keymap. For a keysym outside
        # it, xdotool maps a spare key and maps it back after the press, and a program that reads
        # the mapping late (under load) sees no symbol.
        setxkbmap -layout us -variant intl || fail "setxkbmap could not set a layout with dead keys"
        start_main

        open_cog_menu
        xdotool key Down Down Return
        wait_for_line main "Learn: tap a control to arm it, then press a key or send a MIDI message" 5

        click_at "$stop_all_x" "$stop_all_y"
        wait_for_line main "Learn: armed global.stopAll, press a key or send a MIDI message" 5

        # A dead key: with an input method it waits for the next character and the banner says it
        # cannot be bound; without one (as here) it types its own accent and binds as pressed.
        xdotool key dead_acute
        wait_for_line main "Key bound: global.stopAll -> " 5
        expect_band dead ff257b4d

        click_at "$stop_all_x" "$stop_all_y"
        wait_until 5 armed_twice || fail "global.stopAll was not armed again"
        xdotool key k
        wait_for_line main "Key bound: global.stopAll -> K" 5
        expect_band bound ff257b4d
        mappings=$(grep -F 'name="keyboardMappings"' "$home/Brambletune/Brambletune.settings" | sed 's/&quot;/"/g' || true)
        grep -qE '"global\.stopAll": *\{"keyCode": *75 *[,}]' <<< "$mappings" \
            || fail "K is not stored for global.stopAll: $mappings"

        close_window "$window"
        answer_dont_save
        expect_clean_exit main "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
