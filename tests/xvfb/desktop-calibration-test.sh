#!/usr/bin/env bash
# End-to-end runs of the desktop program's latency calibration and its window hand-over on an Xvfb
# of their own (run through on-xvfb.sh), with a private JACK dummy server and a fresh home folder.
#   desktop-calibration-test.sh SCENARIO PROGRAM SEND_WM_DELETE SNAPSHOT_DIR
# Scenarios:
#   handover        after the splash the whole 980 x 760 window shows the main component's
#                   background, also where the smaller splash was not (a capture of the screen).
#   loopback        with the program's outputs connected to its inputs, "Calibrate Latency" in
#                   the settings window measures the round trip with a confidence of at least
#                   0.90 and stores it for the device in the settings file.
#   server-killed   the server killed during a measurement ends it after 2 s without audio, the
#                   program keeps running and nothing is stored.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
snapshots="$4"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"
# A server stopped by press_calibrate runs again, so that the clean-up can end it.
trap 'if [ -n "$jackd_pid" ]; then kill -CONT "$jackd_pid" 2> /dev/null || true; fi; cleanup' EXIT

mkdir -p "$snapshots"
settings_file="$home/Brambletune/Brambletune.settings"
background="141926"
calibration_key="latencyCalMs_system"

# The hex colour of the screen pixel at X Y of a capture.
pixel() {
    convert "$1" -crop "1x1+$2+$3" -format "%[hex:p{0,0}]" info:
}

# The main component's own background: the flat colour, or the animated background's dark blue
# (blue above red and at least green, no channel past 0x80), never black or what a splash left.
is_background() {
    [ "$1" = "$background" ] && return 0
    local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2}))
    [ "$b" -gt $((r + 2)) ] && [ "$b" -ge "$g" ] && [ "$b" -le 128 ] && [ "$r" -le 128 ] && [ "$g" -le 128 ]
}

# The value stored under $1 in the settings file, or nothing.
stored() {
    xmllint --xpath "string(/PROPERTIES/VALUE[@name='$1']/@val)" "$settings_file" 2> /dev/null || true
}

# start_unfocused: as start_main, without the click into the window.
start_unfocused() {
    start_jack
    start_program main "$home"
    pid=$last_pid
    window=$(windows 1)
    wait_for_handover main "$window"
}


# A digest of the pixels of a window's rectangle: region_digest WINDOW X Y WIDTH HEIGHT.
region_digest() {
    python3 - "$@" << 'PY'
import ctypes, hashlib, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.POINTER(ctypes.c_int)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
display = x11.XOpenDisplay(None)
window, left, top, width, height = (int(a) for a in sys.argv[1:6])
image = x11.XGetImage(display, window, left, top, width, height, 0xFFFFFFFF, 2)
if not image:
    sys.exit(1)
# XImage: width, height, xoffset, format, then the data pointer; bytes_per_line is the 12th int.
data = ctypes.cast(image, ctypes.POINTER(ctypes.c_void_p))[2]
print(hashlib.sha1(ctypes.string_at(data, image[11] * height)).hexdigest())
PY
}

# Opens the settings from the cog (third from the right in the header; "Settings..." is the
# menu's last item) and clicks "Calibrate Latency", the first button of the Audio page, below
# the tab bar and the driver, buffer, output and input rows. Returns once the hint line under
# it has changed, so the measurement has started. With freeze=1 the server is stopped (SIGSTOP)
# just before the click, so the measurement cannot move on until the server runs again.
press_calibrate() {
    local hint
    activate "$window"
    open_cog_menu
    xdotool key Up Return
    settings_window=$(wait_for_window Settings)
    import -window "$settings_window" "$snapshots/desktop-calibration-$scenario-settings.png"
    hint=$(region_digest "$settings_window" 18 270 484 26) || fail "could not read the settings window"
    [ "${freeze:-0}" = 1 ] && kill -STOP "$jackd_pid"
    xdotool mousemove --window "$settings_window" 108 247 click 1
    hint_changed() { [ "$(region_digest "$settings_window" 18 270 484 26)" != "$hint" ]; }
    wait_until 30 hint_changed || fail "the hint under \"Calibrate Latency\" did not change within $(scaled 30) s"
}

