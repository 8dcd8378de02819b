#!/usr/bin/env bash
# The desktop program's screenshot run end to end, on an Xvfb of their own (run through on-xvfb.sh)
# or without a display.
#   screenshot-test.sh SCENARIO PROGRAM SEND_WM_DELETE SERVER_SCRIPT
# Scenarios: capture, order, list, bad-input, no-display, fresh-home, no-network. Each run must end with
# its exit code and print no assertion, leak or sanitizer report.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
server_script="$4"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

presets=(desktop-4k desktop-1080 tablet10-landscape tablet7-landscape tablet-portrait phone-landscape
    phone-portrait-pads-bottom phone-portrait-pads-top)
declare -A sizes=([desktop-4k]="3840 2160" [desktop-1080]="1920 1080" [tablet10-landscape]="2560 1600"
    [tablet7-landscape]="1920 1200" [tablet-portrait]="1600 2560" [phone-landscape]="2340 1080"
    [phone-portrait-pads-bottom]="1080 1920" [phone-portrait-pads-top]="1080 1920")
server_pid=""

stop_server() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2> /dev/null || true
        wait "$server_pid" 2> /dev/null || true
    fi
    cleanup
}
trap stop_server EXIT

# shoot NAME HOME ARGUMENTS...: a screenshot run in $work/cwd; waits up to 500 s (a debug build on
# a loaded machine; stretched by the time scale), sets exit_code.
shoot() {
    local name="$1" run_home="$2"
    shift 2
    mkdir -p "$work/cwd"
    (cd "$work/cwd" && HOME="$run_home" XDG_CONFIG_HOME="$run_home/.config" "$program" --screenshot "$@" \
        > "$work/out-$name" 2>&1 < /dev/null) &
    local pid=$!
    program_pids+=("$pid")
    wait_until 500 ended "$pid" || fail "the run $name did not end within $(scaled 500) s"
    exit_code=0
    wait "$pid" || exit_code=$?
    clean_output "$name"
}

expect_code() {
    [ "$exit_code" = "$1" ] || fail "$2 exited with $exit_code, not $1"
}

count_lines() {
    grep -cF -- "$2" "$work/out-$1" || true
}

# check_png FILE WIDTH HEIGHT MAX_FLAT_SHARE: an 8-bit RGB PNG of that size whose share of
# pixels in the flat base colour 0x0a0e1f is at most MAX_FLAT_SHARE.
check_png() {
    local file="$1" width="$2" height="$3"
    [ -f "$file" ] || fail "no $file"
    pngcheck -v "$file" > "$work/pngcheck" 2>&1 || { cat "$work/pngcheck" >&2; fail "pngcheck rejects $file"; }
    grep -qF "$width x $height image, 24-bit RGB" "$work/pngcheck" || { cat "$work/pngcheck" >&2; fail "$file: not ${width}x$height 8-bit RGB"; }
    /usr/bin/python3 - "$file" "$width" "$height" "$4" << 'PY' || fail "$file: $(cat "$work/pil" 2> /dev/null)"
import sys
import numpy
from PIL import Image
path, width, height, share = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
image = Image.open(path)
assert image.size == (width, height), image.size
assert image.mode == "RGB", image.mode
pixels = numpy.asarray(image)
flat = numpy.all(pixels == (0x0A, 0x0E, 0x1F), axis=2).sum() / (width * height)
assert flat <= share, f"{flat:.3f} of the pixels are the flat colour"
PY
}

