#!/usr/bin/env bash
# Runs a window test on an X server of its own: Xvfb -noreset on a free display from :100 up,
# serving once it writes the number to -displayfd, with the window-manager atoms interned, its
# state and the test's temporary folder (TMPDIR) in a folder of this run's own. Where the kernel allows, the test runs in
# namespaces of its own (process ids and a private /dev/shm), so that JACK servers of tests
# running side by side never meet, and whatever the test started ends with it. The X server and
# the test end when this script ends, however it ends.
#   on-xvfb.sh INTERN_ATOMS_TOOL COMMAND [ARGUMENTS...]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=waits.sh
source "$here/waits.sh"

intern_tool="$1"
shift

if ! command -v Xvfb > /dev/null; then
    echo "FAIL: Xvfb is not installed (scripts/install-deps installs it): window test not run" >&2
    exit 1
fi

state=$(mktemp -d "${TMPDIR:-/tmp}/bramble-xvfb.XXXXXX")
xvfb_pid=""
test_pid=""

stop() {
    if [ -n "$test_pid" ]; then
        kill -KILL "$test_pid" 2> /dev/null || true
        wait "$test_pid" 2> /dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2> /dev/null || true
        wait "$xvfb_pid" 2> /dev/null || true
    fi
    rm -rf "$state"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Display numbers from 100 up: the framework connects a program without DISPLAY to :0, so no
# test's server may take the low numbers that Xvfb -displayfd would pick by itself. The number is
# tried at random, so that tests starting together rarely try the same one; Xvfb takes it only if
# free (its lock file) and writes it to -displayfd once it serves.
display_written() {
    grep -qx "[0-9]\+" "$state/display" 2> /dev/null || ! kill -0 "$xvfb_pid" 2> /dev/null
}
for attempt in $(seq 20); do
    number=$((100 + RANDOM % 900))
    : > "$state/display"
    # The server dies with this script even when it is killed outright (the parent-death signal).
    setpriv --pdeathsig KILL Xvfb ":$number" -displayfd 3 -noreset -nolisten tcp -screen 0 2560x1600x24 \
        3> "$state/display" > "$state/xvfb.log" 2>&1 < /dev/null &
    xvfb_pid=$!
    wait_until 30 display_written || true
    grep -qx "[0-9]\+" "$state/display" 2> /dev/null && break
    kill -0 "$xvfb_pid" 2> /dev/null && break
    wait "$xvfb_pid" 2> /dev/null || true
    grep -qiE "Cannot establish any listening sockets|already running|server is already active" "$state/xvfb.log" || break
done

if ! grep -qx "[0-9]\+" "$state/display" 2> /dev/null; then
    if grep -qiE "Cannot establish any listening sockets|already running|server is already active" "$state/xvfb.log" 2> /dev/null; then
        cause=$(grep -m 1 -iE "Cannot establish|already (running|active)" "$state/xvfb.log")
        echo "FAIL: Xvfb found no free display number in $attempt tries: $cause" >&2
    elif ! kill -0 "$xvfb_pid" 2> /dev/null; then
        cause=$(grep -m 1 -iE "fatal|error|failed|cannot" "$state/xvfb.log" || tail -n 1 "$state/xvfb.log" || true)
        echo "FAIL: Xvfb could not start: ${cause:-it printed nothing}" >&2
    else
        echo "FAIL: Xvfb named no display within $(scaled 30) s" >&2
    fi
    exit 1
fi

DISPLAY=":$(cat "$state/display")"
export DISPLAY
wait_until 10 "$intern_tool" 2> /dev/null || { echo "FAIL: could not intern the window-manager atoms on $DISPLAY" >&2; exit 1; }

mkdir "$state/tmp"
export TMPDIR="$state/tmp"
echo "Xvfb on $DISPLAY (process $xvfb_pid), state in $state"

# Process ids and /dev/shm of the test's own: when unshare ends, the kernel ends every process
# of the test with it.
namespaces=(unshare --mount --pid --fork --kill-child --mount-proc --propagation private)
[ "$(id -u)" = 0 ] || namespaces+=(--map-root-user)
if "${namespaces[@]}" sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm' 2> /dev/null; then
    setpriv --pdeathsig KILL "${namespaces[@]}" \
        sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"' on-xvfb "$@" &
else
    echo "note: no namespaces of its own here (unshare refused): JACK servers of parallel tests share /dev/shm" >&2
    "$@" &
fi
test_pid=$!

code=0
wait "$test_pid" || code=$?
test_pid=""
exit "$code"
