#!/usr/bin/env bash
# End-to-end safety of the project folders on an Xvfb of their own (run through on-xvfb.sh) with a
# private JACK dummy server.
#   desktop-save-test.sh SCENARIO PROGRAM SEND_WM_DELETE
# Scenarios:
#   kill-rounds: a loop is recorded and the scratch project written with Ctrl+S, then the program
#     is killed with SIGKILL at a random moment; each restart restores the scratch project and
#     every WAV it lists holds exactly its recorded length.
#   named-recovery: a named project changed since its save is copied by an autosave tick, then
#     the program is killed; the next start offers "Restore autosave?", Return restores it, and
#     after another kill before any save the question comes back with the saved project untouched.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"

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
    local started_before
    started_before=$(grep -cE "Loop 1: (recording|overdub) started" "$work/out-$1" || true)
    xdotool mousemove --window "$2" "$ring_x" "$ring_y" click 1
    # A loop (or overdub) of about 0.6 s from the moment the program has started it.
    take_started() { [ "$(grep -cE "Loop 1: (recording|overdub) started" "$work/out-$1" || true)" -gt "$started_before" ]; }
    wait_until 10 take_started "$1" || true
    sleep 0.6
    xdotool mousemove --window "$2" "$ring_x" "$ring_y" click 1
    looped() {
        [ "$(grep -cF "Loop 1: playback started: " "$work/out-$1" || true)" -gt "$before" ] \
            || [ "$(grep -cF "Loop 1: overdub" "$work/out-$1" || true)" -gt 0 ]
    }
    wait_until 5 looped "$1" || true
}

# start_round NAME: starts the program and waits until its window takes clicks.
start_round() {
    start_program "$1" "$home"
    pid=$last_pid
    window=$(windows 1)
    wait_for_handover "$1" "$window"
    activate "$window"
}

# offer_recovery NAME: waits for the "Restore autosave?" question, answers it with Return and
# waits for the restore's log line. The question's window can be replaced while it settles, so a
# key that finds its window gone is sent again to the one showing then.
recovery_prompt() { xdotool search --onlyvisible --name "^Restore autosave\?\$" 2> /dev/null | sed -n 1p | grep .; }
restored() { printed "$1" "Restored autosave; Save to write it back to the loop"; }

# One answer to the question showing now: Return, then a moment for the restore's line.
answer_recovery() {
    local prompt
    restored "$1" && return 0
    prompt=$(recovery_prompt) || return 1
    xdotool windowfocus "$prompt" 2> /dev/null || true
    wait_until 2 focused "$prompt" || true
    xdotool key --window "$prompt" Return 2> /dev/null || true
    wait_until 2 restored "$1" && return 0
    echo "$1: the question did not answer, asking again" >&2
    return 1
}

offer_recovery() {
    wait_until 30 recovery_prompt > /dev/null || fail "$1: no 'Restore autosave?' question within $(scaled 30) s"
    wait_until 30 answer_recovery "$1" || fail "$1: no 'Restored autosave' within $(scaled 30) s"
}

case "$scenario" in
    kill-rounds)
        start_jack
        start_round r0
        wait_for_line r0 "New scratch loop"
        record_loop r0 "$window"
        xdotool key --window "$window" ctrl+s
        wait_for_line r0 "Saved 1 loop(s) to "
        scratch=$(sed -n 's/.*Saved 1 loop(s) to //p' "$work/out-r0" | sed -n 1p)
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

    named-recovery)
        start_jack
        start_round first
        wait_for_line first "New scratch loop"
        record_loop first "$window"
        xdotool key --window "$window" ctrl+s
        wait_for_line first "Saved 1 loop(s) to "
        scratch=$(sed -n 's/.*Saved 1 loop(s) to //p' "$work/out-first" | sed -n 1p)
        kill -9 "$pid"
        wait "$pid" 2> /dev/null || true

        # The saved scratch project becomes the named project "Jam", the last one open.
        jam="$home/.config/Brambletune/Loops/Jam"
        settings="$home/Brambletune/Brambletune.settings"
        mkdir -p "$(dirname "$jam")"
        cp -r "$scratch" "$jam"
        sed -i '/name="lastProjectFile"/d' "$settings"
        sed -i "s|</PROPERTIES>|  <VALUE name=\"lastProjectFile\" val=\"$jam/project.xml\"/>\n</PROPERTIES>|" "$settings"
        saved=$(cd "$jam" && find . -type f -exec md5sum {} + | sort)
        copy="$home/.config/Brambletune/recovery/snapshot"

        # An overdub makes it dirty; the first tick (15 s after the start) writes the copy.
        start_round changed
        wait_for_line changed "Restoring last loop: $jam/project.xml"
        record_loop changed "$window"
        copy_written() { [ -f "$copy/project.xml" ] && grep -q 'name="recoveryWrittenAtMs"' "$settings"; }
        wait_until 40 copy_written || true
        [ -f "$copy/project.xml" ] || fail "no recovery copy after an autosave tick"
        grep -qF "name=\"recoveryTargetLoop\" val=\"$jam/project.xml\"" "$settings" || fail "recoveryTargetLoop does not name Jam"
        grep -q 'name="recoveryWrittenAtMs"' "$settings" || fail "no recoveryWrittenAtMs"
        check_wavs "$copy" > /dev/null
        kill -9 "$pid"
        wait "$pid" 2> /dev/null || true

        for round in restored again; do
            start_program "$round" "$home"
            pid=$last_pid
            wait_for_line "$round" "Restoring last loop: $jam/project.xml"
            offer_recovery "$round"
            [ -f "$copy/project.xml" ] || fail "$round: the restore dropped the copy"
            [ "$(cd "$jam" && find . -type f -exec md5sum {} + | sort)" = "$saved" ] || fail "$round: the saved project changed"
            [ "$round" = again ] && break
            kill -9 "$pid"
            wait "$pid" 2> /dev/null || true
        done

        window=$(windows 1)
        close_window "$window"
        answer_dont_save
        expect_clean_exit again "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
