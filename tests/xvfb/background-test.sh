#!/usr/bin/env bash
# The gallery's Background page on the fixture's Xvfb, captured at scale 1 and 2: the OpenGL
# plasma shows behind the page (many colours where the page itself draws nothing), the halos in
# their tints, and the capture at scale 2 is twice as wide.
#   background-test.sh STATE_DIR GALLERY SNAPSHOT_DIR
set -euo pipefail

state_dir="$1"
gallery="$2"
snapshot_dir="$3"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

declare -A widths
for scale in 1 2; do
    "$gallery" --scale "$scale" --page Background > "$work/out" 2>&1 &
    gallery_pid=$!
    for _ in $(seq 300); do
        grep -q "^gallery: window open" "$work/out" 2> /dev/null && break
        kill -0 "$gallery_pid" 2> /dev/null || fail "the gallery ended early"
        sleep 0.1
    done
    window=$(xdotool search --sync --limit 1 --name "^Brambletune gallery$")
    # The first frames can take a few seconds on a busy machine: capture until they show.
    file="$snapshot_dir/gallery-background@${scale}x.png"
    for attempt in $(seq 30); do
        sleep 1
        import -window "$window" "$file"
        width=$(identify -format "%w" "$file")
        height=$(identify -format "%h" "$file")

        # A band across the top of the page, above the halos: plasma only.
        band=$(convert "$file" -crop "$(( width - 40 * scale ))x$(( 60 * scale ))+$(( 20 * scale ))+$(( 90 * scale ))" \
            -format "%k" info:)
        # Red less green at the centres of the first halo (recording, pink) and the third
        # (playing, green): the plasma alone never differs by that much between two places.
        centre_y=$(( 56 * scale + (height - 56 * scale) * 45 / 100 ))
        redness() {
            convert "$file" -crop "8x8+$(( width * $1 / 8 - 4 ))+$(( centre_y - 4 ))" -scale 1x1\! \
                -format "%[fx:int(255*(r-g))]" info:
        }
        recording=$(redness 1)
        playing=$(redness 5)
        [ "$band" -gt 40 ] && [ $(( recording - playing )) -gt 20 ] && break
    done

    widths[$scale]=$width
    echo "$file: ${width} px wide, plasma band ${band} colours, red less green ${recording} and ${playing}" \
        "at two halo centres (${attempt} s)"
    [ "$band" -gt 40 ] || fail "no plasma behind the page at scale $scale"
    [ $(( recording - playing )) -gt 20 ] || fail "no halos at scale $scale"

    kill "$gallery_pid" 2> /dev/null || true
    wait "$gallery_pid" 2> /dev/null || true
    gallery_pid=""
done

[ "${widths[2]}" -ge $(( 2 * widths[1] - 4 )) ] && [ "${widths[2]}" -le $(( 2 * widths[1] + 4 )) ] \
    || fail "scale 2 is ${widths[2]} px wide, scale 1 ${widths[1]} px"
echo "background capture: passed"
