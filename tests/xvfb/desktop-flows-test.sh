#!/usr/bin/env bash
# A musician's flows end to end on an Xvfb of their own (run through on-xvfb.sh) with a private JACK
# dummy server; keys go wherever the window system puts the focus, as a person's would.
#   desktop-flows-test.sh SCENARIO PROGRAM SEND_WM_DELETE SNAPSHOT_DIR
# Scenarios:
#   effects  a key bound to Drive in track 1's open effects popup shows there and survives a
#            change of the delay time in it; Space pressed with the Escape that closes the popup
#            plays; a press on the trash that slides off before the hold time clears nothing, a
#            held one clears; "New" then gives a take default effects.
#   share    a named project whose MIDI file has bytes after its last track loads its notes; in a
#            home without Documents, Share makes the folder and writes the zip there, and a share
#            into a folder nobody can write says so on screen and leaves the project as it was;
#            the zip imported, then renamed, has a Live set naming files that exist.
set -euo pipefail

scenario="$1"
program="$2"
send_delete="$3"
snapshots="$4"

# shellcheck source=desktop-lib.sh
source "$(dirname "$0")/desktop-lib.sh"

mkdir -p "$snapshots"

# Where the wide layout of the 980 x 760 window puts track 1's controls and the loop menu, and
# where the effects popup puts its own (window coordinates).
fx_x=71 fx_y=105
trash_x=175 trash_y=313
loop_menu_x=828 loop_menu_y=720
learn_x=242 learn_y=47
drive_x=44 drive_y=88
delay_time_x=250 delay_time_y=208
# The file name box of the framework's file chooser.
file_box_x=300 file_box_y=437
library="$home/.config/Brambletune/Loops"

count_lines() { grep -cF -- "$1" "$work/out-main" || true; }
more_lines() { [ "$(count_lines "$1")" -gt "$2" ]; }

# wait_for_more TEXT BEFORE: up to 5 s for more than BEFORE lines holding TEXT.
wait_for_more() {
    wait_until 5 more_lines "$1" "$2" || fail "no new '$1' line within $(scaled 5) s"
}

# record_loop: the record key twice, about a second apart.
record_loop() {
    local before
    before=$(count_lines "Loop 1: playback started: ")
    xdotool key 1
    wait_for_line main "Loop 1: recording started" 5
    sleep 1
    xdotool key 1
    wait_for_more "Loop 1: playback started: " "$before"
}

# loop_menu KEYS...: opens the loop menu and picks an item with the keys.
loop_menu() {
    xdotool mousemove --window "$window" "$loop_menu_x" "$loop_menu_y" click 1
    wait_for_popups 1
    xdotool key "$@"
}

# The mean brightness (0..1) of the Drive switch's box in a capture of the effects popup.
drive_box() {
    import -window "$popup" "$work/popup.png" 2> /dev/null || return 1
    convert "$work/popup.png" -crop "12x12+$((drive_x - 6))+$((drive_y - 6))" +repage -format "%[fx:mean]" info:
}
drive_shown_changed() {
    local now
    now=$(drive_box) || return 1
    awk -v a="$now" -v b="$1" 'BEGIN { d = a - b; exit !(d > 0.03 || d < -0.03) }'
}

# save_scratch: Ctrl+S writes the scratch project, whose project.xml is $project.
project="$home/.config/Brambletune/scratch/project.xml"
save_scratch() {
    local before
    before=$(count_lines "Saved 1 loop(s) to ")
    xdotool key ctrl+s
    wait_for_more "Saved 1 loop(s) to " "$before"
}

# track_one ATTRIBUTE PROJECT_XML: the attribute of the project's first track.
track_one() { xmllint --xpath "string(//tracks/track[@index='1']/@$1)" "$2"; }

# choose_file TITLE [PATH]: types PATH, if given, into the file name box of the file chooser
# titled TITLE, and presses Return.
choose_file() {
    local chooser
    chooser=$(wait_for_window "$1")
    if [ -n "${2:-}" ]; then
        xdotool mousemove --window "$chooser" "$file_box_x" "$file_box_y" click 1
        xdotool key ctrl+a
        xdotool type "$2"
    fi
    xdotool key Return
}

