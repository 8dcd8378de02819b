#!/usr/bin/env bash
# End-to-end runs of the desktop program's windows and questions on an Xvfb of their own (run
# through on-xvfb.sh), with a private JACK dummy server and a fresh home folder.
#   desktop-windows-test.sh SCENARIO PROGRAM SEND_WM_DELETE [SNAPSHOT_DIR]
# Scenarios:
#   quit-question  a close with unsaved changes asks "Unsaved changes"; Escape and Return keep
#                  the program, a second close asks nothing more, "Don't save" quits.
#   settings       the cog menu's "Settings..." opens "Settings" over a dimmed main window and
#                  Escape closes it; "Controls..." likewise. Exits 77 (skipped) while the program
#                  has no cog menu.
#   news-offline   without a reachable server the News page says the fetch failed and when it
#                  tries again (a capture of it goes to SNAPSHOT_DIR).
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
snapshots="${4:-}"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

# Mean brightness (0..255) of a 40 x 40 patch of the main window's track area.
brightness() {
    local file="$work/capture-$2.png"
    import -window "$1" "$file"
    convert "$file" -crop 40x40+40+300 -scale 1x1\! -format "%[fx:int(255*intensity)]" info:
}

# open_from_cog TITLE KEYS: opens the cog's menu, picks the entry the keys (split at spaces) lead to once the menu
# shows and prints the id of the window so titled.
open_from_cog() {
    open_cog_menu
    local keys
    read -ra keys <<< "$2"
    xdotool key "${keys[@]}" Return
    wait_for_window "$1"
}

dimmer_than_before() { level=$(brightness "$window" "$1") && [ "$level" -lt "$before" ]; }
as_bright_as_before() { level=$(brightness "$window" "$1") && [ "$level" -ge "$before" ]; }

case "$scenario" in
    quit-question)
        start_in_named_project
        start_main
        xdotool key 1
        wait_for_line main "Loop 1: recording started" 5

        close_window "$window"
        prompt=$(wait_for_window "Unsaved changes")
        for key in Escape Return; do
            xdotool windowfocus "$prompt"
            wait_until 5 focused "$prompt" || fail "the question did not take the focus within $(scaled 5) s"
            xdotool key s d "$key"
            wait_for_no_window "Unsaved changes"
            kill -0 "$pid" 2> /dev/null || fail "$key let the program quit"
            close_window "$window"
            prompt=$(wait_for_window "Unsaved changes")
        done

        # A second close while the question is up asks nothing more.
        close_window "$window"
        # Time for a second question, which must not come (nothing to watch for).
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
        before=$(brightness "$window" before)

        # The cog sits third from the right in the header; "Settings..." is the menu's last item
        # and "Controls (keyboard + MIDI)..." its first.
        for entry in "Settings:Up" "Controls:Down"; do
            name="${entry%%:*}"
            opened=$(open_from_cog "$name" "${entry##*:}")
            level=""
            wait_until 5 dimmer_than_before "$name" \
                || fail "the main window is not dimmed under $name ($level, before $before) after $(scaled 5) s"

            xdotool windowfocus "$opened"
            wait_until 5 focused "$opened" || fail "$name did not take the focus within $(scaled 5) s"
            xdotool key Escape
            wait_for_no_window "$name"
            wait_until 5 as_bright_as_before "$name-closed" \
                || fail "the main window stays dimmed after $name closed ($level, before $before) after $(scaled 5) s"
        done

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    news-offline)
        # No server answers: the fetch at start fails, and the News page says so and when it
        # tries again.
        mkdir -p "$snapshots"
        export BRAMBLETUNE_SERVICE_ADDRESS="http://127.0.0.1:1"
        start_main
        wait_for_line main "News: The news could not be fetched from the server. It will try again at " 30
        grep -F "News: The news could not be fetched" "$work/out-main" | grep -qE "try again at [0-9]{2}:[0-9]{2}\.$" \
            || fail "no time of the next try: $(grep -F "News: " "$work/out-main")"

        # "News..." stands just above "Settings...", the menu's last item.
        news=$(open_from_cog Settings "Up Up")
        import -window "$news" "$snapshots/desktop-news-offline.png" || fail "could not capture the news page"
        xdotool windowfocus "$news"
        wait_until 5 focused "$news" || fail "the news did not take the focus within $(scaled 5) s"
        xdotool key Escape
        wait_for_no_window Settings

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac
