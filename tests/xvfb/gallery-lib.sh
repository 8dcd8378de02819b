# Shared by the gallery's window tests: sourced after the script has set state_dir (the Xvfb
# fixture's folder) and snapshot_dir. Points DISPLAY at the fixture, makes a scratch folder $work
# (the gallery's output goes to $work/out), stops the gallery started as $gallery_pid on exit, and
# gives fail and the waits for the gallery's output lines.

DISPLAY=$(cat "$state_dir/display")
export DISPLAY
mkdir -p "$snapshot_dir"
work=$(mktemp -d)
gallery_pid=""

cleanup() {
    if [ -n "$gallery_pid" ]; then
        kill "$gallery_pid" 2> /dev/null || true
        wait "$gallery_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- gallery output" >&2
    cat "$work/out" >&2 || true
    exit 1
}

# Waits up to 30 s for a line matching the pattern $2 (grep's -e, or -Fe for a plain text, as $1)
# in the gallery's output.
wait_for_match() {
    for _ in $(seq 300); do
        if grep -q "$1" "$2" "$work/out" 2> /dev/null; then
            return 0
        fi
        if ! kill -0 "$gallery_pid" 2> /dev/null; then
            fail "the gallery ended before printing '$2'"
        fi
        sleep 0.1
    done
    fail "no '$2' within 30 s"
}

# Waits for a line matching the regular expression $1, or holding the text $1.
wait_for_line() { wait_for_match -e "$1"; }
wait_for_text() { wait_for_match -Fe "$1"; }
