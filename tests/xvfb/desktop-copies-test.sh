#!/usr/bin/env bash
# Two copies of the desktop program on one home folder, end to end on an Xvfb of their own (run
# through on-xvfb.sh) with one private JACK dummy server.
#   desktop-copies-test.sh SCENARIO PROGRAM SEND_WM_DELETE
# Scenarios (the first copy records one loop, the second, started while the first runs, two):
#   quit-together: both are closed at once; each saves its own scratch project, and the next
#     start restores the first copy's loop and keeps the second's in the library, saying so.
#   killed-together: both are killed once an autosave tick has written their loops; the same.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

data="$home/.config/Brambletune"
scratch="$data/scratch"
loops="$data/Loops"

# check_wavs FOLDER COUNT: project.xml lists COUNT tracks and every file holds the length it records.
check_wavs() {
    local folder="$1" count i file length actual
    [ -f "$folder/project.xml" ] || fail "no project.xml in $folder"
    count=$(xmllint --xpath 'count(//tracks/track)' "$folder/project.xml")
    [ "$count" = "$2" ] || fail "$folder holds $count loop(s), not $2"
    for ((i = 1; i <= count; i++)); do
        file=$(xmllint --xpath "string(//tracks/track[$i]/@file)" "$folder/project.xml")
        length=$(xmllint --xpath "string(//tracks/track[$i]/@lengthSamples)" "$folder/project.xml")
        actual=$(soxi -s "$folder/$file" 2> /dev/null || echo unreadable)
        if [ "$actual" != "$length" ] || [ "$length" -le 0 ]; then
            fail "$folder/$file holds $actual samples, project.xml says $length"
        fi
    done
}

# Whether process $1 shows its main window at its size after the hand-over; its id in $found.
copy_window() {
    found=$(xdotool search --all --onlyvisible --pid "$1" --name "^${title}\$" 2> /dev/null | sed -n 1p)
    [ -n "$found" ] && sized "$found" 980 760
}

# main_window NAME PID: the copy's main window, once it has taken its size after the hand-over.
main_window() {
    local found=""
    wait_for_line "$1" "Audio initialised; replacing splash with main component" 60
    wait_until 30 copy_window "$2" || fail "no main window of $1 within $(scaled 30) s"
    echo "$found"
}

# Whether copy $1's loop $2 plays: a close on the first loop's grid that comes a little late
# is trimmed back to the grid, and plays at once.
plays() { printed "$1" "Loop $2: playback started: " || printed "$1" "Loop $2: late close trimmed to "; }

# record NAME WINDOW TRACK: a loop of about half a second on TRACK, by its number key.
record() {
    activate "$2"
    xdotool key "$3"
    wait_for_line "$1" "Loop $3: recording started" 10
    sleep 0.5
    # The other copy's window may have taken the focus meanwhile.
    activate "$2"
    xdotool key "$3"
    wait_until 10 plays "$1" "$3" || fail "loop $3 of $1 did not play within $(scaled 10) s"
}

start_jack
start_program first "$home"
first_pid=$last_pid
first_window=$(main_window first "$first_pid")
wait_for_line first "New scratch loop"
record first "$first_window" 1

start_program second "$home"
second_pid=$last_pid
second_window=$(main_window second "$second_pid")
wait_for_line second "Another copy of Brambletune holds the scratch loop: this copy autosaves into $data/second-copies/"
# The first copy's JACK client is a new device to the second, which opens its settings to show it.
settings=$(wait_for_window Settings 20)
close_window "$settings"
wait_for_no_window Settings
own=$(sed -n "s|.*this copy autosaves into \(.*\), and keeps its settings until it quits only|\1|p" "$work/out-second" | sed -n 1p)

record second "$second_window" 1
record second "$second_window" 2

case "$scenario" in
    quit-together)
        close_window "$first_window"
        close_window "$second_window"
        expect_clean_exit first "$first_pid"
        expect_clean_exit second "$second_pid"
        ;;
    killed-together)
        # The first tick comes 15 s after the start.
        loops_in() { xmllint --xpath 'count(//tracks/track)' "$1/project.xml" 2> /dev/null || echo 0; }
        written() { [ "$(loops_in "$scratch")" = 1 ] && [ "$(loops_in "$own/scratch")" = 2 ]; }
        wait_until 40 written || fail "no autosave of both copies within $(scaled 40) s"
        kill -9 "$first_pid" "$second_pid"
        wait "$first_pid" "$second_pid" 2> /dev/null || true
        ;;
    *) fail "unknown scenario" ;;
esac

check_wavs "$scratch" 1
check_wavs "$own/scratch" 2

start_program next "$home"
next_pid=$last_pid
window=$(main_window next "$next_pid")
wait_for_line next "Restoring last loop: $scratch/project.xml"
wait_for_line next "Loaded project $scratch/project.xml with 2 track(s), 1 loop(s)"
wait_for_line next "Loops another copy left in $own/scratch are kept in the library as scratch of a second copy "
kept=$(sed -n "s|.*are kept in the library as \(scratch of a second copy .*\)|\1|p" "$work/out-next" | sed -n 1p)
check_wavs "$loops/$kept" 2
[ -e "$own" ] && fail "the second copy's folder is still there"

# The window says where the loops are; Return closes it.
answer_with_return "Loops kept from another copy" "saying where the loops are"

close_window "$window"
expect_clean_exit next "$next_pid"
clean_output first
clean_output second
echo "PASS ($scenario)"
