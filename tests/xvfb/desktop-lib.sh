# Shared by the desktop program's end-to-end scripts (run through on-xvfb.sh, which sets DISPLAY):
# source it after setting scenario, program and send_delete. It makes a scratch folder ($work), a
# private JACK server name, a home folder ($home) with sync record off and the usage-event question
# answered, and the helpers below. Waits take their deadlines from waits.sh.

# shellcheck source=waits.sh
source "$(dirname "${BASH_SOURCE[0]}")/waits.sh"

[ -n "${DISPLAY:-}" ] || { echo "FAIL: no DISPLAY: run this through on-xvfb.sh" >&2; exit 1; }
work=$(mktemp -d)
# Process ids repeat (each test has its own process ids under on-xvfb.sh): a random part too.
server="bramble-app-$$-$RANDOM$RANDOM"
export JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
jackd_pid=""
program_pids=()
title="Brambletune 0.488"

cleanup() {
    for pid in "${program_pids[@]}"; do
        kill -9 "$pid" 2> /dev/null || true
    done
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2> /dev/null || true
        wait "$jackd_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM

fail() {
    echo "FAIL ($scenario): $*" >&2
    for file in "$work"/out*; do
        [ -e "$file" ] && { echo "--- $file" >&2; cat "$file" >&2; }
    done
    exit 1
}

# A home folder whose settings turn sync record off and answer the usage-event question.
make_home() {
    mkdir -p "$1/Brambletune"
    cat > "$1/Brambletune/Brambletune.settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="syncRecord" val="0"/>
  <VALUE name="analyticsEnabled" val="0"/>
  <VALUE name="analyticsConsentChosen" val="1"/>
</PROPERTIES>
XML
}

jack_answers() { jack_lsp > /dev/null 2>&1; }

start_jack() {
    # The server dies with this script, however it ends.
    setpriv --pdeathsig KILL jackd -n "$server" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 < /dev/null &
    jackd_pid=$!
    wait_until 30 jack_answers || fail "the JACK server did not come up within $(scaled 30) s"
}

# start_program NAME HOME [ARGUMENTS...]: output (both streams) goes to $work/out-NAME.
start_program() {
    local name="$1" home="$2"
    shift 2
    HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" "$@" > "$work/out-$name" 2>&1 < /dev/null &
    program_pids+=($!)
    last_pid=$!
}

printed() { grep -qF -- "$2" "$work/out-$1" 2> /dev/null; }

# wait_for_line NAME TEXT [SECONDS]: waits for a line holding TEXT (default 30 s).
wait_for_line() {
    wait_until "${3:-30}" printed "$1" "$2" || fail "no '$2' from $1 within $(scaled "${3:-30}") s"
}

# Whether at least $1 windows titled $title show, the same ones a moment later (a window can be
# made again while it settles); their ids in $found.
windows_settled() {
    found=$(xdotool search --onlyvisible --name "^${title}\$" 2> /dev/null || true)
    [ "$(echo -n "$found" | grep -c .)" -ge "$1" ] || return 1
    sleep 0.2
    [ "$(xdotool search --onlyvisible --name "^${title}\$" 2> /dev/null || true)" = "$found" ]
}

# The ids of the program's visible windows, waiting up to 30 s for at least $1 of them.
windows() {
    local found=""
    wait_until 30 windows_settled "$1" || fail "fewer than $1 window(s) titled '$title' within $(scaled 30) s"
    echo "$found"
}

# "X Y WIDTH HEIGHT" of a window.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

ended() { ! kill -0 "$1" 2> /dev/null; }

# finish PID: waits up to 30 s for the process to end and sets exit_code.
finish() {
    exit_code=0
    wait_until 30 ended "$1" || fail "process $1 did not end within $(scaled 30) s"
    wait "$1" || exit_code=$?
}

# in_order NAME LINE...: the lines appear in this order in the output of NAME.
in_order() {
    local name="$1" at=0 line found
    shift
    for line in "$@"; do
        found=$(grep -nF -- "$line" "$work/out-$name" | awk -F: -v after="$at" '$1 > after { print $1; exit }')
        [ -n "$found" ] || fail "'$line' missing or out of order in $name"
        at="$found"
    done
}

# After a server loss the framework asserts once and the host keeps the lost device (and what it
# holds) for the rest of the process on purpose: server_lost=1 lets those reports through.
server_lost=0

clean_output() {
    local reports="$work/reports-$1"
    grep -E "JUCE Assertion|Leaked objects|LeakSanitizer|AddressSanitizer|runtime error" "$work/out-$1" > "$reports" || true
    if [ "$server_lost" = 1 ]; then
        grep -vE "juce_linux_JackAudio.cpp:549|Leaked objects detected|juce_LeakedObjectDetector.h" "$reports" > "$reports.left" || true
        mv "$reports.left" "$reports"
    fi
    if [ -s "$reports" ]; then
        cat "$reports" >&2
        fail "$1 reported an assertion, a leak or a sanitizer finding"
    fi
}

expect_clean_exit() {
    finish "$2"
    [ "$exit_code" = 0 ] || fail "$1 exited with $exit_code"
    clean_output "$1"
}

focused() { [ "$(xdotool getwindowfocus 2> /dev/null)" = "$1" ]; }

# Focuses the window and clicks into its margin, where nothing but the main component lies. The
# X server hands the events that follow to the program after these.
activate() {
    xdotool windowfocus "$1"
    wait_until 5 focused "$1" || fail "window $1 did not take the focus within $(scaled 5) s"
    xdotool mousemove --window "$1" 4 4 click 1
}

close_window() {
    "$send_delete" "$1" || fail "could not send WM_DELETE_WINDOW to $1"
}

start_lines=("Application initialise" "Log file: " "Main window creating" "Main window visible"
    "Creating main component behind splash" "Added loop track 1" "Added loop track 2" "Main component created"
    "Requesting microphone permission" "Audio callback registered"
    "Audio initialised; replacing splash with main component")
close_lines=("Close requested" "Application shutdown" "Shutting down audio device")

home="$work/home"
make_home "$home"

# Whether any program started here still runs (an ended one stays a zombie until the script
# waits for it).
programs_running() {
    local pid
    for pid in "${program_pids[@]}"; do
        case "$(ps -o stat= -p "$pid" 2> /dev/null || true)" in
            "" | Z*) ;;
            *) return 0 ;;
        esac
    done
    return 1
}