case "$scenario" in
    capture)
        shoot all "$home" --out-dir "$work/shots dir"
        expect_code 0 "the run"
        in_order all "[screenshot] capturing 8 preset(s) to $work/shots dir" "[screenshot] done"
        [ "$(count_lines all "GL render failed")" = 0 ] || fail "the OpenGL pass failed on the display"
        wrote=()
        for preset in "${presets[@]}"; do
            read -r w h <<< "${sizes[$preset]}"
            wrote+=("[screenshot] wrote $work/shots dir/$preset.png (${w}x$h)")
        done
        in_order all "${wrote[@]}" "[screenshot] done"
        for preset in "${presets[@]}"; do
            read -r w h <<< "${sizes[$preset]}"
            check_png "$work/shots dir/$preset.png" "$w" "$h" 0.01
        done
        if xdotool search --name "^${title}\$" > /dev/null 2>&1; then
            fail "the screenshot run opened a window"
        fi
        [ ! -e "$work/cwd/tmp_screenshots" ] || fail "the default folder was made besides --out-dir"
        ;;

    order)
        shoot order "$home" --out-dir "$work/order" --preset phone-landscape --preset desktop-4k
        expect_code 0 "the run of two presets"
        in_order order "[screenshot] capturing 2 preset(s) to $work/order" "[screenshot] wrote $work/order/desktop-4k.png" \
            "[screenshot] wrote $work/order/phone-landscape.png" "[screenshot] done"
        [ "$(ls "$work/order" | wc -l)" = 2 ] || fail "more than two files: $(ls "$work/order")"
        ;;

    list)
        shoot list "$home" --list
        expect_code 0 "--list"
        [ "$(count_lines list "[screenshot] preset: ")" = 8 ] || fail "not eight presets listed"
        in_order list "[screenshot] preset: desktop-4k 3840x2160" "[screenshot] preset: phone-portrait-pads-top 1080x1920"
        [ -d "$work/cwd/tmp_screenshots" ] || fail "--list made no tmp_screenshots"
        [ -z "$(ls "$work/cwd/tmp_screenshots")" ] || fail "--list captured something"
        ;;

    bad-input)
        shoot unknown "$home" --preset nope --preset
        expect_code 1 "an unknown preset"
        grep -qF "[screenshot] no presets matched; nothing to capture" "$work/out-unknown" || fail "no message for the unknown preset"

        touch "$work/a-file"
        shoot under-file "$home" --out-dir "$work/a-file/shots"
        expect_code 1 "an --out-dir under a file"
        grep -qF "[screenshot] could not create output dir $work/a-file/shots: " "$work/out-under-file" || fail "no message for the folder"

        mkdir -p "$work/blocked/desktop-1080.png"
        shoot blocked "$home" --out-dir "$work/blocked" --preset desktop-1080 --preset phone-landscape
        expect_code 1 "a folder in place of a PNG"
        grep -qF "[screenshot] could not open $work/blocked/desktop-1080.png for writing" "$work/out-blocked" || fail "no message for the folder in the way"
        in_order blocked "[screenshot] wrote $work/blocked/phone-landscape.png" "[screenshot] 1 preset(s) failed"
        check_png "$work/blocked/phone-landscape.png" 2340 1080 0.01
        ;;

    no-display)
        mkdir -p "$work/cwd"
        code=0
        (cd "$work/cwd" && timeout "$(scaled 500)" env -u DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" "$program" --screenshot \
            --out-dir "$work/flat" > "$work/out-flat" 2>&1 < /dev/null) || code=$?
        [ "$code" = 0 ] || fail "exited with $code without a display"
        clean_output flat
        [ "$(count_lines flat "[screenshot] GL render failed; falling back to flat background")" = 8 ] || fail "not eight fallback lines"
        for preset in "${presets[@]}"; do
            read -r w h <<< "${sizes[$preset]}"
            check_png "$work/flat/$preset.png" "$w" "$h" 1.0
        done
        ;;

    fresh-home)
        fresh="$work/fresh-home"
        mkdir -p "$fresh"
        shoot fresh "$fresh" --out-dir "$work/shots" --preset phone-landscape
        expect_code 0 "the run with a fresh home"
        [ ! -e "$fresh/Brambletune/Brambletune.settings" ] || fail "the run wrote a settings file"
        ;;

    no-network)
        cat > "$home/Brambletune/Brambletune.settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="syncRecord" val="0"/>
  <VALUE name="analyticsEnabled" val="1"/>
  <VALUE name="analyticsConsentChosen" val="1"/>
  <VALUE name="analyticsInstallId" val="0123456789abcdef0123456789abcdef"/>
</PROPERTIES>
XML
        cp "$home/Brambletune/Brambletune.settings" "$work/settings-before"
        echo '{}' > "$work/server-config.json"
        : > "$work/requests.jsonl"
        /usr/bin/python3 "$server_script" --config "$work/server-config.json" --log "$work/requests.jsonl" \
            --port-file "$work/port" --timeout 170 > "$work/server.log" 2>&1 < /dev/null &
        server_pid=$!
        wait_until 10 test -s "$work/port" || fail "the loopback server did not start within $(scaled 10) s"
        export BRAMBLETUNE_SERVICE_ADDRESS="http://127.0.0.1:$(cat "$work/port")"
        shoot consent "$home" --out-dir "$work/shots" --preset desktop-1080 --preset phone-landscape
        expect_code 0 "the run with consent on"
        # Time for a request that must not come (nothing to watch for).
        sleep 1
        [ ! -s "$work/requests.jsonl" ] || fail "the server got requests: $(cat "$work/requests.jsonl")"
        cmp "$work/settings-before" "$home/Brambletune/Brambletune.settings" || fail "the settings file changed"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac
