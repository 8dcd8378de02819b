# Window tests on Xvfb. Each runs through on-xvfb.sh, which starts an X server of the test's own
# on a free display from :100 up, with its own state folder and its own process ids and /dev/shm,
# so that the tests run side by side and two runs on one machine never meet. Each one's deadlines
# scale with BRAMBLE_TEST_TIME_SCALE.

find_package(X11 REQUIRED)

add_executable(bramble_intern_wm_atoms "${CMAKE_CURRENT_LIST_DIR}/intern-wm-atoms.c")
target_link_libraries(bramble_intern_wm_atoms PRIVATE X11::X11)

set(BRAMBLE_XVFB_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}")
# The command that runs a window test on its own X server.
set(BRAMBLE_ON_XVFB "${BRAMBLE_XVFB_SCRIPTS}/on-xvfb.sh" "$<TARGET_FILE:bramble_intern_wm_atoms>")
# The leak checker's suppressions of the framework's known leaks, for the programs under test.
set(BRAMBLE_WINDOW_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp")

# The harness itself: the time scale, a missing Xvfb, no free display, and a run killed outright.
foreach(scenario time-scale no-xvfb no-display killed)
    add_test(NAME XvfbHarness.${scenario}
             COMMAND "${BRAMBLE_XVFB_SCRIPTS}/harness-test.sh" ${scenario} "$<TARGET_FILE:bramble_intern_wm_atoms>")
    set_tests_properties(XvfbHarness.${scenario} PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endforeach()

foreach(mode opens hold capture)
    add_test(NAME Gallery.Xvfb.${mode}
             COMMAND ${BRAMBLE_ON_XVFB} "${BRAMBLE_XVFB_SCRIPTS}/gallery-test.sh" ${mode}
                     "$<TARGET_FILE:bramble-gallery>" "${CMAKE_BINARY_DIR}/ui-snapshots")
    set_tests_properties(Gallery.Xvfb.${mode} PROPERTIES TIMEOUT 600
                         ENVIRONMENT "${BRAMBLE_WINDOW_TEST_ENVIRONMENT}")
endforeach()

# The gallery's track tiles: a MIDI In menu opened with the mouse lights the active port's dot.
add_test(NAME TrackTiles.Xvfb.midiMenu
         COMMAND ${BRAMBLE_ON_XVFB} "${BRAMBLE_XVFB_SCRIPTS}/track-tiles-test.sh"
                 "$<TARGET_FILE:bramble-gallery>" "${CMAKE_BINARY_DIR}/ui-snapshots")
set_tests_properties(TrackTiles.Xvfb.midiMenu PROPERTIES TIMEOUT 120
                     ENVIRONMENT "${BRAMBLE_WINDOW_TEST_ENVIRONMENT}")

foreach(mode edit-tracks escape)
    add_test(NAME Popups.Xvfb.${mode}
             COMMAND ${BRAMBLE_ON_XVFB} "${BRAMBLE_XVFB_SCRIPTS}/popups-test.sh" ${mode}
                     "$<TARGET_FILE:bramble-gallery>" "${CMAKE_BINARY_DIR}/ui-snapshots")
    set_tests_properties(Popups.Xvfb.${mode} PROPERTIES TIMEOUT 120
                         ENVIRONMENT "${BRAMBLE_WINDOW_TEST_ENVIRONMENT}")
endforeach()

# The gallery's animated background page, captured at scale 1 and 2.
add_test(NAME Gallery.Xvfb.background
         COMMAND ${BRAMBLE_ON_XVFB} "${BRAMBLE_XVFB_SCRIPTS}/background-test.sh"
                 "$<TARGET_FILE:bramble-gallery>" "${CMAKE_BINARY_DIR}/ui-snapshots")
set_tests_properties(Gallery.Xvfb.background PROPERTIES TIMEOUT 120
                     ENVIRONMENT "${BRAMBLE_WINDOW_TEST_ENVIRONMENT}")

# The tempo popup in a real call-out box from the gallery's popups page.
foreach(mode click escape)
    add_test(NAME TempoPopup.Xvfb.${mode}
             COMMAND ${BRAMBLE_ON_XVFB} "${BRAMBLE_XVFB_SCRIPTS}/tempo-popup-test.sh" ${mode}
                     "$<TARGET_FILE:bramble-gallery>" "${CMAKE_BINARY_DIR}/ui-snapshots")
    set_tests_properties(TempoPopup.Xvfb.${mode} PROPERTIES TIMEOUT 120
                         ENVIRONMENT "${BRAMBLE_WINDOW_TEST_ENVIRONMENT}")
endforeach()

# The gallery's harmonizer popup in a real call-out box: a click reports, Escape closes.
add_test(NAME HarmonizerPopup.Xvfb
         COMMAND ${BRAMBLE_ON_XVFB} "${BRAMBLE_XVFB_SCRIPTS}/harmonizer-popup-test.sh"
                 "$<TARGET_FILE:bramble-gallery>" "${CMAKE_BINARY_DIR}/ui-snapshots")
set_tests_properties(HarmonizerPopup.Xvfb PROPERTIES TIMEOUT 120
                     ENVIRONMENT "${BRAMBLE_WINDOW_TEST_ENVIRONMENT}")

# The effects popup in a real call-out box: keys reach the forward callback, Escape closes it.
foreach(popup track-effects drum-effects)
    add_test(NAME EffectsPopup.Xvfb.${popup}
             COMMAND ${BRAMBLE_ON_XVFB} "${BRAMBLE_XVFB_SCRIPTS}/effects-popup-test.sh" ${popup}
                     "$<TARGET_FILE:bramble-gallery>" "${CMAKE_BINARY_DIR}/ui-snapshots")
    set_tests_properties(EffectsPopup.Xvfb.${popup} PROPERTIES TIMEOUT 120
                         ENVIRONMENT "${BRAMBLE_WINDOW_TEST_ENVIRONMENT}")
endforeach()

# The gallery's Ports page: captured at scale 1 and 2, "Hide all" clicked with the mouse.
add_test(NAME Ports.Xvfb.hideAll
         COMMAND ${BRAMBLE_ON_XVFB} "${BRAMBLE_XVFB_SCRIPTS}/ports-test.sh"
                 "$<TARGET_FILE:bramble-gallery>" "${CMAKE_BINARY_DIR}/ui-snapshots")
set_tests_properties(Ports.Xvfb.hideAll PROPERTIES TIMEOUT 120
                     ENVIRONMENT "${BRAMBLE_WINDOW_TEST_ENVIRONMENT}")

# The desktop program end to end: its window on an X server of its own, a private JACK dummy
# server, keys from xdotool and the close button through the tests' own WM_DELETE_WINDOW sender.
add_executable(bramble_send_wm_delete "${CMAKE_CURRENT_LIST_DIR}/send-wm-delete.c")
target_link_libraries(bramble_send_wm_delete PRIVATE X11::X11)

# bramble_add_desktop_tests(SUITE SCRIPT TIMEOUT SCENARIOS name... [SKIP_RETURN_CODE code]
#                           [EXTRA argument...]): one test SUITE.Xvfb.<name> a scenario, running
# SCRIPT with the scenario, the program, the close sender and the extra arguments.
function(bramble_add_desktop_tests suite script timeout)
    cmake_parse_arguments(ARG "" "SKIP_RETURN_CODE" "SCENARIOS;EXTRA" ${ARGN})

    foreach(scenario ${ARG_SCENARIOS})
        add_test(NAME ${suite}.Xvfb.${scenario}
                 COMMAND ${BRAMBLE_ON_XVFB} "${BRAMBLE_XVFB_SCRIPTS}/${script}" ${scenario}
                         "$<TARGET_FILE:Brambletune>" "$<TARGET_FILE:bramble_send_wm_delete>" ${ARG_EXTRA})
        set_tests_properties(${suite}.Xvfb.${scenario} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${BRAMBLE_WINDOW_TEST_ENVIRONMENT}")

        if(ARG_SKIP_RETURN_CODE)
            set_tests_properties(${suite}.Xvfb.${scenario} PROPERTIES SKIP_RETURN_CODE ${ARG_SKIP_RETURN_CODE})
        endif()
    endforeach()
endfunction()

bramble_add_desktop_tests(DesktopApp desktop-app-test.sh 180
                          SCENARIOS loop no-server server-killed splash-close signals screenshot two-copies no-display)

# Last projects that cannot be opened at start, end to end: refused before any buffer is made,
# kept, and new takes recorded into a fresh scratch project; tracks whose headers cannot be read
# refused with their reason while the rest loads.
bramble_add_desktop_tests(DesktopLoad desktop-load-test.sh 180 SCENARIOS memory malformed channels chunks)

# The desktop program's settings and controls windows and its quit question, end to end.
bramble_add_desktop_tests(DesktopWindows desktop-windows-test.sh 180
                          SCENARIOS quit-question settings news-offline SKIP_RETURN_CODE 77
                          EXTRA "${CMAKE_BINARY_DIR}/ui-snapshots")

# The usage-stats question end to end: a fresh home folder, the web clients on a loopback server
# that counts the usage events, keys and clicks from xdotool.
bramble_add_desktop_tests(DesktopConsent desktop-consent-test.sh 180
                          SCENARIOS sure no-thanks escape pad-keys closed-unanswered stored-yes-unanswered
                          EXTRA "${PROJECT_SOURCE_DIR}/tests/services/loopback_server.py" "${CMAKE_BINARY_DIR}/ui-snapshots")

# The desktop program's device list memory over two runs: the same devices, then the server gone.
bramble_add_desktop_tests(DesktopDevices desktop-devices-test.sh 180 SCENARIOS same-devices server-gone)

# The JACK server killed under four playing loops and started again: the band and stopped tiles at
# once, commands turned away on screen, a save from memory, and the loops playing again untouched.
bramble_add_desktop_tests(DesktopServer desktop-server-test.sh 180 SCENARIOS server-back
                          EXTRA "${CMAKE_BINARY_DIR}/ui-snapshots")

# The main window's layout modes end to end: fullscreen by key, the compact header and the
# audio-setup warning without a server.
bramble_add_desktop_tests(DesktopLayout desktop-layout-test.sh 180 SCENARIOS fullscreen compact warning minimum
                          EXTRA "${CMAKE_BINARY_DIR}/ui-snapshots")

# Learn mode end to end: the cog menu from the keyboard, Stop All bound to key P, the banner's
# colours from captures, the binding used once learn mode is off; with the harmony keyboard
# showing, a dead key told on the banner and a piano letter bound.
bramble_add_desktop_tests(DesktopLearn desktop-learn-test.sh 180 SCENARIOS learn harmony-keys
                          EXTRA "${CMAKE_BINARY_DIR}/ui-snapshots")

# The desktop program's tracks end to end: a track added with the mouse records a loop.
bramble_add_desktop_tests(DesktopTracks desktop-tracks-test.sh 180 SCENARIOS add-and-record)

# The track routing in the desktop program: the boxes filled at the first start and the stored
# routing read back, checked in the settings file.
bramble_add_desktop_tests(DesktopRouting desktop-routing-test.sh 180 SCENARIOS first-start restore)

# The pad panel end to end: the panel button shows it and stores the choice; a key bound to the
# drum machine's start gives a fresh project the style's tempo.
bramble_add_desktop_tests(DesktopPads desktop-pads-test.sh 180 SCENARIOS pads-button drum-key
                          EXTRA "${CMAKE_BINARY_DIR}/ui-snapshots")

# The main window's popups end to end: a click on the tempo button opens a call-out window at
# the button, and Escape closes it; after a popup or question closes, keys reach the main window.
bramble_add_desktop_tests(DesktopPopups desktop-popups-test.sh 180
                          SCENARIOS tempo tempo-keys edit-tracks settings recovery
                          EXTRA "${CMAKE_BINARY_DIR}/ui-snapshots")

# A musician's flows end to end: a key-bound effect shown in the open popup and kept through an
# edit there, a key pressed as a popup closes, a hold that slides off the trash, default effects
# after "New"; a MIDI file with trailing bytes, Share into a made Documents folder and into one
# nobody can write, and the Live set of the zip imported and renamed.
bramble_add_desktop_tests(DesktopFlows desktop-flows-test.sh 240 SCENARIOS effects share
                          EXTRA "${CMAKE_BINARY_DIR}/ui-snapshots")

# The project folders end to end: the scratch project killed at random moments while it is
# written comes back whole at every start; a named project's autosaved changes are offered back
# after a kill, and again after a second kill before any save.
bramble_add_desktop_tests(DesktopSave desktop-save-test.sh 900 SCENARIOS kill-rounds named-recovery)

# SIGKILL at twelve moments of a session, among them after the tick that follows a take closed by
# Stop All or at the bar line after a mid-take tick: every take closed by then comes back whole.
# The optimised program runs it too: on-xvfb.sh ... desktop-kill-test.sh moments PROGRAM SENDER.
bramble_add_desktop_tests(DesktopKill desktop-kill-test.sh 900 SCENARIOS moments)

# Latency calibration in the desktop program over a JACK loopback, the server lost during a
# measurement, and the whole window painted after the splash's hand-over.
bramble_add_desktop_tests(DesktopCalibration desktop-calibration-test.sh 180
                          SCENARIOS handover loopback server-killed
                          EXTRA "${CMAKE_BINARY_DIR}/ui-snapshots")

# The screenshot run end to end: the PNGs checked with pngcheck and PIL, bad input, the run
# without a display, and no settings written and no request sent.
bramble_add_desktop_tests(Screenshot screenshot-test.sh 600
                          SCENARIOS capture order list bad-input no-display fresh-home no-network
                          EXTRA "${PROJECT_SOURCE_DIR}/tests/services/loopback_server.py")

# The desktop program's animated background end to end: the plasma shows and moves.
bramble_add_desktop_tests(DesktopBackground desktop-background-test.sh 180 SCENARIOS animated
                          EXTRA "${CMAKE_BINARY_DIR}/ui-snapshots")

# Two copies of the desktop program on one home folder, closed or killed together: each copy's
# loops are on the disk, and the next start restores the first's and keeps the second's.
bramble_add_desktop_tests(DesktopCopies desktop-copies-test.sh 240 SCENARIOS quit-together killed-together)

# Zips imported through the loop menu's chooser, end to end: names without the UTF-8 flag import
# under their code-page names, a name that is no text is refused on screen, so is a zip whose
# entries share their data, with nothing written, and a refused import killed while it extracts
# loses nothing of the library.
bramble_add_desktop_tests(DesktopImport desktop-import-test.sh 300
                          SCENARIOS latin1 ff-codepage not-text overlap killed
                          EXTRA "${BRAMBLE_XVFB_SCRIPTS}/make-import-zip.py")

# A desktop test runs a debug build of the program, a JACK server and an X server at once: each
# takes two of CTest's slots, so that -j8 runs at most four of them side by side.
get_property(bramble_window_tests DIRECTORY PROPERTY TESTS)
foreach(test ${bramble_window_tests})
    if(test MATCHES "^(Desktop|Screenshot)[A-Za-z]*\\.Xvfb\\.")
        set_tests_properties(${test} PROPERTIES PROCESSORS 2)
    endif()
endforeach()
# Its eight 4K frames go through the software OpenGL renderer, which uses every core, within the
# screenshot run's own deadline per frame.
set_tests_properties(Screenshot.Xvfb.capture PROPERTIES PROCESSORS 4)