unsaved_prompt() { xdotool search --onlyvisible --name "^Unsaved changes\$" 2> /dev/null | sed -n 1p | grep .; }
asked_or_all_ended() { unsaved_prompt > /dev/null || ! programs_running; }
# The question gone for good (no other window made in its place a moment later), or the program too.
answered() {
    programs_running || return 0
    ! unsaved_prompt > /dev/null || return 1
    sleep 0.2
    ! unsaved_prompt > /dev/null
}

# Clicks "Don't save" on the question showing now, then waits a little for it to go.
click_dont_save() {
    local prompt shape WIDTH HEIGHT
    prompt=$(unsaved_prompt) || return 0
    shape=$(xdotool getwindowgeometry --shell "$prompt" 2> /dev/null) || return 1
    eval "$shape"
    xdotool mousemove --window "$prompt" $((WIDTH / 2)) $((HEIGHT * 95 / 100 - 14)) click 1 2> /dev/null || return 1
    wait_until 2 answered
}

# answer_dont_save: after a close, waits up to 10 s for the "Unsaved changes" question and
# clicks "Don't save", the middle one of its three buttons. A program that ends without asking
# (a scratch project is saved silently) needs no answer.
answer_dont_save() {
    wait_until 10 asked_or_all_ended || fail "no 'Unsaved changes' question within $(scaled 10) s"
    programs_running || return 0
    # The question's window can be replaced while it settles, and a click on the one that goes
    # is lost: click the one showing until the question has gone.
    wait_until 10 click_dont_save || fail "could not answer the 'Unsaved changes' question within $(scaled 10) s"
}

# start_in_named_project: the next start opens an empty named project of the library, so that a
# change asks "Unsaved changes" at close.
start_in_named_project() {
    local project="$home/.config/Brambletune/Loops/Named/project.xml"
    mkdir -p "$(dirname "$project")"
    echo '<brambletune-project version="1"><tracks/></brambletune-project>' > "$project"
    set_last_project "$project"
}

