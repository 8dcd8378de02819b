# Shared by the gallery's window tests (run through on-xvfb.sh, which sets DISPLAY): sourced after
# the script has set snapshot_dir. Makes a scratch folder $work (the gallery's output goes to
# $work/out), stops the gallery started as $gallery_pid on exit, and gives fail and the waits for
# the gallery's output lines.

# shellcheck source=waits.sh
source "$(dirname "$0")/waits.sh"

[ -n "${DISPLAY:-}" ] || { echo "FAIL: no DISPLAY: run this through on-xvfb.sh" >&2; exit 1; }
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
trap 'exit 143' TERM

fail() {
    echo "FAIL: $*" >&2
    echo "--- gallery output" >&2
    cat "$work/out" >&2 || true
    exit 1
}

# start_gallery_with ARGUMENTS...: the gallery in the background, its output in $work/out.
start_gallery_with() {
    "$gallery" "$@" > "$work/out" 2>&1 &
    gallery_pid=$!
}

stop_gallery() {
    kill "$gallery_pid" 2> /dev/null || true
    wait "$gallery_pid" 2> /dev/null || true
    gallery_pid=""
}

gallery_running() { kill -0 "$gallery_pid" 2> /dev/null; }

# Whether the gallery has printed a line matching $2 (grep's -e, or -Fe for a plain text, as $1),
# or has ended.
printed_or_ended() { grep -q "$1" "$2" "$work/out" 2> /dev/null || ! gallery_running; }

# Waits up to 30 s for a line matching the pattern $2 (grep's -e, or -Fe for a plain text, as $1)
# in the gallery's output.
wait_for_match() {
    wait_until 30 printed_or_ended "$1" "$2" || true
    grep -q "$1" "$2" "$work/out" 2> /dev/null && return 0
    gallery_running || fail "the gallery ended before printing '$2'"
    fail "no '$2' within $(scaled 30) s"
}

# Waits for a line matching the regular expression $1, or holding the text $1.
wait_for_line() { wait_for_match -e "$1"; }
wait_for_text() { wait_for_match -Fe "$1"; }

# The id of the gallery's window, once it is mapped.
gallery_window() {
    local found
    wait_until 30 xdotool search --onlyvisible --limit 1 --name "^Brambletune gallery$" > /dev/null 2>&1 \
        || fail "no gallery window within $(scaled 30) s"
    found=$(xdotool search --onlyvisible --limit 1 --name "^Brambletune gallery$")
    echo "$found"
}

# Number of distinct colours in a capture of window $1 (written to $2).
capture_colours() {
    import -window "$1" "$2" 2> /dev/null && convert "$2" -format "%k" info:
}

# Waits until a capture of window $1 shows more than $2 colours, the painted page rather than a
# blank frame; the last capture is left in $3.
wait_for_painted() {
    painted() { local c; c=$(capture_colours "$1" "$3") && [ "$c" -gt "$2" ]; }
    wait_until 30 painted "$@" || fail "the window's capture never showed more than $2 colours within $(scaled 30) s"
}

# The id of the gallery's newest visible window other than its main window, if any.
popup_window() {
    local main
    main=$(xdotool search --onlyvisible --limit 1 --name "^Brambletune gallery$" 2> /dev/null) || return 1
    xdotool search --onlyvisible --pid "$gallery_pid" 2> /dev/null | grep -vx "$main" | tail -n 1 | grep .
}

# Waits for the call-out box (or menu, or alert) that the gallery has just opened: its window
# shown and painted. Its id is left in $box.
wait_for_box() {
    wait_until 30 popup_window > /dev/null || fail "no popup window within $(scaled 30) s"
    box=$(popup_window)
    wait_for_painted "$box" 8 "$work/box.png"
}

no_popup_window() { ! popup_window > /dev/null; }

# wait_for_box_closed CLOSED_LINE: waits for the box's window to leave the screen and for the
# gallery's CLOSED_LINE. Under load the gallery's message loop can sleep with the box's dismissal
# half done (its window still mapped, the message that lets go of it not yet handled) until the
# next X event wakes it: each poll moves the pointer by a pixel, as a musician's hand would.
nudge=1
box_closed() {
    xdotool mousemove_relative -- "$nudge" 0
    nudge=$((-nudge))
    no_popup_window && grep -q -e "$1" "$work/out"
}
wait_for_box_closed() {
    wait_until 30 box_closed "$1" && return 0
    no_popup_window || fail "the box still shows after $(scaled 30) s"
    fail "no '$1' within $(scaled 30) s"
}

# close_box_with_escape CLOSED_LINE: Escape to the open box, which must close.
close_box_with_escape() {
    xdotool key Escape
    wait_for_box_closed "$1"
}
