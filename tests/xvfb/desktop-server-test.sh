#!/usr/bin/env bash
# The desktop program losing its JACK server and getting it back, end to end on an Xvfb of its own
# (run through on-xvfb.sh) with a private JACK dummy server.
#   desktop-server-test.sh SCENARIO PROGRAM SEND_WM_DELETE SNAPSHOT_DIR
# Scenario server-back: four loops of a named project play; the server is killed. Within a second
# the warning band shows and no tile shows a playing loop; Stop All says on the band that no audio
# device is running; a save succeeds from the loops in memory. The server starts again: within two
# seconds, untouched, the device is reopened and the four loops play.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
snapshot_dir="$4"
mkdir -p "$snapshot_dir"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

now_us() { echo "${EPOCHREALTIME/./}"; }

capture() {
    import -window "$1" "$work/$2.png" 2> /dev/null || return 1
    echo "$work/$2.png"
}

# Pixels of a capture within a few steps of a colour.
pixels_of() {
    convert "$1" -fuzz 4% -fill black +opaque "#$2" -fill white -opaque "#$2" -threshold 50% -format "%[fx:mean*w*h]" info: | cut -d. -f1
}

# The ring colours of a playing and of a stopped loop, and the band's.
playing=8de6b1
stopped=9fb7ff
band=8e6324

# A condition on a fresh capture of the window: playing (at least 4 rings' worth of the playing
# colour), halted (next to none of it and the stopped colour instead), band (the band under the
# header).
shows() {
    local file
    file=$(capture "$window" "server-$1") || return 1
    case "$1" in
        playing) [ "$(pixels_of "$file" "$playing")" -ge 400 ] ;;
        halted) [ "$(pixels_of "$file" "$playing")" -lt 40 ] && [ "$(pixels_of "$file" "$stopped")" -ge 400 ] ;;
        band) [ "$(pixels_of "$file" "$band")" -ge 2000 ] ;;
        no-band) [ "$(pixels_of "$file" "$band")" -lt 200 ] ;;
    esac
}

# wait_shown WHAT SECONDS: waits for the capture condition and says how long it took, in ms, from
# $since_us; fails past the deadline.
wait_shown() {
    wait_until "$2" shows "$1" || {
        cp "$work/server-$1.png" "$snapshot_dir/" 2> /dev/null || true
        fail "the window did not show '$1' within $(scaled "$2") s"
    }
    echo $((($(now_us) - since_us) / 1000))
}

# A named project of four stereo 24-bit loops at 48 kHz, the last one open.
make_project() {
    python3 - "$1" << 'PY'
import math, os, struct, sys, wave
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
tracks = []
for i, seconds in enumerate((1.0, 1.5, 2.0, 0.75)):
    n = int(48000 * seconds)
    frames = bytearray()
    for k in range(n):
        v = int(0.25 * math.sin(2 * math.pi * (220 + 110 * i) * k / 48000) * 8388607)
        frames += struct.pack("<i", v)[:3] * 2
    name = "track-%02d.wav" % (i + 1)
    with wave.open(os.path.join(folder, name), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(3)
        w.setframerate(48000)
        w.writeframes(bytes(frames))
    tracks.append('<track index="%d" file="%s" lengthSamples="%d" channels="2"/>' % (i + 1, name, n))
with open(os.path.join(folder, "project.xml"), "w") as f:
    f.write('<brambletune-project version="1" sampleRate="48000" trackCount="4"><tracks>%s</tracks></brambletune-project>' % "".join(tracks))
PY
}

stop_jack() {
    kill "$jackd_pid"
    wait "$jackd_pid" 2> /dev/null || true
    jackd_pid=""
}

case "$scenario" in
    server-back)
        project="$home/.config/Brambletune/Loops/Four"
        make_project "$project"
        set_last_project "$project/project.xml"

        start_jack
        start_program main "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_handover main "$window"
        wait_for_line main "Loaded project $project/project.xml with 4 track(s), 4 loop(s)"
        activate "$window"
        xdotool key --window "$window" space
        since_us=$(now_us)
        wait_shown playing 10 > /dev/null

        # The server goes.
        stop_jack
        server_lost=1
        since_us=$(now_us)
        band_ms=$(wait_shown band 1)
        halted_ms=$(wait_shown halted 1)
        echo "band after ${band_ms} ms, tiles stopped after ${halted_ms} ms"
        wait_for_line main "Audio device lost: "

        xdotool key --window "$window" BackSpace
        wait_for_line main "No audio device is running: Stop All not done" 5

        # A save from the loops in memory.
        xdotool key --window "$window" ctrl+s
        wait_until 10 printed main "Saved 4 loop(s) to $project" || {
            grep -F "Save failed" "$work/out-main" >&2 || true
            fail "no save while the server was away"
        }
        [ "$(xmllint --xpath 'count(//tracks/track)' "$project/project.xml")" = 4 ] || fail "the save lost a track"

        # The server comes back; nothing is touched.
        start_jack
        since_us=$(now_us)
        heal_ms=$(wait_shown playing 2)
        wait_shown no-band 2 > /dev/null
        wait_for_line main "Audio device reopened: " 2
        echo "loops playing ${heal_ms} ms after the server answered"

        close_window "$window"
        answer_dont_save
        expect_clean_exit main "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
