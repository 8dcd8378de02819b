#!/usr/bin/env bash
# Project loads that fail at start, end to end on an Xvfb of their own (run through on-xvfb.sh)
# with a private JACK dummy server.
#   desktop-load-test.sh SCENARIO PROGRAM SEND_WM_DELETE
# Scenarios:
#   memory: the last project's 3 KB project.xml asks for 64 loops of the greatest length; the
#     program refuses it before any buffer is made (its peak memory stays far below one loop
#     of the greatest length), says why in a window, keeps the project's files, and records into
#     a fresh scratch project that is on the disk after the quit.
#   malformed: the same with a last project whose project.xml cannot be read.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

# The program runs in about 350 MB; a 600 s stereo loop and its layer at 48 kHz take 460 MB more.
max_peak_kb=700000

loops="$home/.config/Brambletune/Loops"
scratch="$home/.config/Brambletune/scratch"
project="$loops/Hostile/project.xml"
mkdir -p "$(dirname "$project")"

case "$scenario" in
    memory)
        # Track 1's WAV is 600 s long and sparse, so takes no disk; the other 63 have no audio
        # and would each stand in as silence as long as it.
        python3 - "$(dirname "$project")/track-01.wav" <<'EOF_WAV'
import struct, sys
frames, channels, rate = 600 * 48000, 2, 48000
data = frames * channels * 2
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + data) + b"WAVE")
    f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * channels * 2, channels * 2, 16))
    f.write(b"data" + struct.pack("<I", data))
    f.truncate(44 + data)
EOF_WAV
        {
            echo '<brambletune-project version="1"><tracks>'
            for i in $(seq 64); do
                echo "<track index=\"$i\" file=\"track-01.wav\" lengthSamples=\"2147483647\" midiFile=\"m.mid\"/>" \
                    | { [ "$i" -eq 1 ] && cat || sed 's/ file="track-01.wav"//'; }
            done
            echo '</tracks></brambletune-project>'
        } > "$project"
        echo "MThd" > "$(dirname "$project")/m.mid"
        reason="its loops need"
        ;;
    malformed)
        echo "not a project" > "$project"
        reason="not a Brambletune project XML"
        ;;
    *) fail "unknown scenario" ;;
esac

cp "$project" "$work/project.xml.before"
set_last_project "$project"

start_jack
start_program main "$home"
pid=$last_pid
window=$(windows 1)
wait_for_line main "Audio initialised; replacing splash with main component"
wait_for_line main "Could not open the last loop ($reason"
wait_for_line main "New scratch loop"

peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
[ "$peak" -lt "$max_peak_kb" ] || fail "peak memory $peak kB, more than $max_peak_kb kB"

# The window says why; Return closes it.
answer_with_return "Couldn't open the last loop" "saying why"

# The main window answers within a second: a key starts a recording.
activate "$window"
xdotool key 1
wait_for_line main "Loop 1: recording started" 1
sleep 1
xdotool key 1
sleep 0.5

close_window "$window"
expect_clean_exit main "$pid"

cmp -s "$project" "$work/project.xml.before" || fail "the project that was not opened changed"
[ -f "$scratch/project.xml" ] || fail "the fresh scratch project is not on the disk"
grep -q '<track ' "$scratch/project.xml" || fail "the fresh scratch project holds no loop"
echo "PASS ($scenario): peak $peak kB"
