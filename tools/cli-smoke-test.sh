#!/usr/bin/env bash
# Runs bramble-cli through one scenario, on a private JACK dummy server where it needs a device:
#   options         refused command lines and --help (no server)
#   loop            records a loop from a loopback connection, measures the latency, ends its input
#   signals         SIGTERM and SIGINT quit and every printed line reaches the log file
#   server-restart  the server goes away while a loop plays and comes back
# Every run must exit with its expected code and print no sanitizer report. Exit 77 (skipped)
# only where jackd is not installed.
set -euo pipefail

cli="$1"
scenario="$2"

work="$(mktemp -d)"
server="bramble-cli-test-$$"
export HOME="$work" XDG_CONFIG_HOME="$work/.config"
export JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
log_file="$XDG_CONFIG_HOME/Brambletune/brambletune.log"
jackd_pid=""
cli_pid=""
cli_out=""

# shellcheck source=../tests/xvfb/waits.sh
. "$(dirname "$0")/../tests/xvfb/waits.sh"

cleanup()
{
    # Each step runs whatever the one before gave: a program already gone must not keep the
    # server alive.
    exec 3>&- || true
    [ -z "$cli_pid" ] || kill -KILL "$cli_pid" 2>/dev/null || true
    [ -z "$jackd_pid" ] || { kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null; } || true
    rm -rf "$work"
}
trap cleanup EXIT

fail()
{
    echo "FAILED: $*"
    exit 1
}

# Fails on any report of AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer or ThreadSanitizer.
check_no_sanitizer_report()
{
    if grep -nE "runtime error:|ERROR: (Address|Leak)Sanitizer|WARNING: ThreadSanitizer|SUMMARY: [A-Za-z]+Sanitizer" "$1"; then
        fail "sanitizer report in $1"
    fi
}

expect_line()
{
    grep -qF -- "$2" "$1" || fail "missing in $1: $2"
}

# Prints the program's output and fails, with its exit status when it has ended.
cli_ended()
{
    local status=0
    wait "$cli_pid" 2>/dev/null || status=$?
    cli_pid=""
    cat "$cli_out"
    fail "bramble-cli ended (exit status $status) $*"
}

cli_running()
{
    [ -n "$cli_pid" ] && kill -0 "$cli_pid" 2>/dev/null
}

# wait_for_line FILE TEXT [SECONDS]: polls FILE for TEXT up to the scaled deadline (default 60 s),
# failing early when the program has ended without printing it.
wait_for_line()
{
    local file="$1" text="$2" seconds="${3:-60}"

    line_or_ended()
    {
        grep -qF -- "$text" "$file" 2>/dev/null || { [ -n "$cli_pid" ] && ! cli_running; }
    }

    if wait_until "$seconds" line_or_ended && grep -qF -- "$text" "$file" 2>/dev/null; then
        return 0
    fi

    [ -n "$cli_pid" ] && ! cli_running && cli_ended "before printing: $text"
    cat "$file"
    fail "timed out after $(scaled "$seconds") s waiting for: $text"
}

start_server()
{
    if ! command -v jackd >/dev/null; then
        echo "jackd is not installed (scripts/install-deps installs jackd2): skipped"
        exit 77
    fi

    jackd -n "$server" -d dummy -r 48000 -p 256 >>"$work/jackd.log" 2>&1 &
    jackd_pid=$!

    server_up()
    {
        jack_lsp 2>/dev/null | grep "^system:playback_1" >/dev/null
    }

    wait_until 30 server_up || fail "the JACK server did not come up within $(scaled 30) s"
}

stop_server()
{
    kill "$jackd_pid"
    wait "$jackd_pid" || true
    jackd_pid=""
}

# Starts the program with its input on file descriptor 3 and its output in $1.
start_cli()
{
    rm -f "$work/in"
    mkfifo "$work/in"
    cli_out="$1"
    "$cli" "${@:2}" <"$work/in" >"$cli_out" 2>&1 &
    cli_pid=$!
    exec 3>"$work/in"
    # Commands wait for the first block: building the drum kits takes a while in slow builds (a
    # minute for a debug build at a load of 40).
    wait_for_line "$cli_out" "First audio callback" 240
}

# Connects the program's first output to its first input.
connect_loopback()
{
    cli_running || cli_ended "before its ports were connected"
    jack_connect Brambletune:out_1 Brambletune:in_1 || fail "could not connect Brambletune:out_1 to Brambletune:in_1"
}

end_input()
{
    exec 3>&-
}

# Waits for the program and checks its exit code ($1) and output ($2).
finish_cli()
{
    local status=0
    wait "$cli_pid" || status=$?
    cli_pid=""
    exec 3>&-
    cat "$2"
    [ "$status" -eq "$1" ] || fail "exit code $status, expected $1"
    check_no_sanitizer_report "$2"
}

