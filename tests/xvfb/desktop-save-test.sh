#!/usr/bin/env bash
# End-to-end safety of the project folders on the fixture's Xvfb with a private JACK dummy server.
#   desktop-save-test.sh SCENARIO STATE_DIR PROGRAM SEND_WM_DELETE
# Scenarios:
#   kill-rounds: a loop is recorded and the scratch project written with Ctrl+S, then the program
#     is killed with SIGKILL at a random moment; each restart restores the scratch project and
#     every WAV it lists holds exactly its recorded length.
set -euo pipefail

scenario="$1"
state_dir="$2"
program="$3"
send_delete="$4"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

rounds="${BRAMBLE_KILL_ROUNDS:-20}"

# Track 1's ring in the 980 x 760 window (see desktop-tracks-test.sh).
ring_x=128
ring_y=180

# check_wavs FOLDER: every track file that project.xml lists has the length it records.
check_wavs() {
    local folder="$1" count i file length actual
    [ -f "$folder/project.xml" ] || fail "no project.xml in $folder"
    count=$(xmllint --xpath 'count(//tracks/track)' "$folder/project.xml")
    for ((i = 1; i <= count; i++)); do
        file=$(xmllint --xpath "string(//tracks/track[$i]/@file)" "$folder/project.xml")
        length=$(xmllint --xpath "string(//tracks/track[$i]/@lengthSamples)" "$folder/project.xml")
        actual=$(soxi -s "$folder/$file" 2> /dev/null || echo unreadable)
        [ "$actual" = "$length" ] || fail "$folder/$file holds $actual samples, project.xml says $length"
    done
    echo "$count"
}

# record_loop NAME WINDOW: two clicks on track 1's ring.
record_loop() {
    local before
    before=$(grep -cF "Loop 1: playback started: " "$work/out-$1" || true)
    xdotool mousemove --window "$2" "$ring_x" "$ring_y" click 1
    sleep 0.6
    xdotool mousemove --window "$2" "$ring_x" "$ring_y" click 1
    for _ in $(seq 50); do
        [ "$(grep -cF "Loop 1: playback started: " "$work/out-$1" || true)" -gt "$before" ] && return 0
        [ "$(grep -cF "Loop 1: overdub" "$work/out-$1" || true)" -gt 0 ] && return 0
        sleep 0.1
    done
}

# start_round NAME: starts the program and waits until its window takes clicks.
start_round() {
    start_program "$1" "$home"
    pid=$last_pid
    window=$(windows 1)
    wait_for_line "$1" "Audio initialised; replacing splash with main component"
    sleep 0.3
    activate "$window"
}

case "$scenario" in
    kill-rounds)
        start_jack
        start_round r0
        wait_for_line r0 "New scratch loop"
        record_loop r0 "$window"
        xdotool key --window "$window" ctrl+s
        wait_for_line r0 "Saved 1 loop(s) to "
        scratch=$(sed -n 's/.*Saved 1 loop(s) to //p' "$work/out-r0" | head -n 1)
        kill -9 "$pid"
        wait "$pid" 2> /dev/null || true

        for ((round = 1; round <= rounds; round++)); do
            start_round "r$round"
            wait_for_line "r$round" "Restoring last loop: $scratch/project.xml"
            check_wavs "$scratch" > /dev/null
            [ -e "$scratch.new" ] && fail "round $round: scratch.new left after the repair"
            [ -e "$scratch.old" ] && fail "round $round: scratch.old left after the repair"
            record_loop "r$round" "$window"
            xdotool key --window "$window" ctrl+s
            # Anywhere from before the write to after the swap.
            sleep "0.$((RANDOM % 40))"
            kill -9 "$pid"
            wait "$pid" 2> /dev/null || true
        done

        start_round last
        wait_for_line last "Restoring last loop: $scratch/project.xml"
        tracks=$(check_wavs "$scratch")
        [ "$tracks" -ge 1 ] || fail "the scratch project lost its loop"
        close_window "$window"
        answer_dont_save
        expect_clean_exit last "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
