#!/usr/bin/env bash
# The gallery's Background page (run through on-xvfb.sh), captured at scale 1 and 2: the OpenGL
# plasma shows behind the page (many colours where the page itself draws nothing), the halos in
# their tints, and the capture at scale 2 is twice as wide.
#   background-test.sh GALLERY SNAPSHOT_DIR
set -euo pipefail

gallery="$1"
snapshot_dir="$2"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

declare -A widths
for scale in 1 2; do
    start_gallery_with --scale "$scale" --page Background
    wait_for_line "^gallery: window open"
    window=$(gallery_window)
    # The first frames can take a few seconds on a busy machine: capture until they show.
    file="$work/gallery-background@${scale}x.png"
    band=0 recording=0 playing=0
    redness() {
        convert "$file" -crop "8x8+$(( width * $1 / 8 - 4 ))+$(( centre_y - 4 ))" -scale 1x1\! \
            -format "%[fx:int(255*(r-g))]" info:
    }
    background_shows() {
        import -window "$window" "$file" || return 1
        width=$(identify -format "%w" "$file")
        height=$(identify -format "%h" "$file")

        # A band across the top of the page, above the halos: plasma only.
        band=$(convert "$file" -crop "$(( width - 40 * scale ))x$(( 60 * scale ))+$(( 20 * scale ))+$(( 90 * scale ))" \
            -format "%k" info:)
        # Red less green at the centres of the first halo (recording, pink) and the third
        # (playing, green): the plasma alone never differs by that much between two places.
        centre_y=$(( 56 * scale + (height - 56 * scale) * 45 / 100 ))
        recording=$(redness 1)
        playing=$(redness 5)
        [ "$band" -gt 40 ] && [ $(( recording - playing )) -gt 20 ]
    }
    started=$SECONDS
    wait_until 30 background_shows || true

    widths[$scale]=$width
    cp "$file" "$snapshot_dir/"
    echo "$file: ${width} px wide, plasma band ${band} colours, red less green ${recording} and ${playing}" \
        "at two halo centres ($(( SECONDS - started )) s)"
    [ "$band" -gt 40 ] || fail "no plasma behind the page at scale $scale"
    [ $(( recording - playing )) -gt 20 ] || fail "no halos at scale $scale"

    stop_gallery
done

[ "${widths[2]}" -ge $(( 2 * widths[1] - 4 )) ] && [ "${widths[2]}" -le $(( 2 * widths[1] + 4 )) ] \
    || fail "scale 2 is ${widths[2]} px wide, scale 1 ${widths[1]} px"
echo "background capture: passed"
