#!/usr/bin/env bash
# The gallery's Ports page on the fixture's Xvfb: captured at scale 1 and 2 (the scale 2 capture
# twice as wide); at scale 1 a click on the audio block's "Hide all" stores every key of the
# present input device after the kept key of the other one, the repeated key once.
#   ports-test.sh STATE_DIR GALLERY SNAPSHOT_DIR
set -euo pipefail

state_dir="$1"
gallery="$2"
snapshot_dir="$3"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

expected='gallery: hiddenAudioInputs = ["Studio 8 | Stereo 7/8", "USB Duo | Stereo 1/2", "USB Duo | In 1", "USB Duo | In 2"]'

declare -A widths
for scale in 1 2; do
    "$gallery" --scale "$scale" --page Ports --open buttons > "$work/out" 2>&1 &
    gallery_pid=$!
    wait_for_text "gallery: opened buttons"
    window=$(xdotool search --sync --limit 1 --name "^Brambletune gallery$")
    sleep 0.5

    file="$snapshot_dir/gallery-ports@${scale}x.png"
    import -window "$window" "$file"
    widths[$scale]=$(identify -format "%w" "$file")

    if [ "$scale" = 1 ]; then
        read -r _ _ _ _ _ x y < <(grep "^gallery: ports hide all at " "$work/out" | head -n 1)
        xdotool mousemove --sync "$x" "$y" click 1
        wait_for_text "$expected"
        sleep 0.3
        import -window "$window" "$snapshot_dir/gallery-ports-hidden@1x.png"
    fi

    kill "$gallery_pid" 2> /dev/null || true
    wait "$gallery_pid" 2> /dev/null || true
    gallery_pid=""
done

[ "${widths[2]}" -ge $(( 2 * widths[1] - 4 )) ] && [ "${widths[2]}" -le $(( 2 * widths[1] + 4 )) ] \
    || fail "scale 2 is ${widths[2]} px wide, scale 1 ${widths[1]} px"
echo "ports page: passed"
