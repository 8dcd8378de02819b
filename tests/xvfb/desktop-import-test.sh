#!/usr/bin/env bash
# Zips imported the way a person does, end to end on an Xvfb of their own (run through
# on-xvfb.sh) with a private JACK dummy server: the loop menu's "Import from zip...", the path
# typed into its file chooser.
#   desktop-import-test.sh SCENARIO PROGRAM SEND_WM_DELETE MAKE_ZIP
# Scenarios:
#   latin1: a folder named "Caf\xE9s" without the UTF-8 flag imports under its code-page name
#     and opens.
#   ff-codepage: a folder name starting with byte 0xFF, without the flag: the same.
#   not-text: the same name with the UTF-8 flag, which no text decodes: refused, the window
#     says why, and the program keeps recording.
#   overlap: a zip whose three entries share one deflated stream of 1 GiB: refused before
#     anything is written, the window says why, and the library is as it was.
#   killed: a zip that is refused only after 256 MiB are extracted; the window answers clicks
#     within a second while it runs, the refusal shows and leaves the library as it was, and a
#     kill while it runs loses nothing of the library either (the next start removes the staging
#     folder it left).
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
make_zip="$4"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

loops="$home/.config/Brambletune/Loops"

# The program runs in about 350 MB; an import streams through small buffers and adds little.
max_peak_kb=700000
# within_budget NAME: the program's peak memory so far stays within the budget.
within_budget() {
    local peak
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    [ "$peak" -lt "$max_peak_kb" ] || fail "$1: peak memory $peak kB, more than $max_peak_kb kB"
    echo "$1: peak memory $peak kB"
}

# The loop panel's button at the right of the transport bar in the 980 x 760 window.
loop_menu_x=828
loop_menu_y=720

# A project already in the library, which nothing may change.
mkdir -p "$loops/Kept"
echo '<brambletune-project version="1"><tracks/></brambletune-project>' > "$loops/Kept/project.xml"
head -c 100000 /dev/urandom > "$loops/Kept/notes.bin"
library_state() { (cd "$loops" && find . -type f -exec md5sum {} + | sort); }
before=$(library_state)

# start NAME: starts the program and waits until its window takes clicks; pid and window set.
start() {
    start_program "$1" "$home"
    pid=$last_pid
    window=$(windows 1)
    wait_for_handover "$1" "$window"
    wait_for_line "$1" "New scratch loop"
    activate "$window"
}

chooser_title="Import loop from zip..."

# choose_zip ZIP: the loop menu, its third item by the keys, and the zip's path typed into the
# chooser's file box, then Return to take the path and Return to open it.
choose_zip() {
    local chooser WIDTH HEIGHT
    xdotool mousemove --window "$window" "$loop_menu_x" "$loop_menu_y" click 1
    wait_for_popups 1
    xdotool key Down Down Down Return
    chooser=$(wait_for_window "$chooser_title")
    eval "$(xdotool getwindowgeometry --shell "$chooser")"
    # The file box lies 64 px above the chooser's bottom edge.
    xdotool mousemove --window "$chooser" $((WIDTH / 2)) $((HEIGHT - 64)) click 1
    xdotool type --delay 20 "$1"
    # The program takes the keys in order: the second Return comes after the path is taken.
    xdotool key Return Return
}

# answers_click NAME LINE: the loop menu opens on a click and closes on a click beside it, each
# within a second, unless the import ended with LINE meanwhile (its window then takes the
# clicks). No key: one could answer the window that says why.
answers_click() {
    xdotool mousemove --window "$window" "$loop_menu_x" "$loop_menu_y" click 1
    if ! wait_until 1 popups_shown 1; then
        printed "$1" "$2" && return 0
        fail "the loop menu did not open within $(scaled 1) s of a click during the import"
    fi
    # The open menu takes this click, which only closes it.
    xdotool mousemove --window "$window" 10 10 click 1
    if ! wait_until 1 popups_shown 0; then
        printed "$1" "$2" && return 0
        fail "the loop menu did not close within $(scaled 1) s of a click beside it during the import"
    fi
}