# set_paths FOLDER: every sample path that FOLDER's Live sets name, one a line, with the number
# of sets first; the set is gzipped XML whose FileRef Data holds the path as UTF-16 hex.
set_paths() {
    python3 - "$1" << 'PY'
import glob, gzip, os, re, sys
sets = glob.glob(os.path.join(sys.argv[1], "*.als"))
print(len(sets))
for path in sets:
    xml = gzip.open(path).read().decode("utf-8", "replace")
    for data in re.findall(r"<FileRef>.*?<Data>(.*?)</Data>", xml, re.S):
        print(bytes.fromhex(re.sub(r"\s", "", data)).decode("utf-16-le").rstrip("\0"))
PY
}

# expect_set_names_own_files FOLDER: one Live set, named after the folder, naming only files
# inside the folder that exist.
expect_set_names_own_files() {
    local folder="$1" sets paths path
    [ -f "$folder/$(basename "$folder").als" ] || fail "no Live set named after $folder: $(ls "$folder")"
    paths=$(set_paths "$folder")
    sets=$(head -n 1 <<< "$paths")
    [ "$sets" = 1 ] || fail "$sets Live sets in $folder: $(ls "$folder")"
    [ "$(sed 1d <<< "$paths" | grep -c .)" -ge 1 ] || fail "the Live set in $folder names no sample"
    while read -r path; do
        [ -f "$path" ] && [ "$(dirname "$path")" = "$folder" ] || fail "the Live set in $folder names '$path'"
    done < <(sed 1d <<< "$paths")
}

# has_note MIDI_FILE: the file holds a note-on of middle C.
has_note() {
    python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(0 if any(0x90 <= d[i] <= 0x9f and d[i + 1] == 60 and d[i + 2] > 0 for i in range(len(d) - 2)) else 1)' "$1"
}

# A named project "Jam" of the library: a second of stereo audio and a MIDI file with one note,
# followed by bytes that belong to no track.
make_midi_project() {
    local jam="$library/Jam"
    mkdir -p "$jam"
    sox -n -r 48000 -c 2 -b 16 "$jam/track-01.wav" synth 1 sine 220 gain -12
    python3 - "$jam/track-01.mid" << 'PY'
import struct, sys
events = bytes([0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                0x00, 0x90, 0x3C, 0x64,
                0x83, 0x60, 0x80, 0x3C, 0x00,
                0x00, 0xFF, 0x2F, 0x00])
data = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(events)) + events
open(sys.argv[1], "wb").write(data + b"\0\0trailing bytes")
PY
    cat > "$jam/project.xml" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<brambletune-project version="1" sampleRate="48000" trackCount="2">
  <tracks>
    <track index="1" file="track-01.wav" lengthSamples="48000" channels="2" midiFile="track-01.mid"/>
  </tracks>
</brambletune-project>
XML
    set_last_project "$jam/project.xml"
}

