#!/usr/bin/env bash
# The gallery's Ports page (run through on-xvfb.sh): captured at scale 1 and 2 (the scale 2 capture
# twice as wide); at scale 1 a click on the audio block's "Hide all" stores every key of the
# present input device after the kept key of the other one, the repeated key once.
#   ports-test.sh GALLERY SNAPSHOT_DIR
set -euo pipefail

gallery="$1"
snapshot_dir="$2"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

expected='gallery: hiddenAudioInputs = ["Studio 8 | Stereo 7/8", "USB Duo | Stereo 1/2", "USB Duo | In 1", "USB Duo | In 2"]'

declare -A widths
for scale in 1 2; do
    start_gallery_with --scale "$scale" --page Ports --open buttons
    wait_for_text "gallery: opened buttons"
    window=$(gallery_window)
    file="$work/gallery-ports@${scale}x.png"
    wait_for_painted "$window" 50 "$file"
    cp "$file" "$snapshot_dir/"
    widths[$scale]=$(identify -format "%w" "$file")

    if [ "$scale" = 1 ]; then
        read -r _ _ _ _ _ x y < <(grep "^gallery: ports hide all at " "$work/out" | sed -n 1p)
        xdotool mousemove --sync "$x" "$y" click 1
        wait_for_text "$expected"
        # The page repainted after the click: a capture that differs from the one before it.
        hidden="$work/gallery-ports-hidden@1x.png"
        repainted() { import -window "$window" "$hidden" && ! cmp -s <(convert "$file" rgb:-) <(convert "$hidden" rgb:-); }
        wait_until 10 repainted || fail "the page did not repaint after the click within $(scaled 10) s"
        cp "$hidden" "$snapshot_dir/"
    fi

    stop_gallery
done

[ "${widths[2]}" -ge $(( 2 * widths[1] - 4 )) ] && [ "${widths[2]}" -le $(( 2 * widths[1] + 4 )) ] \
    || fail "scale 2 is ${widths[2]} px wide, scale 1 ${widths[1]} px"
echo "ports page: passed"
