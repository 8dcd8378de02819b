#!/usr/bin/env bash
# The main window's popups end to end on an Xvfb of their own (run through on-xvfb.sh): a click on
# the tempo button opens the tempo popup in a call-out window of its own, and Escape closes it.
#   desktop-popups-test.sh SCENARIO PROGRAM SEND_WM_DELETE SNAPSHOT_DIR
# Scenarios on the keys after a popup closes (keys go wherever the window system puts the focus,
# as a person's would, never to a chosen window):
#   tempo-keys   Tempo, Escape: Space plays.
#   edit-tracks  the layout icon, "Edit tracks", Escape: the edit mode ends.
#   settings     the cog menu's "Settings...", centred on the main window moved aside, Escape:
#                Space plays.
#   recovery     "Restore autosave?", centred on the main window, answered with Return: Ctrl+S saves.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
snapshots="$4"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

mkdir -p "$snapshots"

# Where the wide layout of the 980 x 760 window puts the tempo button (window coordinates).
tempo_x=425 tempo_y=720

# count_lines TEXT: how many lines of the program's output hold TEXT.
count_lines() {
    grep -cF -- "$1" "$work/out-main" || true
}

more_lines() { [ "$(count_lines "$1")" -gt "$2" ]; }

# wait_for_more TEXT BEFORE: up to 5 s for more than BEFORE lines holding TEXT.
wait_for_more() {
    wait_until 5 more_lines "$1" "$2" || fail "no new '$1' line within $(scaled 5) s"
}

# expect_centred WINDOW: its middle lies within a few pixels of the main window's.
expect_centred() {
    local px py pw ph mx my mw mh dx dy
    read -r px py pw ph <<< "$(geometry "$1")"
    read -r mx my mw mh <<< "$(geometry "$window")"
    dx=$((px + pw / 2 - mx - mw / 2)) dy=$((py + ph / 2 - my - mh / 2))
    [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ] \
        || fail "the window at $px,$py ${pw}x$ph is not centred on the main window at $mx,$my ${mw}x$mh"
}

# record_loop: two clicks on track 1's ring (see desktop-tracks-test.sh) record a loop.
record_loop() {
    xdotool mousemove --window "$window" 128 180 click 1
    wait_for_line main "Loop 1: recording started"
    sleep 0.6
    xdotool mousemove --window "$window" 128 180 click 1
    wait_for_line main "Loop 1: playback started: " 50
}

case "$scenario" in
    tempo-keys)
        start_main
        wait_for_popups 0
        record_loop
        xdotool key BackSpace
        sleep 0.5
        before=$(count_lines "Loop 1: playback started: ")
        xdotool mousemove --window "$window" "$tempo_x" "$tempo_y" click 1
        wait_for_popups 1
        sleep 0.5
        xdotool key Escape
        wait_for_popups 0
        xdotool key space
        wait_for_more "Loop 1: playback started: " "$before"

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    edit-tracks)
        start_main
        wait_for_popups 0
        read -r _ _ main_w _ <<< "$(geometry "$window")"
        # The layout icon is second from the right in the header.
        xdotool mousemove --window "$window" $((main_w - 84)) 34 click 1
        wait_for_popups 1
        popup=$(popup_windows)
        # Let the box pass the framework's guard against dismissing it at once.
        sleep 1
        read -r _ _ popup_w popup_h <<< "$(geometry "$popup")"
        # "Edit tracks" runs along the bottom of the box's content.
        xdotool mousemove --window "$popup" $((popup_w / 2)) $((popup_h - 50)) click 1
        wait_for_line main "Track edit mode on" 50
        wait_for_popups 0
        xdotool key Escape
        wait_for_line main "Track edit mode off" 50

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    settings)
        start_main
        wait_for_popups 0
        record_loop
        xdotool key BackSpace
        sleep 0.5
        before=$(count_lines "Loop 1: playback started: ")
        # Away from the middle of the screen, where a window centred on the screen would also be.
        xdotool windowmove "$window" 60 40
        sleep 0.5
        read -r _ _ main_w _ <<< "$(geometry "$window")"
        # The cog sits third from the right in the header; "Settings..." is its menu's last item.
        xdotool mousemove --window "$window" $((main_w - 134)) 34 click 1
        sleep 0.8
        xdotool key Up Return
        settings=$(wait_for_window "Settings")
        expect_centred "$settings"

        xdotool key Escape
        wait_for_no_window "Settings"
        xdotool key space
        wait_for_more "Loop 1: playback started: " "$before"

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    recovery)
        # A named project "Jam" whose autosaved copy is newer than its last save.
        start_main
        wait_for_popups 0
        record_loop
        xdotool key ctrl+s
        wait_for_line main "Saved 1 loop(s) to "
        scratch=$(sed -n 's/.*Saved 1 loop(s) to //p' "$work/out-main" | sed -n 1p)
        close_window "$window"
        expect_clean_exit main "$pid"

        jam="$home/.config/Brambletune/Loops/Jam"
        copy="$home/.config/Brambletune/recovery/snapshot"
        settings="$home/Brambletune/Brambletune.settings"
        mkdir -p "$(dirname "$copy")" "$(dirname "$jam")"
        cp -r "$scratch" "$jam"
        cp -r "$scratch" "$copy"
        touch -d "-1 hour" "$jam/project.xml"
        sed -i '/name="lastProjectFile"/d; /name="recovery/d' "$settings"
        sed -i "s|</PROPERTIES>|  <VALUE name=\"lastProjectFile\" val=\"$jam/project.xml\"/>\n  <VALUE name=\"recoveryTargetLoop\" val=\"$jam/project.xml\"/>\n  <VALUE name=\"recoveryWrittenAtMs\" val=\"$(date +%s)000\"/>\n</PROPERTIES>|" "$settings"

        mv "$work/out-main" "$work/out-first"
        start_program main "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_window 'Restore autosave\?' 30 > /dev/null
        wait_for_line main "Audio initialised; replacing splash with main component"
        # The question is placed again once the main window shows.
        sleep 1
        prompt=$(wait_for_window 'Restore autosave\?')

        expect_centred "$prompt"

        # The question holds the focus from its start; the key goes where the focus is.
        xdotool key Return
        wait_for_line main "Restored autosave; Save to write it back to the loop"
        before=$(count_lines "Saved 1 loop(s) to ")
        sleep 0.3
        xdotool key ctrl+s
        wait_for_more "Saved 1 loop(s) to " "$before"

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    tempo)
        start_main
        wait_for_popups 0

        xdotool mousemove --window "$window" "$tempo_x" "$tempo_y" click 1
        wait_for_popups 1
        popup=$(popup_windows)
        read -r popup_x popup_y popup_w popup_h <<< "$(geometry "$popup")"
        read -r main_x main_y _ _ <<< "$(geometry "$window")"
        import -window "$popup" "$snapshots/desktop-popups-tempo.png" || fail "could not capture the popup"

        # The box is the content's width and more, and its arrow ends at the button: the box
        # starts at the button's bottom edge or ends at its top edge, across the button's middle.
        button_x=$((main_x + tempo_x)) button_top=$((main_y + 698)) button_bottom=$((main_y + 742))
        [ "$popup_w" -ge 330 ] || fail "the popup is $popup_w px wide"
        [ "$popup_x" -le "$button_x" ] && [ $((popup_x + popup_w)) -ge "$button_x" ] \
            || fail "the popup ($popup_x, width $popup_w) is not across the button at x $button_x"
        below=$((popup_y - button_bottom)) above=$((button_top - popup_y - popup_h))
        [ "${below#-}" -le 20 ] || [ "${above#-}" -le 20 ] \
            || fail "the popup ($popup_y, height $popup_h) does not touch the button ($button_top..$button_bottom)"

        # Escape again while the box shows: the framework ignores a dismissal in a box's first
        # 200 ms, and a loaded machine may hand the key over before the box takes the focus.
        escape_closes() { popups_shown 0 || { xdotool key Escape && wait_until 0.5 popups_shown 0; }; }
        wait_until 10 escape_closes || fail "the popup did not close on Escape within $(scaled 10) s"

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
