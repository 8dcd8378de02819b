#!/usr/bin/env bash
# The sound server's xruns while the desktop program plays 16 one-minute loops with a CPU hog on
# every core: SECONDS of playing alone, then as many again with autosaves, a save, a load of the
# project, a pad kit change and two buffer-size changes of the server. Prints both counts. Run it
# on an X server of its own, with the optimised program:
#   tests/xvfb/on-xvfb.sh INTERN_ATOMS bench/desktop-xruns.sh PROGRAM SEND_WM_DELETE XRUN_COUNTER [SECONDS]
# (BRAMBLE_BUILD_DIR=build-release scripts/build-optimised Brambletune bramble_jack_xruns
# bramble_send_wm_delete bramble_intern_wm_atoms builds them.) SECONDS defaults to 300.
set -euo pipefail

scenario="xruns"
program="$1"
send_delete="$2"
counter="$3"
seconds="${4:-300}"

# shellcheck source=../tests/xvfb/desktop-lib.sh
source "$(dirname "$0")/../tests/xvfb/desktop-lib.sh"

hogs=()
stop_hogs() {
    local hog
    for hog in "${hogs[@]}"; do
        kill "$hog" 2> /dev/null || true
    done
    hogs=()
}
trap 'stop_hogs; cleanup' EXIT

# Sixteen one-minute stereo 24-bit loops at 48 kHz, each a tone of its own, the last project.
project="$home/.config/Brambletune/Loops/Sixteen"
mkdir -p "$project"
{
    echo '<brambletune-project version="1" sampleRate="48000" trackCount="16"><tracks>'
    for i in $(seq 16); do
        name=$(printf 'track-%02d.wav' "$i")
        sox -n -r 48000 -c 2 -b 24 "$project/$name" synth 60 sine $((110 + 55 * i)) vol 0.2
        echo "<track index=\"$i\" file=\"$name\" lengthSamples=\"2880000\"/>"
    done
    echo '</tracks></brambletune-project>'
} > "$project/project.xml"
set_last_project "$project/project.xml"

# The pads panel shows, so that its kit box can be clicked.
sed -i 's|</PROPERTIES>|  <VALUE name="padGridVisible" val="1"/>\n  <VALUE name="padPanelMode" val="0"/>\n</PROPERTIES>|' \
    "$home/Brambletune/Brambletune.settings"

start_jack
start_program main "$home"
pid=$last_pid
window=$(windows 1)
wait_for_handover main "$window"
wait_for_line main "Loaded project $project/project.xml with 16 track(s), 16 loop(s)" 120
activate "$window"
xdotool key --window "$window" space
wait_for_line main "Loop 16: " 30

for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    hogs+=($!)
done

# count LABEL: the xruns over the next $seconds seconds.
count() {
    local n
    n=$("$counter" "$seconds") || fail "the xrun counter failed"
    echo "$1: $n xrun(s) in $seconds s" >&2
    echo "$n"
}

quiet=$(count "playing alone")

# The actions, spread over the second period.
actions() {
    local step=$((seconds / 6))
    sleep "$step"
    xdotool key --window "$window" ctrl+s
    sleep "$step"
    # The kit box of the pads panel, then the next kit.
    xdotool mousemove --window "$window" 492 443 click 1
    sleep 1
    xdotool key Down Return
    sleep "$step"
    jack_bufsize 512 > /dev/null
    sleep "$step"
    jack_bufsize 256 > /dev/null
    sleep "$step"
    # Loop menu, "Open loop...", the first saved loop.
    xdotool mousemove --window "$window" 828 719 click 1
    sleep 1
    xdotool key Down Down Return
    sleep 1
    xdotool key Down Return
}
actions &
actions_pid=$!
busy=$(count "with autosaves, a save, a kit change, two buffer sizes and a load")
wait "$actions_pid" || true
stop_hogs

loaded_twice() { [ "$(grep -c "Loaded project $project" "$work/out-main")" -ge 2 ]; }
wait_until 60 loaded_twice || true

for line in "Saved 16 loop(s) to $project" "Drum kit: " "Loaded project $project/project.xml with 16 track(s), 16 loop(s)"; do
    [ "$(grep -cF "$line" "$work/out-main")" -ge 1 ] || echo "note: no '$line' in the program's output" >&2
done
loaded_twice || {
    echo "note: the project was not loaded again:" >&2
    grep -E "Load|load|Unsaved|menu|Menu" "$work/out-main" | tail -5 >&2
}

close_window "$window"
answer_dont_save
expect_clean_exit main "$pid"
echo "xruns: $quiet playing alone, $busy with the actions, over $seconds s each"
