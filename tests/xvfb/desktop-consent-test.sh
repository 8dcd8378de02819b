#!/usr/bin/env bash
# The usage-stats question of the desktop program end to end, on an Xvfb of their own (run through
# on-xvfb.sh) with a private JACK dummy server, a fresh home folder and the web clients pointed at a
# loopback server that records every request.
#   desktop-consent-test.sh SCENARIO PROGRAM SEND_WM_DELETE SERVER_SCRIPT SNAPSHOT_DIR
# Scenarios: sure, no-thanks, escape, pad-keys, closed-unanswered, stored-yes-unanswered.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
server_script="$4"
snapshot_dir="$5"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

question="Help improve Brambletune[?]"
server_pid=""

stop_server() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2> /dev/null || true
        wait "$server_pid" 2> /dev/null || true
    fi
    cleanup
}
trap stop_server EXIT

# A home folder that has never answered the question: only sync record off.
fresh_home() {
    rm -rf "$1"
    mkdir -p "$1/Brambletune"
    cat > "$1/Brambletune/Brambletune.settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="syncRecord" val="0"/>
</PROPERTIES>
XML
}

settings_value() {
    xmllint --xpath "string(/PROPERTIES/VALUE[@name='$1']/@val)" "$home/Brambletune/Brambletune.settings" 2> /dev/null || true
}

start_server() {
    echo '{}' > "$work/server-config.json"
    : > "$work/requests.jsonl"
    /usr/bin/python3 "$server_script" --config "$work/server-config.json" --log "$work/requests.jsonl" \
        --port-file "$work/port" --timeout 170 > "$work/server.log" 2>&1 < /dev/null &
    server_pid=$!
    wait_until 10 test -s "$work/port" || fail "the loopback server did not start within $(scaled 10) s"
    export BRAMBLETUNE_SERVICE_ADDRESS="http://127.0.0.1:$(cat "$work/port")"
}

# The usage events the server received: one line per event, "EVENT INSTALL_ID_LENGTH".
events() {
    /usr/bin/python3 - "$work/requests.jsonl" << 'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    request = json.loads(line)
    if request["method"] == "POST" and request["path"] == "/v1/events":
        body = request["json"] or {}
        print(body.get("event"), len(body.get("installId", "")))
PY
}

expect_events() {
    local got
    got=$(events | grep -c . || true)
    [ "$got" = "$1" ] || fail "$got usage event(s) at the server, expected $1: $(events | tr '\n' ';')"
}

# Waits up to 30 s for the question's window, settled, and prints its id.
question_window() {
    wait_for_window "$question" 30
}

# events_at_least N: the server has received N usage events or more.
events_at_least() { [ "$(events | grep -c . || true)" -ge "$1" ]; }
answer_stored() { [ "$(settings_value analyticsConsentChosen)" = 1 ]; }

no_question() {
    if xdotool search --onlyvisible --name "^${question}\$" > /dev/null 2>&1; then
        fail "the question showed although it was answered"
    fi
}

