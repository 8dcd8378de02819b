#!/usr/bin/env bash
# End-to-end runs of the track routing in the desktop program on an Xvfb of their own (run through
# on-xvfb.sh) and a private JACK dummy server, from a fresh home folder each time.
#   desktop-routing-test.sh SCENARIO PROGRAM SEND_WM_DELETE
# Scenarios:
#   first-start  the boxes are filled from JACK's channels and every track's MIDI input key is
#                written at once, empty on a machine without MIDI devices;
#   restore      stored routing comes back by track position, a source the device lacks and bad
#                channels give the defaults, and the stored keys are kept.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

settings="$home/Brambletune/Brambletune.settings"

# setting KEY: the stored text of KEY, or "(absent)".
setting() {
    if [ "$(xmllint --xpath "count(/PROPERTIES/VALUE[@name='$1'])" "$settings")" = 0 ]; then
        echo "(absent)"
    else
        xmllint --xpath "string(/PROPERTIES/VALUE[@name='$1']/@val)" "$settings"
    fi
}

expect_setting() {
    local value
    value=$(setting "$1")
    [ "$value" = "$2" ] || fail "$1 is '$value', not '$2'"
}

# store KEY VALUE: adds a value to the settings before the program starts.
store() {
    sed -i "s|</PROPERTIES>|  <VALUE name=\"$1\" val=\"$2\"/>\n</PROPERTIES>|" "$settings"
}

run_until_populated() {
    start_jack
    start_program main "$home"
    pid=$last_pid
    window=$(windows 1)
    wait_for_line main "Audio initialised; replacing splash with main component" 60
    in_order main "Audio device manager initialised" "Track source selectors populated: " "MIDI selectors populated: in=0, out=0" \
        "Audio callback registered"
}

quit() {
    close_window "$window"
    expect_clean_exit main "$pid"
}

case "$scenario" in
    first-start)
        run_until_populated
        channels=$(jack_lsp -p | awk '/^system:capture_/ { n++ } END { print n + 0 }')
        [ "$channels" -ge 1 ] || fail "JACK lists no capture ports"
        names=$(grep -F "Track source selectors populated: " "$work/out-main" | sed -n 1p | sed 's/.*Track source selectors populated: //')
        [ "$(echo "$names" | tr ',' '\n' | grep -c .)" = "$channels" ] || fail "names '$names' for $channels capture ports"
        [ "$names" != "(none)" ] || fail "no input channel names"
        quit
        for i in 0 1; do
            expect_setting "trackMidiIn_$i" ""
            expect_setting "trackMidiOut_$i" "(absent)"
        done
        expect_setting "track1Source" "(absent)"
        ;;

    restore)
        store track1Source -8
        store track2Source 1
        store trackMidiInChannel_0 99
        store trackMidiOutChannel_0 -5
        store trackMidiIn_1 "gone-device"
        # Nested far deeper than a recursive parser survives.
        store hiddenAudioInputs "$(head -c 100000 /dev/zero | tr '\0' '[')"
        run_until_populated
        quit
        expect_setting "track1Source" "-8"
        expect_setting "track2Source" "1"
        expect_setting "trackMidiInChannel_0" "99"
        expect_setting "trackMidiIn_0" ""
        expect_setting "trackMidiIn_1" "gone-device"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac
