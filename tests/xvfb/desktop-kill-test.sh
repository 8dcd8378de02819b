#!/usr/bin/env bash
# The desktop program killed with SIGKILL at twelve moments of a session, end to end on an Xvfb of
# its own (run through on-xvfb.sh) with a private JACK dummy server and a metronome as its input.
#   desktop-kill-test.sh SCENARIO PROGRAM SEND_WM_DELETE
# Scenario moments: each round starts the program, which restores the scratch project, does one
# thing and is killed at one moment; the next start must restore every take that had closed by
# the last autosave before the kill, each file as long as project.xml says, none silent, each
# holding the samples it held when it was first saved. Among the moments: a take closed by Stop
# All after a mid-take autosave, killed after the next tick, and a take whose close waited for
# the bar line.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

scratch="$home/.config/Brambletune/scratch"
metro_pid=""
expected=0
declare -A first_saved=()

stop_metro() { [ -n "$metro_pid" ] && kill "$metro_pid" 2> /dev/null || true; }
trap 'stop_metro; cleanup' EXIT

# The metronome plays into every input the program has.
connect_metronome() {
    local out port
    out=$(jack_lsp 2> /dev/null | grep '^metro:' | sed -n 1p)
    [ -n "$out" ] || return 1
    for port in $(jack_lsp 2> /dev/null | grep -vE '^(system|metro):' | grep -E ':in_[0-9]+$' || true); do
        jack_connect "$out" "$port" 2> /dev/null || true
    done
    [ -n "$(jack_lsp -c "$out" 2> /dev/null | sed -n 2p)" ]
}

# The scratch project.xml's inode and change time: another on every write.
stamp() { stat -c '%i %Z %Y' "$scratch/project.xml" 2> /dev/null || echo none; }
written_since() { [ "$(stamp)" != "$1" ]; }

# wait_for_write: up to 20 s (the autosave ticks every 15 s) for the scratch project to be written.
wait_for_write() {
    local before
    before=$(stamp)
    wait_until 20 written_since "$before" || fail "round $round: no autosave within $(scaled 20) s"
    # The write's swap is done once the sibling folder has gone.
    swapped() { [ ! -e "$scratch.new" ]; }
    wait_until 5 swapped || true
}

tracks_in_scratch() { xmllint --xpath 'count(//tracks/track)' "$scratch/project.xml" 2> /dev/null || echo 0; }

# Every track file project.xml lists is as long as it says, is not silent, and holds what it
# held when first saved (to within a 24-bit step a sample: a reload and save may round).
check_takes() {
    local count i file length actual name
    count=$(tracks_in_scratch)
    [ "$count" = "$expected" ] || fail "round $round: the scratch project holds $count take(s), not $expected"
    for ((i = 1; i <= count; i++)); do
        file=$(xmllint --xpath "string(//tracks/track[$i]/@file)" "$scratch/project.xml")
        length=$(xmllint --xpath "string(//tracks/track[$i]/@lengthSamples)" "$scratch/project.xml")
        actual=$(soxi -s "$scratch/$file" 2> /dev/null || echo unreadable)
        [ "$actual" = "$length" ] || fail "round $round: $file holds $actual samples, project.xml says $length"
        name="$file:$length"
        if [ -z "${first_saved[$name]:-}" ]; then
            first_saved[$name]="$work/first-$file-$length.wav"
            cp "$scratch/$file" "${first_saved[$name]}"
        fi
        python3 - "$scratch/$file" "${first_saved[$name]}" << 'PY' || fail "round $round: $file changed or is silent"
import sys, wave
def samples(path):
    with wave.open(path) as w:
        width, data = w.getsampwidth(), w.readframes(w.getnframes())
    return [int.from_bytes(data[k:k + width], "little", signed=True) for k in range(0, len(data), width)]
now, first = samples(sys.argv[1]), samples(sys.argv[2])
if len(now) != len(first) or max(abs(a - b) for a, b in zip(now, first)) > 1:
    sys.exit("differs from its first save")
if max(abs(a) for a in now) == 0:
    sys.exit("silent")
PY
    done
}

# start_round: starts the program and waits until it restored the scratch project (or began a
# fresh one) and its window takes keys.
start_round() {
    start_program "r$round" "$home"
    pid=$last_pid
    window=$(windows 1)
    wait_for_handover "r$round" "$window"
    if [ "$expected" -gt 0 ]; then
        wait_for_line "r$round" "Loaded project $scratch/project.xml with " 30
        check_takes
    fi
    wait_until 10 connect_metronome || fail "round $round: the metronome could not be connected"
    activate "$window"
}

kill_round() {
    kill -9 "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    echo "round $round ($1): killed, $expected take(s) expected"
}