# Clicks the question's button NAME ("no" or "sure"), found in a capture of the window: the two
# buttons stand side by side, centred, on one row near the bottom.
click_answer() {
    local window="$1" which="$2" capture="$work/question.png"
    import -window "$window" "$capture" || fail "could not capture the question"
    cp "$capture" "$snapshot_dir/consent-question.png" 2> /dev/null || true
    local point
    point=$(/usr/bin/python3 - "$capture" "$which" << 'PY'
import subprocess, sys
ppm = subprocess.run(["convert", sys.argv[1], "ppm:-"], check=True, capture_output=True).stdout
# P6 header: magic, width, height, maximum.
fields, at = [], 0
while len(fields) < 4:
    while ppm[at:at + 1].isspace():
        at += 1
    end = at
    while not ppm[end:end + 1].isspace():
        end += 1
    fields.append(ppm[at:end])
    at = end
at += 1
width, height = int(fields[1]), int(fields[2])
pixel = lambda x, y: tuple(ppm[at + 3 * (y * width + x): at + 3 * (y * width + x) + 3])
background = pixel(width // 2, int(height * 0.95) + 2)
# The lowest row, above the bottom margin, where something other than the background spans
# most of the middle: the buttons' row. Its runs of non-background pixels are the buttons.
for y in range(int(height * 0.95) - 2, height // 2, -1):
    runs, start = [], None
    for x in range(width):
        inside = pixel(x, y) != background
        if inside and start is None:
            start = x
        if not inside and start is not None:
            runs.append((start, x))
            start = None
    runs = [r for r in runs if r[1] - r[0] > 40]
    if len(runs) == 2:
        left, right = runs
        chosen = left if sys.argv[2] == "no" else right
        print((chosen[0] + chosen[1]) // 2, y - 6)
        sys.exit(0)
sys.exit("no row of two buttons found")
PY
) || fail "could not find the buttons of the question"
    read -r bx by <<< "$point"
    xdotool mousemove --window "$window" "$bx" "$by" click 1
}

start_jack
start_server
home="$work/fresh-home"
fresh_home "$home"

# start_and_wait NAME: the program up with its main window shown.
start_and_wait() {
    start_program "$1" "$home"
    pid=$last_pid
    window=$(windows 1)
    wait_for_line "$1" "Audio initialised; replacing splash with main component" 60
}

close_and_check() {
    close_until_heard "$1"
    expect_clean_exit "$1" "$pid"
}

case "$scenario" in
    sure)
        start_and_wait first
        prompt=$(question_window)
        expect_events 0
        click_answer "$prompt" sure
        wait_until 15 events_at_least 1 || true
        expect_events 1
        [ "$(events)" = "app_open 36" ] || fail "unexpected event: $(events)"
        [ "$(settings_value analyticsEnabled)" = 1 ] || fail "analyticsEnabled is not stored as 1"
        [ "$(settings_value analyticsConsentChosen)" = 1 ] || fail "analyticsConsentChosen is not stored as 1"
        close_and_check first

        start_and_wait second
        wait_until 15 events_at_least 2 || true
        # Past the moment the question would show (it shows with the main window): none.
        sleep 1
        no_question
        expect_events 2
        close_and_check second
        ;;

    no-thanks | escape)
        start_and_wait first
        prompt=$(question_window)
        if [ "$scenario" = escape ]; then
            xdotool windowfocus "$prompt"
            wait_until 5 focused "$prompt" || fail "the question did not take the focus within $(scaled 5) s"
            xdotool key Escape
        else
            click_answer "$prompt" no
        fi
        wait_until 15 answer_stored || true
        [ "$(settings_value analyticsConsentChosen)" = 1 ] || fail "the answer was not stored"
        [ "$(settings_value analyticsEnabled)" = 0 ] || fail "analyticsEnabled is not stored as 0"
        no_question
        close_and_check first

        start_and_wait second
        # Past the moment the question would show (it shows with the main window): none.
        sleep 1
        no_question
        close_and_check second
        expect_events 0
        ;;

    pad-keys)
        start_and_wait first
        prompt=$(question_window)
        xdotool windowfocus "$prompt"
        wait_until 5 focused "$prompt" || fail "the question did not take the focus within $(scaled 5) s"
        xdotool key --delay 50 s d q w e r a f z x c v n space 1 2
        # Time for the keys to do what they must not (nothing to watch for).
        sleep 1
        xdotool search --onlyvisible --name "^${question}\$" > /dev/null 2>&1 || fail "a key answered the question"
        [ -z "$(settings_value analyticsConsentChosen)" ] || fail "a key stored an answer"
        grep -qF "Loop 1: " "$work/out-first" && fail "a key reached the main window behind the question"
        expect_events 0
        close_and_check first
        ;;

    closed-unanswered)
        start_and_wait first
        question_window > /dev/null
        close_and_check first
        [ -z "$(settings_value analyticsConsentChosen)" ] || fail "closing stored an answer"
        expect_events 0

        start_and_wait second
        question_window > /dev/null
        close_and_check second
        expect_events 0
        ;;

    stored-yes-unanswered)
        sed -i 's|</PROPERTIES>|  <VALUE name="analyticsEnabled" val="1"/>\n</PROPERTIES>|' "$home/Brambletune/Brambletune.settings"
        start_and_wait first
        question_window > /dev/null
        # Time for an event that must not be sent (nothing to watch for).
        sleep 1
        expect_events 0
        close_and_check first
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
