#!/usr/bin/env bash
# Tests of the window tests' own harness: on-xvfb.sh and waits.sh.
#   harness-test.sh SCENARIO INTERN_ATOMS_TOOL
# Scenarios:
#   time-scale   BRAMBLE_TEST_TIME_SCALE: numbers from 1 stretch the deadlines; anything else
#                counts as 1, with one line saying so.
#   no-xvfb      without Xvfb on the PATH the run fails with one line naming the cause.
#   no-display   an Xvfb that finds no free display fails the run with one line naming it.
#   killed       the run killed outright (SIGKILL) takes its X server, its JACK server and the
#                test's programs with it.
set -euo pipefail

scenario="$1"
intern_tool="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL ($scenario): $*" >&2
    exit 1
}

# A PATH of the tools on-xvfb.sh needs, without Xvfb, and with $work/fake first.
mkdir -p "$work/bin" "$work/fake"
for tool in bash env dirname mktemp awk grep cat rm mkdir id sh setpriv unshare mount tail sleep kill seq; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
bare_path="$work/fake:$work/bin"

case "$scenario" in
    time-scale)
        # value  scale  line
        cases=("|1.0|" "1|1.0|" "2|2.0|" "2.5|2.5|" "abc|1.0|taken as 1" "0.5|1.0|taken as 1" "-3|1.0|taken as 1"
            "1e3|1.0|taken as 1" "2x|1.0|taken as 1")
        for entry in "${cases[@]}"; do
            IFS="|" read -r value scale line <<< "$entry"
            got=$(BRAMBLE_TEST_TIME_SCALE="$value" bash -c "source '$here/waits.sh' && scaled 1" 2> "$work/err")
            [ "$got" = "$scale" ] || fail "'$value' gives a scale of $got, not $scale"
            if [ -n "$line" ]; then
                [ "$(grep -c . "$work/err")" = 1 ] && grep -qF "'$value' is not a number from 1: $line" "$work/err" \
                    || fail "'$value' printed: $(cat "$work/err")"
            else
                [ ! -s "$work/err" ] || fail "'$value' printed: $(cat "$work/err")"
            fi
        done
        # A wait gives up at its stretched deadline, not before.
        start=$EPOCHREALTIME
        BRAMBLE_TEST_TIME_SCALE=3 bash -c "source '$here/waits.sh' && ! wait_until 0.2 false" || fail "a wait on false succeeded"
        took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
        [ "$took" -ge 600 ] || fail "a wait of 0.2 s at scale 3 gave up after $took ms"
        ;;

    no-xvfb)
        code=0
        PATH="$bare_path" "$work/bin/bash" "$here/on-xvfb.sh" "$intern_tool" true > "$work/out" 2> "$work/err" || code=$?
        [ "$code" = 1 ] || fail "exited with $code"
        [ "$(grep -c . "$work/err")" = 1 ] && grep -qF "Xvfb is not installed" "$work/err" || fail "printed: $(cat "$work/err")"
        ;;

    no-display)
        # What Xvfb prints when every display it tries is taken.
        cat > "$work/fake/Xvfb" << 'EOF'
#!/bin/sh
echo "_XSERVTransSocketUNIXCreateListener: ...SocketCreateListener() failed" >&2
echo "(EE) Fatal server error:" >&2
echo "(EE) Cannot establish any listening sockets - Make sure an X server isn't already running(EE)" >&2
exit 1
EOF
        chmod +x "$work/fake/Xvfb"
        code=0
        PATH="$bare_path" "$work/bin/bash" "$here/on-xvfb.sh" "$intern_tool" true > "$work/out" 2> "$work/err" || code=$?
        [ "$code" = 1 ] || fail "exited with $code"
        [ "$(grep -c . "$work/err")" = 1 ] && grep -qF "Xvfb found no free display number in 20 tries: (EE) Cannot establish" "$work/err" \
            || fail "printed: $(cat "$work/err")"
        ;;

    killed)
        command -v jackd > /dev/null || { echo "SKIP: jackd is not installed"; exit 77; }
        # The test starts a JACK server and a program, writes their process ids and waits.
        cat > "$work/test.sh" << 'EOF'
#!/usr/bin/env bash
jackd -n "harness-$RANDOM$RANDOM" -d dummy > /dev/null 2>&1 &
echo "$!" > "$1/jackd"
sleep 612.3456 &
echo "$!" > "$1/program"
wait
EOF
        chmod +x "$work/test.sh"
        # Its state folder in $work, which this script removes: a run killed outright cannot.
        TMPDIR="$work" "$here/on-xvfb.sh" "$intern_tool" "$work/test.sh" "$work" > "$work/out" 2>&1 &
        wrapper=$!
        started() { [ -s "$work/program" ] && [ -s "$work/jackd" ]; }
        source "$here/waits.sh"
        wait_until 30 started || fail "the test did not start: $(cat "$work/out")"
        xvfb=$(sed -n 's/^Xvfb on :[0-9]* (process \([0-9]*\)).*/\1/p' "$work/out")
        [ -n "$xvfb" ] && kill -0 "$xvfb" || fail "no X server named: $(cat "$work/out")"
        # The test's processes by their names: their ids are those of the test's own namespace.
        pgrep -f "harness-.* -d dummy" > /dev/null || fail "no JACK server running"
        kill -KILL "$wrapper"
        wait "$wrapper" 2> /dev/null || true
        all_gone() {
            ! kill -0 "$xvfb" 2> /dev/null && ! pgrep -f "$work/test.sh" > /dev/null && ! pgrep -fx "sleep 612.3456" > /dev/null \
                && ! pgrep -f "jackd -n harness-" > /dev/null
        }
        wait_until 10 all_gone \
            || fail "left running: $(ps -o pid=,args= -p "$xvfb" || true) $(pgrep -af "$work/test.sh|sleep 612.3456|jackd -n harness-" || true)"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