case "$scenario" in
    effects)
        start_main
        wait_for_popups 0
        record_loop

        # Track 1's effects, Drive bound to D in learn mode, learn mode off.
        xdotool mousemove --window "$window" "$fx_x" "$fx_y" click 1
        wait_for_popups 1
        popup=$(popup_windows)
        xdotool mousemove --window "$popup" "$learn_x" "$learn_y" click 1
        wait_for_line main "Learn: tap a control to arm it" 5
        xdotool mousemove --window "$popup" "$drive_x" "$drive_y" click 1
        wait_for_line main "Learn: armed track.1.fx.driveToggle" 5
        xdotool key d
        wait_for_line main "Key bound: track.1.fx.driveToggle -> D" 5
        xdotool mousemove --window "$popup" "$learn_x" "$learn_y" click 1
        wait_for_line main "Learn off" 5

        # The key turns Drive on: the open popup shows it.
        off=$(drive_box) || fail "could not capture the effects popup"
        xdotool key d
        wait_until 3 drive_shown_changed "$off" || fail "the popup does not show Drive turned on by its key"
        cp "$work/popup.png" "$snapshots/desktop-flows-drive-key.png"

        # A delay time picked in the popup keeps the Drive the key turned on.
        xdotool mousemove --window "$popup" "$delay_time_x" "$delay_time_y" click 1
        wait_for_popups 2
        xdotool key Down Return
        wait_for_popups 1
        save_scratch
        [ "$(track_one fxDelayTime "$project")" = 3 ] || fail "the delay time picked is not saved: $(track_one fxDelayTime "$project")"
        [ "$(track_one fxDriveOn "$project")" = 1 ] || fail "the edit in the popup undid the Drive its key turned on"
        drive_shown_changed "$off" || fail "the popup no longer shows Drive on"

        # Space pressed with the Escape that closes the popup reaches the popup, which passes it
        # on, or the main window: either way the loops play.
        xdotool key BackSpace
        wait_for_line main "Loop 1: playback stopped" 5
        before=$(count_lines "Loop 1: playback started: ")
        xdotool key Escape space
        wait_for_popups 0
        wait_for_more "Loop 1: playback started: " "$before"

        # A press on the trash that leaves it within a moment and is released there past the hold
        # time clears nothing: the loop is still there to stop.
        xdotool mousemove --window "$window" "$trash_x" "$trash_y" mousedown 1 mousemove_relative 250 0 sleep 1 mouseup 1
        before=$(count_lines "Loop 1: playback stopped")
        xdotool key BackSpace
        wait_until 5 more_lines "Loop 1: playback stopped" "$before" && [ "$(count_lines "Loop 1: cleared")" = 0 ] \
            || fail "the press that slid off the trash cleared the loop"
        # Held on the trash as long, it clears.
        xdotool mousemove --window "$window" "$trash_x" "$trash_y" mousedown 1 sleep 1 mouseup 1
        wait_for_line main "Loop 1: cleared" 5

        # "New": a fresh take there has default effects.
        loop_menu Down Return
        wait_for_line main "New scratch loop" 10
        wait_for_popups 0
        record_loop
        save_scratch
        [ "$(track_one fxDriveOn "$project")" = 0 ] || fail "the new project kept the old project's Drive"
        [ "$(track_one fxDelayTime "$project")" = 2 ] || fail "the new project kept the old project's delay time"

        close_window "$window"
        expect_clean_exit main "$pid"
        in_order main "Key bound: track.1.fx.driveToggle -> D" "Learn off" "Saved 1 loop(s) to " "Loop 1: cleared" \
            "New scratch loop" "Saved 1 loop(s) to "
        ;;

    share)
        make_midi_project
        [ ! -e "$home/Documents" ] || fail "the home already has Documents"
        start_main
        wait_for_popups 0
        wait_for_line main "Loaded project $library/Jam/project.xml" 10
        printed main "MIDI sidecar skipped" && fail "the MIDI file with trailing bytes was skipped"
        jam_before=$(cd "$library/Jam" && find . -type f -exec sha256sum {} + | sort)

        # Share, in a home without Documents: the chooser starts in one it made.
        loop_menu Up Up Return
        choose_file "Export loop to zip\.\.\."
        wait_for_line main "Exported project to $home/Documents/Jam.zip" 10
        wait_for_popups 0
        unzip -tq "$home/Documents/Jam.zip" > /dev/null || fail "the shared zip does not test whole"
        unzip -l "$home/Documents/Jam.zip" | grep -F "Jam/track-01.mid" > /dev/null || fail "the shared zip holds no MIDI file"

        # Share into a folder nobody can write: a message on screen, the project as it was.
        loop_menu Up Up Return
        choose_file "Export loop to zip\.\.\." "/proc/shared.zip"
        xdotool key Return
        message=$(wait_for_window "Couldn't share")
        import -window "$message" "$snapshots/desktop-flows-share-failed.png" || true
        wait_for_line main "Export: could not write /proc/shared.zip" 5
        xdotool key Return
        wait_for_no_window "Couldn't share"
        [ "$(cd "$library/Jam" && find . -type f -exec sha256sum {} + | sort)" = "$jam_before" ] \
            || fail "the failed share changed the project"

        # The zip imported into the library: its set names its own files, its MIDI holds the note.
        loop_menu Down Down Down Return
        choose_file "Import loop from zip\.\.\." "Jam.zip"
        wait_for_line main "Imported loop to library: " 10
        imported="$library/$(sed -n 's/.*Imported loop to library: //p' "$work/out-main" | sed -n 1p)"
        wait_for_line main "Loaded project $imported/project.xml" 10
        expect_set_names_own_files "$imported"
        [ "$(track_one midiFile "$imported/project.xml")" = track-01.mid ] || fail "the imported project lists no MIDI file"
        has_note "$imported/track-01.mid" || fail "the imported MIDI file holds no note"

        # Renamed, the set follows the folder.
        loop_menu Up Up Up Return
        wait_for_window "Rename loop" > /dev/null
        xdotool key ctrl+a
        xdotool type "Renamed Jam"
        xdotool key Return
        wait_for_line main "Renamed project to 'Renamed Jam'" 10
        [ ! -e "$imported" ] || fail "the imported folder is still there after the rename"
        expect_set_names_own_files "$library/Renamed Jam"

        close_window "$window"
        expect_clean_exit main "$pid"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac

echo "PASS ($scenario)"
