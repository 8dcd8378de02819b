#!/usr/bin/env bash
# Project loads that fail at start, end to end on an Xvfb of their own (run through on-xvfb.sh)
# with a private JACK dummy server.
#   desktop-load-test.sh SCENARIO PROGRAM SEND_WM_DELETE
# Scenarios:
#   memory: the last project's 6 KB project.xml asks for 64 loops of the greatest length, each
#     read from one sparse WAV; the program refuses it before any buffer is made (its peak
#     memory stays far below one loop of the greatest length), says why in a window, keeps the
#     project's files, and records into a fresh scratch project that is on the disk after the
#     quit.
#   malformed: the same with a last project whose project.xml cannot be read.
#   channels: the last project's second track is a WAV of 2,050 channels: it is refused with
#     its reason, the first track loads, the window names the track, and the program quits
#     within 2 s of being closed.
#   chunks: the same with a WAV of 1.6 million 2-byte chunks before its audio, and the window
#     answers a key at once after the warning.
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
        # The WAV is 600 s long and sparse, so takes no disk; every track reads it. (Tracks
        # without audio would stand in as silence, which takes no memory.)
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
                echo "<track index=\"$i\" file=\"track-01.wav\" lengthSamples=\"2147483647\" midiFile=\"m.mid\"/>"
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
    channels | chunks)
        # wav.py PATH CHANNELS JUNK_CHUNKS FRAMES: 24-bit audio at 48 kHz, with the chunks
        # before it.
        cat > "$work/wav.py" <<'EOF_WAV'
import struct, sys
path, channels, junk, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rate, width = 48000, 3
data = bytes(frames * channels * width)
with open(path, "wb") as f:
    body = b"WAVE" + b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * channels * width, channels * width, 24)
    body += b"junk\x02\x00\x00\x00\x00\x00" * junk
    body += b"data" + struct.pack("<I", len(data)) + data
    f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
EOF_WAV
        folder="$(dirname "$project")"
        python3 "$work/wav.py" "$folder/track-01.wav" 2 0 48000
        if [ "$scenario" = channels ]; then
            python3 "$work/wav.py" "$folder/track-02.wav" 2050 0 4
            reason="unsupported channel count: 2050"
        else
            python3 "$work/wav.py" "$folder/track-02.wav" 2 1600000 48000
            reason="more than 1024 chunks before the audio"
        fi
        cat > "$project" <<'EOF_XML'
<brambletune-project version="1" sampleRate="48000"><tracks>
<track index="1" file="track-01.wav" lengthSamples="48000"/>
<track index="2" file="track-02.wav" lengthSamples="48000"/>
</tracks></brambletune-project>
EOF_XML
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

if [ "$scenario" = channels ] || [ "$scenario" = chunks ]; then
    wait_for_line main "Load skipped: could not read $(dirname "$project")/track-02.wav: $reason"
    wait_for_line main "Loaded project $project with 2 track(s), 1 loop(s); could not read track(s) 2"
    [ -f "$(dirname "$project")/track-02.unreadable.wav" ] || fail "the unreadable track is not kept"
    answer_with_return "Some tracks couldn't be read" "naming the track"

    activate "$window"
    xdotool key 2
    wait_for_line main "Loop 2: recording started" 1
    xdotool key 2

    close_window "$window"
    wait_until 2 ended "$pid" || { answer_dont_save; wait_until 2 ended "$pid"; } \
        || fail "the program did not quit within $(scaled 2) s of being closed"
    expect_clean_exit main "$pid"
    echo "PASS ($scenario)"
    exit 0
fi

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
