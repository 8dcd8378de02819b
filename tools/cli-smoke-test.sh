#!/usr/bin/env bash
# Records a loop from a loopback connection and measures the latency on a private JACK dummy
# server. Exit 77 (skipped) only where jackd is not installed.
set -euo pipefail

cli="$1"

if ! command -v jackd >/dev/null; then
    echo "jackd is not installed (scripts/install-deps installs jackd2): skipped"
    exit 77
fi

work="$(mktemp -d)"
server="bramble-cli-test-$$"
export HOME="$work" XDG_CONFIG_HOME="$work/.config"
export JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1

jackd -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
trap 'kill "$jackd_pid" 2>/dev/null; wait "$jackd_pid" 2>/dev/null; rm -rf "$work"' EXIT

for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -q "^system:playback_1" && break
    sleep 0.05
done

{
    # Commands wait for the first block: building the drum kits takes a while in slow builds.
    for _ in $(seq 800); do
        grep -q "First audio callback" "$work/out.txt" 2>/dev/null && break
        sleep 0.05
    done
    jack_connect JUCEJack:out_1 JUCEJack:in_1
    echo "tone on"
    sleep 0.2
    echo "tap 1"
    sleep 0.6
    echo "tap 1"
    sleep 0.2
    echo "tone off"
    echo "bogus"
    echo "measure latency"
    sleep 1
    echo "stop-all"
    sleep 0.2
    echo "quit"
} | "$cli" >"$work/out.txt" 2>&1 || true
cat "$work/out.txt"

for expected in "Audio device starting: system, 48000 Hz, block 256" "First audio callback: 2 input ch" \
    "Tone enabled" "Loop 1: recording started" "Loop 1: playback started: " "Unknown command: bogus" \
    "Latency measured: 256 samples (5.3 ms)" "Loop 1: playback stopped"; do
    if ! grep -qF "$expected" "$work/out.txt"; then
        echo "missing: $expected"
        exit 1
    fi
done