# set_last_project FILE: the project the next start opens.
set_last_project() {
    sed -i "s|</PROPERTIES>|  <VALUE name=\"lastProjectFile\" val=\"$1\"/>\n</PROPERTIES>|" "$home/Brambletune/Brambletune.settings"
}

# "WIDTH HEIGHT" of a window.
window_size() { geometry "$1" | cut -d' ' -f3-; }
sized() { [ "$(window_size "$1" 2> /dev/null)" = "$2 $3" ]; }

# wait_for_size WINDOW WIDTH HEIGHT: up to 10 s for the window to take that size.
wait_for_size() {
    wait_until 10 sized "$@" || fail "window $1 is $(window_size "$1" 2> /dev/null), not $2 x $3, after $(scaled 10) s"
}

# wait_for_handover NAME WINDOW: the hand-over from the splash logged and the window at the main
# window's 980 x 760. A debug build opening its JACK client beside other tests' servers has been
# seen to take over 30 s on a machine loaded 30 deep on 8 cores.
wait_for_handover() {
    wait_for_line "$1" "Audio initialised; replacing splash with main component" 60
    wait_for_size "$2" 980 760
}

# answer_with_return TITLE WHAT: the window titled TITLE shows and takes the focus (else fails
# with "the window WHAT did not take the focus"), and Return closes it.
answer_with_return() {
    local shown
    shown=$(wait_for_window "$1")
    xdotool windowfocus "$shown"
    wait_until 5 focused "$shown" || fail "the window $2 did not take the focus"
    xdotool key Return
    wait_for_no_window "$1"
}

# start_main: a JACK server and the program ("main") with its window after the hand-over,
# clicked into once; pid and window set.
start_main() {
    start_jack
    start_program main "$home"
    pid=$last_pid
    window=$(windows 1)
    wait_for_handover main "$window"
    activate "$window"
}

# Asks every window titled $title to close, and whether program NAME has heard a close.
ask_to_close() {
    local w
    printed "$1" "Close requested" && return 0
    for w in $(xdotool search --onlyvisible --name "^${title}\$" 2> /dev/null || true); do
        "$send_delete" "$w" 2> /dev/null || true
    done
    printed "$1" "Close requested"
}

# close_until_heard NAME: asks the main window to close until program NAME hears, up to 20 s.
# The window found at the start may have been made again since (it is made anew when it takes
# the native title bar, and under load later).
close_until_heard() {
    wait_until 20 ask_to_close "$1" || fail "$1 heard no close within $(scaled 20) s"
}

# The visible windows titled exactly $1 (none is fine).
titled() {
    xdotool search --onlyvisible --name "^$1\$" 2> /dev/null || true
}

# Whether exactly one window titled $1 shows, the same one a moment later; its id in $found.
one_titled() {
    found=$(titled "$1")
    [ "$(echo -n "$found" | grep -c .)" = 1 ] || return 1
    sleep 0.2
    [ "$(titled "$1")" = "$found" ]
}

# wait_for_window TITLE [SECONDS]: the id of the one visible window so titled, within 10 s.
wait_for_window() {
    local found=""
    wait_until "${2:-10}" one_titled "$1" || fail "no single window titled '$1' within $(scaled "${2:-10}") s"
    echo "$found"
}

no_window_titled() { [ -z "$(titled "$1")" ]; }

# wait_for_no_window TITLE: within 10 s.
wait_for_no_window() {
    wait_until 10 no_window_titled "$1" || fail "the window '$1' is still open after $(scaled 10) s"
}

# The program's (process $pid) visible windows other than its main window ($window).
popup_windows() {
    xdotool search --onlyvisible --pid "$pid" 2> /dev/null | grep -vx "$window" || true
}
popups_shown() { [ "$(popup_windows | grep -c .)" = "$1" ]; }

# wait_for_popups COUNT: up to 10 s for exactly COUNT of them.
wait_for_popups() {
    wait_until 10 popups_shown "$1" || fail "$(popup_windows | grep -c .) popup window(s), not $1, after $(scaled 10) s"
}

# open_cog_menu: clicks the cog (third from the right in the main window's header) and waits for
# its menu's window.
open_cog_menu() {
    local main_w
    read -r _ _ main_w _ <<< "$(geometry "$window")"
    xdotool mousemove --window "$window" $((main_w - 12 - 44 - 100 + 22)) 34 click 1
    wait_for_popups 1
}
