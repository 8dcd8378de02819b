#!/usr/bin/env bash
# End-to-end runs of the desktop program's device memory on an Xvfb of their own (run through on-
# xvfb.sh), two runs a scenario over one home folder, with a private JACK dummy server where a run
# needs one.
#   desktop-devices-test.sh SCENARIO PROGRAM SEND_WM_DELETE
# Scenarios: same-devices (nothing reported at the second run), server-gone (the second run
# without the server reports both device lists and opens the settings).
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

settings_file="$home/Brambletune/Brambletune.settings"

# run NAME: starts the program, waits for the hand-over, closes it and expects a clean exit.
run() {
    start_program "$1" "$home"
    local pid=$last_pid window
    window=$(windows 1)
    wait_for_handover "$1" "$window"
    close_window "$window"
    expect_clean_exit "$1" "$pid"
}

stop_jack() {
    kill "$jackd_pid"
    wait "$jackd_pid" 2> /dev/null || true
    jackd_pid=""
}

start_jack
run first
grep -qF 'name="lastSeenDeviceList" val="audioOut:system;audioIn:system;' "$settings_file" \
    || fail "the first run stored no device list: $(grep -F lastSeenDeviceList "$settings_file" || true)"
grep -qF "Device list changed since last run" "$work/out-first" && fail "the first run reported a change"

case "$scenario" in
    same-devices)
        run second
        grep -qF "Device list changed since last run" "$work/out-second" && fail "the same devices were reported as changed"
        ;;

    server-gone)
        stop_jack
        start_program second "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_line second "Device list changed since last run"
        in_order second "Audio init failed: " "Audio callback registered" "Device list changed since last run" \
            "  was: audioOut:system;audioIn:system;" "  now: audioOut:"
        grep -F "  now: " "$work/out-second" | grep -F "audioOut:system" > /dev/null && fail "the list of the second run still holds the server"
        # The settings open: their window, or the line of the stand-in that waits for it.
        settings_open() { printed second "showSettingsWindow: not built yet" || [ -n "$(titled Settings)" ]; }
        wait_until 10 settings_open || true
        grep -qF "showSettingsWindow: not built yet" "$work/out-second" \
            || xdotool search --onlyvisible --name "^Settings\$" > /dev/null 2>&1 \
            || fail "the settings did not open"
        close_window "$window"
        expect_clean_exit second "$pid"
        grep -qF 'name="lastSeenDeviceList" val="audioOut:;' "$settings_file" || fail "the second run did not store its list"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
