#!/usr/bin/env bash
# The main window's popups end to end on an Xvfb of their own (run through on-xvfb.sh): a click on
# the tempo button opens the tempo popup in a call-out window of its own, and Escape closes it.
#   desktop-popups-test.sh SCENARIO PROGRAM SEND_WM_DELETE SNAPSHOT_DIR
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

case "$scenario" in
    tempo)
        start_jack
        start_program main "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_handover main "$window"
        activate "$window"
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

        xdotool key Escape
        wait_for_popups 0

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