# records NAME: the main window still takes a key that records.
records() {
    activate "$window"
    xdotool key 1
    wait_for_line "$1" "Loop 1: recording started" 10
    # A loop of about half a second.
    sleep 0.5
    xdotool key 1
    wait_for_line "$1" "Loop 1: playback started: " 10
}

close_and_check() {
    close_window "$window"
    answer_dont_save
    expect_clean_exit "$1" "$pid"
}

zip="$work/chosen/old tool.zip"
mkdir -p "$(dirname "$zip")"
start_jack

case "$scenario" in
    latin1 | ff-codepage)
        python3 "$make_zip" "$scenario" "$zip"
        [ "$scenario" = latin1 ] && name=$'Caf\u0398s' || name=$'\u00a0Jam'
        start main
        choose_zip "$zip"
        wait_for_line main "Imported loop to library: $name"
        wait_for_line main "Loaded project $loops/$name/project.xml"
        [ -f "$loops/$name/project.xml" ] || fail "no project.xml in $loops/$name"
        within_budget main
        records main
        close_and_check main
        ;;

    not-text)
        python3 "$make_zip" not-text "$zip"
        start main
        choose_zip "$zip"
        wait_for_line main 'Import: Zip entry name is not valid text: \xFFJam/project.xml'
        answer_with_return "Import failed" "saying why"
        records main
        close_and_check main
        ;;

    overlap)
        python3 "$make_zip" overlap "$zip"
        start main
        choose_zip "$zip"
        wait_for_line main "Import: Zip entries overlap (their data shares bytes of the file): Shared/track-01.wav and Shared/track-02.wav"
        answer_with_return "Import failed" "saying why"
        [ -z "$(find "$loops" -maxdepth 1 -name '__bramble_import_staging_*')" ] || fail "the refused import left its staging folder"
        [ "$(library_state)" = "$before" ] || fail "the refused import changed the library"
        within_budget main
        records main
        close_and_check main
        ;;

    killed)
        python3 "$make_zip" no-project "$zip"
        staging() { [ -n "$(find "$loops" -maxdepth 1 -name '__bramble_import_staging_*')" ]; }

        # Refused to the end: the window answers all the while, then says why, and the library
        # is as it was.
        start refused
        choose_zip "$zip"
        wait_until 60 staging || fail "no staging folder within $(scaled 60) s"
        refusal="Import: Zip does not contain a project.xml"
        probes=0
        until printed refused "$refusal"; do
            answers_click refused "$refusal"
            probes=$((probes + 1))
            [ "$probes" -le 200 ] || fail "no refusal after $probes clicks answered"
        done
        echo "the window answered $probes click(s) during the import"
        within_budget refused
        wait_for_window "Import failed" > /dev/null
        staging && fail "the refused import left its staging folder"
        [ "$(library_state)" = "$before" ] || fail "the refused import changed the library"
        kill -9 "$pid"
        wait "$pid" 2> /dev/null || true

        # Killed while it extracts, at a different moment each round.
        for round in 1 2; do
            start "kill$round"
            choose_zip "$zip"
            wait_until 60 staging || fail "round $round: no staging folder within $(scaled 60) s"
            sleep "0.$((RANDOM % 5))"
            kill -9 "$pid"
            wait "$pid" 2> /dev/null || true
            printed "kill$round" "Import: " && echo "round $round: the import ended before the kill"

            start "after$round"
            staging && fail "round $round: the next start left the staging folder"
            [ "$(library_state)" = "$before" ] || fail "round $round: the library changed"
            kill -9 "$pid"
            wait "$pid" 2> /dev/null || true
        done

        grep -hF "Removed 1 unfinished import(s) from the library" "$work"/out-after* > /dev/null \
            || fail "no start removed an unfinished import"
        start last
        close_and_check last
        ;;

    *) fail "unknown scenario" ;;
esac

echo "PASS ($scenario)"
