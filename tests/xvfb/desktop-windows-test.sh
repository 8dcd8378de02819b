#!/usr/bin/env bash
# End-to-end runs of the desktop program's windows and questions on an Xvfb of their own (run through on-xvfb.sh), with a
# private JACK dummy server and a fresh home folder.
#   desktop-windows-test.sh SCENARIO PROGRAM SEND_WM_DELETE
# Scenarios:
#   quit-question  a close with unsaved changes asks "Unsaved changes"; Escape and Return keep
#                  the program, a second close asks nothing more, "Don't save" quits.
#   settings       the cog menu's "Settings..." opens "Settings" over a dimmed main window and
#                  Escape closes it; "Controls..." likewise. Exits 77 (skipped) while the program
#                  has no cog menu.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

# The visible windows titled exactly $1 (none is fine).
titled() {
    xdotool search --onlyvisible --name "^$1\$" 2> /dev/null || true
}

# wait_for_window TITLE: the id of the one visible window so titled, within 10 s.
wait_for_window() {
    for _ in $(seq 100); do
        local found
        found=$(titled "$1")
        if [ "$(echo -n "$found" | grep -c .)" = 1 ]; then
            sleep 0.3
            echo "$found"
            return 0
        fi
        sleep 0.1
    done
    fail "no single window titled '$1'"
}

# wait_for_no_window TITLE: within 10 s.
wait_for_no_window() {
    for _ in $(seq 100); do
        [ -z "$(titled "$1")" ] && return 0
        sleep 0.1
    done
    fail "the window '$1' is still open"
}

# Mean brightness (0..255) of a 40 x 40 patch of the main window's track area.
brightness() {
    local file="$work/capture-$2.png"
    import -window "$1" "$file"
    convert "$file" -crop 40x40+40+300 -scale 1x1\! -format "%[fx:int(255*intensity)]" info:
}

# open_from_cog TITLE KEY: clicks the cog, picks the menu entry KEY leads to and prints the id of
# the window so titled. A loaded machine can show the menu after the keys: then Escape closes
# it and the cog is clicked again, three times at most.
open_from_cog() {
    for _ in 1 2 3; do
        xdotool mousemove --window "$window" $((main_w - 12 - 44 - 100 + 22)) 34 click 1
        sleep 0.8
        xdotool key "$2" Return
        for _ in $(seq 100); do
            if [ "$(titled "$1" | grep -c .)" = 1 ]; then
                sleep 0.3
                titled "$1"
                return 0
            fi
            sleep 0.1
        done
        xdotool key Escape
        sleep 0.5
    done
    fail "no single window titled '$1'"
}

start_main() {
    start_jack
    start_program main "$home"
    pid=$last_pid
    window=$(windows 1)
    wait_for_handover main "$window"
    activate "$window"
}

case "$scenario" in
    quit-question)
        start_in_unreadable_project
        start_main
        xdotool key 1
        wait_for_line main "Loop 1: recording started" 5

        close_window "$window"
        prompt=$(wait_for_window "Unsaved changes")
        for key in Escape Return; do
            xdotool windowfocus "$prompt"
            sleep 0.2
            xdotool key s d "$key"
            wait_for_no_window "Unsaved changes"
            kill -0 "$pid" 2> /dev/null || fail "$key let the program quit"
            close_window "$window"
            prompt=$(wait_for_window "Unsaved changes")
        done

        # A second close while the question is up asks nothing more.
        close_window "$window"
        sleep 1
        [ "$(titled "Unsaved changes" | grep -c .)" = 1 ] || fail "a second close asked a second question"

        answer_dont_save
        expect_clean_exit main "$pid"
        in_order main "Close requested" "Application shutdown" "Shutting down audio device"
        ;;

    settings)
        if ! grep -qF "Learn mode (tap a control to bind)" "$program"; then
            echo "SKIP: this build has no cog menu, and nothing else opens the settings window"
            exit 77
        fi

        start_main
        read -r _ _ main_w _ <<< "$(geometry "$window")"
        before=$(brightness "$window" before)

        # The cog sits third from the right in the header; "Settings..." is the menu's last item
        # and "Controls (keyboard + MIDI)..." its first.
        for entry in "Settings:Up" "Controls:Down"; do
            name="${entry%%:*}"
            opened=$(open_from_cog "$name" "${entry##*:}")
            sleep 0.5
            dimmed=$(brightness "$window" "$name")
            [ "$dimmed" -lt "$before" ] || fail "the main window is not dimmed under $name ($dimmed, before $before)"

            xdotool windowfocus "$opened"
            sleep 0.3
            xdotool key Escape
            wait_for_no_window "$name"
            sleep 0.5
            after=$(brightness "$window" "$name-closed")
            [ "$after" -ge "$before" ] || fail "the main window stays dimmed after $name closed ($after, before $before)"
        done

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac
