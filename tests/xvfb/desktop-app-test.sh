#!/usr/bin/env bash
# End-to-end runs of the desktop program on an Xvfb of their own (run through on-xvfb.sh), with a
# private JACK dummy server where the scenario needs one and a fresh home folder each time.
#   desktop-app-test.sh SCENARIO PROGRAM SEND_WM_DELETE
# Scenarios: loop, no-server, server-killed, splash-close, signals, screenshot, two-copies,
# no-display. Every run must end with its expected exit code and print no assertion, leak or
# sanitizer report.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

case "$scenario" in
    loop)
        start_jack
        start_program main "$home"
        pid=$last_pid
        window=$(windows 1)
        read -r screen_w screen_h <<< "$(xdotool getdisplaygeometry)"
        read -r x y w h <<< "$(geometry "$window")"
        [ "$w $h" = "760 560" ] || fail "the splash is ${w}x${h}, not 760x560"
        [ "$x $y" = "$(((screen_w - 760) / 2)) $(((screen_h - 560) / 2))" ] || fail "the splash is not centred: $x,$y"
        wait_for_handover main "$window"
        # Without a window manager the program itself centres the grown window on its screen.
        centred="$(((screen_w - 980) / 2)) $(((screen_h - 760) / 2)) 980 760"
        is_centred() { [ "$(geometry "$window")" = "$centred" ]; }
        wait_until 5 is_centred || fail "after the hand-over: $(geometry "$window"), not $centred"
        in_order main "${start_lines[@]}"

        # The JACK client and its ports carry the program's name in a patchbay.
        ports=$(jack_lsp -p)
        for port in in_1 in_2 out_1 out_2; do
            grep -qx "Brambletune:$port" <<< "$ports" || fail "jack_lsp lists no Brambletune:$port: $ports"
        done
        grep -A1 -x "Brambletune:in_1" <<< "$ports" | grep -q "input" || fail "Brambletune:in_1 is no input: $ports"
        grep -A1 -x "Brambletune:out_1" <<< "$ports" | grep -q "output" || fail "Brambletune:out_1 is no output: $ports"
        grep -q "JUCEJack" <<< "$ports" && fail "a client still carries the framework's name: $ports"
        in_order main "Audio device manager initialised" "Audio callback registered"

        activate "$window"
        # The loop starts between the first key and its log line, and ends between the second
        # key and its line: its length lies between the two spans, give or take 100 ms. On an
        # idle machine the spans differ by a poll; under load they widen with the program's delay.
        key_1=$(date +%s%N)
        xdotool key 1
        wait_for_line main "Loop 1: recording started" 5
        seen_1=$(date +%s%N)
        # A loop of about a second: from a second after its start was seen.
        one_second_from_start() { [ $(( $(date +%s%N) - seen_1 )) -ge 1000000000 ]; }
        wait_until 2 one_second_from_start
        key_2=$(date +%s%N)
        xdotool key 1
        wait_for_line main "Loop 1: playback started: " 5
        seen_2=$(date +%s%N)
        line=$(grep -F "Loop 1: playback started: " "$work/out-main" | sed -n 1p)
        [[ "$line" =~ playback\ started:\ ([0-9]+)\ samples,\ ([0-9]+\.[0-9][0-9]s)$ ]] || fail "unexpected line: $line"
        samples="${BASH_REMATCH[1]}"
        shortest_ms=$(((key_2 - seen_1) / 1000000))
        longest_ms=$(((seen_2 - key_1) / 1000000))
        loop_ms=$((samples / 48))
        [ "$loop_ms" -ge $((shortest_ms - 100)) ] && [ "$loop_ms" -le $((longest_ms + 100)) ] \
            || fail "a ${loop_ms} ms loop for keys between ${shortest_ms} and ${longest_ms} ms apart"

        close_window "$window"
        answer_dont_save
        expect_clean_exit main "$pid"
        in_order main "Loop 1: playback started: " "${close_lines[@]}"
        ;;

    no-server)
        start_program main "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_line main "Audio init failed: "
        # Closed as a musician would: once the main window has taken its size.
        wait_for_handover main "$window"
        close_window "$window"
        expect_clean_exit main "$pid"
        in_order main "Audio init failed: " "Audio callback registered" "${close_lines[@]}"
        ;;

    server-killed)
        start_jack
        start_program main "$home"
        pid=$last_pid
        window=$(windows 1)
        wait_for_line main "Audio initialised; replacing splash with main component" 60
        activate "$window"
        xdotool key 1
        wait_for_line main "Loop 1: recording started" 5
        kill "$jackd_pid"
        wait "$jackd_pid" 2> /dev/null || true
        jackd_pid=""
        server_lost=1
        # The program hears of the loss, and keeps running.
        wait_for_line main "Audio device stopped" 10
        kill -0 "$pid" 2> /dev/null || fail "the program ended when the server went away"
        close_window "$window"
        answer_dont_save
        expect_clean_exit main "$pid"
        in_order main "${close_lines[@]}"
        ;;

    splash-close)
        start_program main "$home"
        pid=$last_pid
        windows 1 > /dev/null
        # The window is made again when it takes the native title bar, so a close sent the moment
        # it maps can reach the first one: look it up and ask again until the program hears.
        close_until_heard main
        expect_clean_exit main "$pid"
        in_order main "Main window visible" "Close requested" "Application shutdown"
        close_at=$(grep -nF "Close requested" "$work/out-main" | sed -n 1p | cut -d: -f1 || true)
        build_at=$(grep -nF "Creating main component behind splash" "$work/out-main" | sed -n 1p | cut -d: -f1 || true)
        if [ -z "$build_at" ] || [ "$close_at" -lt "$build_at" ]; then
            if grep -qF "Audio initialised" "$work/out-main"; then
                fail "the main component was built after a close during the splash"
            fi
        else
            echo "note: the close arrived while the main component was being built"
        fi
        ;;

    signals)
        start_jack
        for signal in INT TERM; do
            start_program "$signal" "$home"
            pid=$last_pid
            window=$(windows 1)
            wait_for_handover "$signal" "$window"
            kill -s "$signal" "$pid"
            expect_clean_exit "$signal" "$pid"
            in_order "$signal" "Quit requested by signal SIG$signal" "Application shutdown" "Shutting down audio device"
        done
        ;;

    screenshot)
        start_program main "$home" --screenshot --list --out-dir "$work/shots"
        pid=$last_pid
        finish "$pid"
        [ "$exit_code" = 0 ] || fail "the screenshot run exited with $exit_code"
        clean_output main
        in_order main "Application initialise" "Log file: " "Application shutdown"
        if xdotool search --name "^${title}\$" > /dev/null 2>&1; then
            fail "the screenshot run opened a window"
        fi
        ;;

    two-copies)
        start_jack
        start_program first "$home"
        first_pid=$last_pid
        wait_for_line first "Audio initialised; replacing splash with main component" 60
        start_program second "$home"
        second_pid=$last_pid
        wait_for_line second "Audio initialised; replacing splash with main component" 60
        kill -0 "$first_pid" 2> /dev/null || fail "the first copy ended when the second started"
        mapfile -t both < <(windows 2)
        for window in "${both[@]}"; do
            close_window "$window"
        done
        expect_clean_exit first "$first_pid"
        expect_clean_exit second "$second_pid"
        ;;

    no-display)
        cp "$home/Brambletune/Brambletune.settings" "$work/settings-before"
        code=0
        env -u DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" > "$work/out-main" 2>&1 < /dev/null || code=$?
        [ "$code" = 1 ] || fail "exited with $code without a display"
        grep -qxF "Brambletune needs an X display (DISPLAY=)" "$work/out-main" || fail "no message on the terminal"
        grep -qF "Brambletune needs an X display (DISPLAY=)" "$home/.config/Brambletune/brambletune.log" || fail "no message in the log"
        cmp -s "$work/settings-before" "$home/Brambletune/Brambletune.settings" || fail "the settings changed"
        clean_output main
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