# The program's JACK ports, for messages.
ports() {
    jack_lsp 2> /dev/null | tr '\n' ' '
}

case "$scenario" in
    handover)
        start_unfocused
        read -r x y w h <<< "$(geometry "$window")"
        [ "$w.$h" = "980.760" ] || fail "the window is $w x $h after the hand-over"
        capture="$work/desktop-calibration-handover.png"
        # Corners and edges of the main component outside the splash's 760 x 560, where only its
        # own background lies; a slow machine gets 5 s to paint them.
        background_painted() {
            import -window root "$capture" || return 1
            wrong=""
            for point in "4 600" "975 600" "970 40" "4 700" "490 755" "970 745"; do
                read -r px py <<< "$point"
                colour=$(pixel "$capture" $((x + px)) $((y + py)))
                is_background "$colour" || wrong="$wrong $px,$py:$colour"
            done
            [ -z "$wrong" ]
        }
        wait_until 5 background_painted || true
        cp "$capture" "$snapshots/"
        [ -z "$wrong" ] || fail "not the background $background at (window pixel:colour)$wrong"
        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    loopback)
        start_unfocused
        grep -q '^system:playback_1$' <(jack_lsp) || fail "no system ports: $(ports)"
        client=$(jack_lsp | grep -E ':out_1$' | sed -n 1p)
        client="${client%:out_1}"
        [ -n "$client" ] || fail "the program has no output port: $(ports)"
        for channel in 1 2; do
            jack_connect "$client:out_$channel" "$client:in_$channel" || fail "could not connect $client:out_$channel: $(ports)"
        done

        press_calibrate
        wait_for_line main "Latency calibration" 10
        line=$(grep -F "Latency calibration" "$work/out-main" | tail -n 1)
        [[ "$line" == *"Latency calibration: "*" ms, confidence "* ]] || fail "not a measurement: $line"
        confidence="${line##*confidence }"
        awk -v c="$confidence" 'BEGIN { exit !(c >= 0.90) }' || fail "confidence $confidence below 0.90: $line"

        ms="${line##*Latency calibration: }"
        ms="${ms%% ms*}"
        value=""
        latency_stored() { value=$(stored "$calibration_key"); [ -n "$value" ]; }
        wait_until 5 latency_stored || true
        [ -n "$value" ] || fail "no $calibration_key in the settings file"
        awk -v v="$value" -v m="$ms" 'BEGIN { d = v - m; exit !(v > 0 && d < 0.05 && d > -0.05) }' \
            || fail "$calibration_key is $value, the log says $ms ms"
        echo "$client:out_1/2 to in_1/2: $line; stored $value"
        import -window "$settings_window" "$snapshots/desktop-calibration-loopback-measured.png"

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    server-killed)
        start_unfocused
        freeze=1 press_calibrate
        kill "$jackd_pid"
        kill -CONT "$jackd_pid"
        wait "$jackd_pid" 2> /dev/null || true
        jackd_pid=""
        server_lost=1
        wait_for_line main "Latency calibration abandoned: no audio for 2 s" 15
        grep -qF "Latency calibration: " "$work/out-main" && fail "a measurement finished without the server"
        grep -qF "Latency calibration failed" "$work/out-main" && fail "the measurement was analysed without the server"
        kill -0 "$pid" 2> /dev/null || fail "the program ended with the server"
        [ -z "$(stored "$calibration_key")" ] || fail "a latency was stored: $(stored "$calibration_key")"
        import -window "$settings_window" "$snapshots/desktop-calibration-server-killed-settings.png"
        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
