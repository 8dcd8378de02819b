#!/usr/bin/env bash
# Window test of the gallery's track tiles (run through on-xvfb.sh): a MIDI In menu opened with the
# mouse shows the dot of the port that receives notes lit, and a channel without notes silent.
#   track-tiles-test.sh GALLERY SNAPSHOT_DIR
set -euo pipefail

gallery="$1"
snapshot_dir="$2"

# shellcheck source=gallery-lib.sh
source "$(dirname "$0")/gallery-lib.sh"

# The colour of one pixel of a capture as six hex digits.
pixel() {
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format "%[hex:p{0,0}]" info: | cut -c1-6
}

# Whether hex colour $1 lies within 12 per channel of the lit dot's green (5ad19a).
is_lit() {
    local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2}))
    [ $((r > 0x5a ? r - 0x5a : 0x5a - r)) -le 12 ] && [ $((g > 0xd1 ? g - 0xd1 : 0xd1 - g)) -le 12 ] \
        && [ $((b > 0x9a ? b - 0x9a : 0x9a - b)) -le 12 ]
}

dot_of() {
    grep "^midi row dot at .*: $1\$" "$work/out" | sed -n 1p | awk '{ sub(":", "", $6); print $5, $6 }'
}

start_gallery_with --scale 1 --page "Track tiles"
wait_for_line "^midi in box at "
window=$(gallery_window)
wait_for_painted "$window" 50 "$work/page.png"

read -r _ _ _ _ box_x box_y < <(grep "^midi in box at " "$work/out" | sed -n 1p)
xdotool mousemove --sync "$box_x" "$box_y" click 1
wait_for_line "^midi row dot at .*: Gallery Keys / any$"
wait_for_line "^midi row dot at .*: Gallery Keys / 2$"
read -r active_x active_y < <(dot_of "Gallery Keys / any")
read -r idle_x idle_y < <(dot_of "Gallery Keys / 2")

# The keys port blinks (lit 640 ms of every second): capture until its dot shows lit.
attempt=0
active_lit() {
    attempt=$((attempt + 1))
    import -window root "$work/menu.png" || return 1
    active=$(pixel "$work/menu.png" "$active_x" "$active_y")
    idle=$(pixel "$work/menu.png" "$idle_x" "$idle_y")
    echo "capture $attempt: active port's dot #$active, idle channel's dot #$idle"
    ! is_lit "$idle" || fail "the dot of a channel without notes is lit (#$idle)"
    is_lit "$active"
}
wait_until 10 active_lit || fail "the active port's dot never showed lit in $attempt captures ($(scaled 10) s)"
cp "$work/menu.png" "$snapshot_dir/track-tiles-midi-in-menu.png"

xdotool key Escape
echo "track tiles: passed"
