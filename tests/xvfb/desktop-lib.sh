# Shared by the desktop program's end-to-end scripts: source it after setting scenario, state_dir,
# program and send_delete. It makes a scratch folder ($work), a private JACK server name, a home
# folder ($home) with sync record off and the usage-event question answered, and the helpers below.
DISPLAY=$(cat "$state_dir/display")
export DISPLAY
work=$(mktemp -d)
server="bramble-app-$$"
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

start_jack() {
    jackd -n "$server" -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 < /dev/null &
    jackd_pid=$!
    for _ in $(seq 300); do
        jack_lsp > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the JACK server did not come up"
}

# start_program NAME HOME [ARGUMENTS...]: output (both streams) goes to $work/out-NAME.
start_program() {
    local name="$1" home="$2"
    shift 2
    HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" "$@" > "$work/out-$name" 2>&1 < /dev/null &
    program_pids+=($!)
    last_pid=$!
}

# wait_for_line NAME TEXT [TENTHS]: waits for a line holding TEXT (default 30 s).
wait_for_line() {
    for _ in $(seq "${3:-300}"); do
        grep -qF -- "$2" "$work/out-$1" 2> /dev/null && return 0
        sleep 0.1
    done
    fail "no '$2' from $1"
}

# The ids of the program's visible windows, waiting up to 30 s for at least $1 of them.
windows() {
    for _ in $(seq 300); do
        local found
        found=$(xdotool search --onlyvisible --name "^${title}\$" 2> /dev/null || true)
        if [ "$(echo -n "$found" | grep -c .)" -ge "$1" ]; then
            # Settled: the same windows a moment later.
            sleep 0.2
            if [ "$(xdotool search --onlyvisible --name "^${title}\$" 2> /dev/null || true)" = "$found" ]; then
                echo "$found"
                return 0
            fi
        fi
        sleep 0.1
    done
    fail "fewer than $1 window(s) titled '$title'"
}

# "X Y WIDTH HEIGHT" of a window.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# finish PID: waits up to 30 s for the process to end and sets exit_code.
finish() {
    for _ in $(seq 300); do
        kill -0 "$1" 2> /dev/null || break
        sleep 0.1
    done
    exit_code=0
    kill -0 "$1" 2> /dev/null && fail "process $1 did not end within 30 s"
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

# Focuses the window and clicks into its margin, where nothing but the main component lies.
activate() {
    xdotool windowfocus "$1"
    sleep 0.3
    xdotool mousemove --window "$1" 4 4 click 1
    sleep 0.3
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

# answer_dont_save: after a close, waits up to 10 s for the "Unsaved changes" question and
# clicks "Don't save", the middle one of its three buttons. A program that ends without asking
# (a scratch project is saved silently) needs no answer.
answer_dont_save() {
    local prompt="" pid running
    for _ in $(seq 100); do
        prompt=$(xdotool search --onlyvisible --name "^Unsaved changes\$" 2> /dev/null | head -n 1 || true)
        [ -n "$prompt" ] && break
        running=0
        for pid in "${program_pids[@]}"; do
            # An ended program stays a zombie until the script waits for it.
            case "$(ps -o stat= -p "$pid" 2> /dev/null || true)" in
                "" | Z*) ;;
                *) running=1 ;;
            esac
        done
        [ "$running" = 1 ] || return 0
        sleep 0.1
    done
    [ -n "$prompt" ] || fail "no 'Unsaved changes' question"
    # The question's window can be replaced while it settles: a click that finds its window gone
    # goes to the one showing then.
    local attempt shape WIDTH HEIGHT
    for attempt in $(seq 30); do
        sleep 0.3
        if shape=$(xdotool getwindowgeometry --shell "$prompt" 2> /dev/null); then
            eval "$shape"
            xdotool mousemove --window "$prompt" $((WIDTH / 2)) $((HEIGHT * 95 / 100 - 14)) click 1 2> /dev/null && return 0
        fi
        prompt=$(xdotool search --onlyvisible --name "^Unsaved changes\$" 2> /dev/null | head -n 1 || true)
    done
    fail "could not answer the 'Unsaved changes' question"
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