# A write to a program that has ended fails, and the test says so, instead of ending this script
# with SIGPIPE.
send()
{
    local written=0
    trap '' PIPE
    printf '%s\n' "$@" >&3 2>/dev/null || written=$?
    trap - PIPE
    [ "$written" -eq 0 ] || cli_ended "before reading: $*"
}

#===============================================================================
scenario_options()
{
    # arguments | message on standard error
    while IFS='|' read -r arguments message; do
        local status=0
        # shellcheck disable=SC2086
        "$cli" $arguments >"$work/out.txt" 2>&1 || status=$?
        cat "$work/out.txt"
        [ "$status" -eq 2 ] || fail "bramble-cli $arguments: exit code $status, expected 2"
        expect_line "$work/out.txt" "$message"
        check_no_sanitizer_report "$work/out.txt"
    done <<'EOF'
--tracks 0|--tracks 0: not a number of tracks (1 to 64)
--tracks abc|--tracks abc: not a number of tracks (1 to 64)
--tracks 18446744073709551617|--tracks 18446744073709551617: not a number of tracks (1 to 64)
--tracks 65|--tracks 65: at most 64 tracks, the engine's limit
--tracks=4|unknown option --tracks=4
--tracks|--tracks needs a number of tracks (1 to 64)
--tracks 2 --tracks 3|--tracks is given more than once
--verbose|unknown option --verbose
extra|unexpected argument extra
EOF

    for arguments in --help -h "--tracks 4 --help"; do
        # shellcheck disable=SC2086
        "$cli" $arguments >"$work/out.txt" 2>&1 || fail "bramble-cli $arguments did not exit with 0"
        for expected in "--tracks N" "tap N" "measure latency" "cat | bramble-cli"; do
            expect_line "$work/out.txt" "$expected"
        done
        check_no_sanitizer_report "$work/out.txt"
    done
}

scenario_loop()
{
    start_server
    start_cli "$work/out.txt"
    connect_loopback
    send "help" "tone on"
    sleep 0.2
    send "tap 1"
    sleep 0.6
    send "tap 1"
    sleep 0.2
    send "tone off" "bogus" "tap 4294967297" "tap 2147483648" "tap -1" "tap" "measure latency" "measure latency"
    sleep 1
    send "stop-all"
    # Stopped before the tap, so that nothing sounds when track 2 is tapped.
    wait_for_line "$work/out.txt" "Loop 1: playback stopped"
    # The input ends right after a command: it is served before the program quits.
    send "tap 2"
    end_input
    finish_cli 0 "$work/out.txt"

    while IFS= read -r expected; do
        expect_line "$work/out.txt" "$expected"
    done <<'EOF'
Audio device starting: system, 48000 Hz, block 256
First audio callback: 2 input ch
print these commands
Tone enabled
Loop 1: recording started
Loop 1: playback started: 
Unknown command: bogus
No track 4294967297 (tracks 1 to 2)
No track 2147483648 (tracks 1 to 2)
No track -1 (tracks 1 to 2)
tap needs a track number (tracks 1 to 2)
Latency measurement already running
Latency measured: 256 samples (5.3 ms)
Loop 1: playback stopped
Quitting: end of input
Loop 2: armed, waiting for loop start
EOF
}

scenario_signals()
{
    start_server

    for signal in TERM INT; do
        rm -rf "$XDG_CONFIG_HOME"
        start_cli "$work/out.txt"
        send "tone on" "tap 1"
        wait_for_line "$work/out.txt" "Loop 1: armed, waiting for loop start"
        kill -"$signal" "$cli_pid"
        finish_cli 0 "$work/out.txt"
        expect_line "$work/out.txt" "Quitting: SIG$signal"

        # Every log line printed reaches the log file.
        grep -E '^[0-9]{2}:[0-9]{2}:[0-9]{2}  ' "$work/out.txt" >"$work/printed.txt"
        [ -s "$work/printed.txt" ] || fail "no log lines printed"
        if grep -vxFf "$log_file" "$work/printed.txt"; then
            fail "SIG$signal: the lines above never reached $log_file"
        fi
    done
}

scenario_server_restart()
{
    start_server
    start_cli "$work/out.txt"
    connect_loopback
    send "tone on"
    sleep 0.2
    send "tap 1"
    sleep 0.6
    send "tap 1"
    wait_for_line "$work/out.txt" "Loop 1: playback started"

    stop_server
    wait_for_line "$work/out.txt" "Audio device lost: system (the JACK server is not running)"
    send "tap 1"
    wait_for_line "$work/out.txt" "No audio device is running"

    start_server
    wait_for_line "$work/out.txt" "Audio device reopened: system"
    send "tap 2" "quit"
    finish_cli 0 "$work/out.txt"
    expect_line "$work/out.txt" "Loop 2: armed, waiting for loop start"
}

case "$scenario" in
    options) scenario_options ;;
    loop) scenario_loop ;;
    signals) scenario_signals ;;
    server-restart) scenario_server_restart ;;
    *) fail "unknown scenario $scenario" ;;
esac