key() { xdotool key --window "$window" "$@"; }

# add_track N: a click on the add-track tile, which stands in the cell after the last of the
# N - 1 tracks (the 980 x 760 window: cells of 233 px from x 12, 8 px apart, one row).
add_track() {
    xdotool mousemove --window "$window" $((12 + ($1 - 1) * 241 + 116)) 212 click 1
    wait_for_line "r$round" "Added loop track $1" 5
}

# closed N: waits for track N's take to close and play, on the grid or trimmed to it.
closed_line() { grep -qE "Loop $1: (playback started|late close trimmed)" "$work/out-r$round"; }
closed() { wait_until 10 closed_line "$1" || fail "round $round: the take on track $1 did not close"; }

# take N: records a take of about a second on track N (its key), closed by a second press.
take() {
    key "$1"
    wait_for_line "r$round" "Loop $1: recording started" 10
    sleep 1
    key "$1"
    closed "$1"
}

case "$scenario" in
    moments)
        start_jack
        setpriv --pdeathsig KILL jack_metro -n metro -b 300 -f 880 -A 0.5 > "$work/metro.log" 2>&1 < /dev/null &
        metro_pid=$!

        round=1
        start_round
        wait_for_line r1 "New scratch loop"
        kill_round "a fresh scratch project, nothing played"

        round=2
        start_round
        key 1
        wait_for_line r2 "Loop 1: recording started" 10
        sleep 0.5
        kill_round "the first take recording"

        round=3
        start_round
        take 1
        expected=1
        wait_for_write
        kill_round "just after the tick that wrote the first take"

        round=4
        start_round
        take 2
        expected=2
        # Killed the moment the tick's write of the new take has begun: the folder swap keeps
        # the old project whole, and the restart's repair takes the whole new one or the old.
        writing() { [ -e "$scratch.new" ]; }
        wait_until 20 writing || true
        kill_round "during the tick's write of a new take"
        round=5
        start_program "r$round" "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_handover "r$round" "$window"
        wait_for_line "r$round" "Loaded project $scratch/project.xml with " 30
        expected=$(tracks_in_scratch)
        [ "$expected" -ge 1 ] || fail "round 5: the scratch project lost its first take"
        check_takes
        wait_until 10 connect_metronome || fail "round 5: the metronome could not be connected"
        activate "$window"
        if [ "$expected" = 1 ]; then
            take 2
            expected=2
            wait_for_write
        fi
        # A take that Stop All closes on the audio thread after a tick wrote the project mid-take:
        # no press marks it, and the next tick must still find it.
        add_track 3
        key 3
        wait_for_line r5 "Loop 3: recording started" 10
        wait_for_write
        key BackSpace
        wait_for_line r5 "Loop 3: playback stopped" 10
        expected=3
        three_takes() { [ "$(tracks_in_scratch)" = 3 ]; }
        wait_until 20 three_takes || fail "round 5: the take Stop All closed after a mid-take tick was never autosaved"
        kill_round "after the tick that followed a take closed by Stop All"

        round=6
        start_round
        key space
        wait_for_line r6 "Loop 1: " 10
        key 1
        wait_for_line r6 "Loop 1: overdub started" 10
        sleep 0.5
        kill_round "during an overdub"
        # An autosave during the overdub keeps what played so far: track 1 may have changed,
        # and what the next start restores is its new reference.
        for name in "${!first_saved[@]}"; do
            [[ "$name" == track-01.wav:* ]] && unset "first_saved[$name]"
        done

        round=7
        start_round
        key space
        kill_round "right after Play All"

        round=8
        start_round
        key ctrl+s
        sleep "0.$((RANDOM % 40))"
        kill_round "during a save asked for with Ctrl+S"

        round=9
        start_round
        kill_round "right after the restore, before any tick"

        round=10
        start_round
        # A take whose close waits for the bar line of the 1 s loop, with a tick between.
        add_track 4
        key 4
        wait_for_line r10 "Loop 4: recording started" 10
        wait_for_write
        key 4
        closed 4
        expected=4
        four_takes() { [ "$(tracks_in_scratch)" = 4 ]; }
        wait_until 20 four_takes || fail "round 10: the take closed at the bar line after a mid-take tick was never autosaved"
        kill_round "after the tick that followed a take closed at the bar line"

        round=11
        start_program "r$round" "$home"
        pid=$last_pid
        wait_for_line r11 "Main window creating" 30
        kill_round "while the window is being made"

        round=12
        start_round
        close_window "$window"
        sleep "0.$((RANDOM % 30))"
        kill_round "during the save at quit"

        round=13
        start_round
        close_window "$window"
        answer_dont_save
        expect_clean_exit "r$round" "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
