/*
 * Checks what one pass of the main component's tick makes of the engine: tile views, lamps, log
 * lines, status texts, warnings, MIDI device checks and the background circles. Most tests write
 * track fields or pending events directly, call Access::tick by hand and read the result, so the
 * outcome depends on the number of ticks and not on a clock. The view and lamp tests need no
 * component at all, since these are worked out from a track and the values passed in. Where audio
 * settings matter, the engine must be prepared before the tick that is to show them.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"
#include "ui/MessageWaits.h"
#include "ui/PromptWindow.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using State = LoopStateMachine::State;
using bramble::test::HostedMain;
using bramble::test::LogMark;

// Only passed to the view calculation, to turn sample counts into seconds; the engine itself is
// prepared at the small rate below.
constexpr double kRate = 48000.0;

// Loop buffers are sized for the rate: the engines of these tests run at a small one.
constexpr double kSmallRate = 1000.0;

//==============================================================================
TEST (MainComponentTick, TrackViewsFollowTheEngineStates)
{
    struct Case
    {
        const char* name;
        State state;
        // The rate given to the view and not the one the engine is prepared with. 0 stands for no
        // known rate.
        double rate;
        std::function<void (LoopTrack&)> setUp;
        // What the view should hold: the text line, the time shown, whether something is waiting
        // to happen, and the text counting down to the start.
        juce::String statusText;
        float timeSeconds;
        bool pending;
        juce::String countdown;
    };

    // At 48000 Hz, 153600 samples are 3.2 s. While recording, both text and time come from the
    // write position.
    const std::vector<Case> cases {
        { "empty", State::Empty, kRate, [] (LoopTrack&) {}, "Loop 2: Empty", 0.0f, false, {} },
        { "recording", State::Recording, kRate, [] (LoopTrack& t) { t.writePosition = 153600; }, "Loop 2: Recording 3.2s", 3.2f, false, {} },
        { "recording, close queued", State::Recording, kRate, [] (LoopTrack& t) {
             t.writePosition = 153600;
             t.closeQueued = true;
             // A queued close with a known length adds the final length to the text: 192000 /
             // 48000 = 4.00 s. The case after this one leaves the length unset, and the text has
             // to say so rather than show a number.
             t.queuedCloseLength = 192000;
         },
          "Loop 2: Recording 3.2s -> 4.00s",
          3.2f,
          true,
          {} },
        { "recording, close queued without a length", State::Recording, kRate, [] (LoopTrack& t) {
             t.writePosition = 153600;
             t.closeQueued = true;
         },
          "Loop 2: Recording 3.2s -> unknown length",
          3.2f,
          true,
          {} },
        { "stopped with a queued start", State::Stopped, kRate, [] (LoopTrack& t) { t.startQueued = true; }, "Loop 2: Queued", 0.0f, true, {} },
        { "playing", State::Playing, kRate, [] (LoopTrack& t) {
             // Once a loop plays, the text gives its whole length, 96000 / 48000 = 2.00 s, while
             // the time follows the play position, 48000 / 48000 = 1.0 s.
             t.length = 96000;
             t.playPosition = 48000;
         },
          "Loop 2: Playing 2.00s",
          1.0f,
          false,
          {} },
        { "playing, an overdub waiting for its buffers", State::Playing, kRate, [] (LoopTrack& t) {
             t.length = 96000;
             t.playPosition = 48000;
             // Waiting for the overdub's buffers changes the pending mark alone; the track is
             // still playing and reads that way.
             t.overdubPending = true;
         },
          "Loop 2: Playing 2.00s",
          1.0f,
          true,
          {} },
        { "overdub without a rate", State::Overdub, 0.0, [] (LoopTrack& t) {
             // Without a rate there is nothing to divide by, so the text drops its seconds and the
             // time stays 0 even though length and position are set.
             t.length = 96000;
             t.playPosition = 48000;
         },
          "Loop 2: Overdub",
          0.0f,
          false,
          {} },
        { "armed", State::Armed, kRate, [] (LoopTrack&) {}, "Loop 2: Armed", 0.0f, false, "Starts in 2 bars" },
    };

    for (const auto& c : cases)
    {
        LoopEngine engine;
        engine.addTrack();
        engine.addTrack();
        engine.prepare (kSmallRate, 64, 2);
        // Asserted, because the cases below describe tracks that have their buffers; a failure
        // here would make their results meaningless.
        ASSERT_TRUE (engine.prepareLoopBuffer (false));
        auto& track = *engine.getTrack (1);
        track.state = c.state;
        c.setUp (track);

        // The countdown text is handed in for every case, so that the expected values show it
        // being used for an armed track and dropped for the others.
        const auto view = Access::view (track, 1, c.rate, "Starts in 2 bars");

        EXPECT_EQ (view.statusText, c.statusText) << c.name;
        EXPECT_NEAR (view.timeSeconds, c.timeSeconds, 1.0e-4f) << c.name;
        EXPECT_EQ (view.pending, c.pending) << c.name;
        EXPECT_EQ (view.countdownText, c.countdown) << c.name;
        EXPECT_EQ (view.trackIndex, 1);
    }
}

TEST (MainComponentTick, TheTileCountsTheBeatsALoopHoldsNotTheWholeBeatsOfItsTag)
{
    struct Case
    {
        const char* name;
        // tag is the whole number of beats stored with the track, length its size in samples, and
        // bars the number expected on the badge, null when no bars are shown.
        int tag, length;
        double samplesPerBeat, beats;
        const char* bars;
    };

    // 38196 samples a beat: two and a half beats round to a tag of 3.
    const Case cases[] = {
        { "two and a half beats tagged 3", 3, 95490, 38196.0, 2.5, "0.625" },
        { "five beats", 5, 190980, 38196.0, 5.0, "1.25" },
        { "the loop that sets the beat", 4, 152784, 38196.0, 4.0, "1" },
        { "untagged", 0, 95490, 38196.0, 0.0, nullptr },
        { "no beat known: the tag", 3, 95490, 0.0, 3.0, "0.75" },
    };

    for (const auto& c : cases)
    {
        LoopTrack track;
        track.state = State::Playing;
        track.beats = c.tag;
        track.length = c.length;

        const auto view = Access::view (track, 0, kRate, {}, c.samplesPerBeat);
        // With a tag and a beat length, the beats come from the division: 95490 / 38196 = 2.5,
        // where the tag alone would claim 3.
        EXPECT_NEAR (view.loopBeats, c.beats, 1.0e-9) << c.name;

        const auto badge = TrackControlComponent::barsBadgeText (view.loopBeats, 4);
        // Compares what follows the last space of the badge: the bar count at four beats a bar, so
        // 2.5 beats read 0.625, or the word "beats" when there is no count to give.
        EXPECT_EQ (badge.fromLastOccurrenceOf (" ", false, false), c.bars != nullptr ? juce::String (c.bars) : "beats") << c.name;
    }
}

TEST (MainComponentTick, MoreTilesThanTracksFillOnlyTheFirst)
{
    HostedMain h;
    h.engine.getTrack (0)->state = State::Recording;
    h.engine.getTrack (1)->state = State::Playing;
    // Leaves two tiles over one track. No tick has run yet, so the Playing state set above never
    // reached the second tile, and the tick must stop at the last track instead of asking for a
    // second.
    h.engine.removeLastTrack();

    Access::tick (*h);

    EXPECT_EQ (Access::tiles (*h)[0]->getState(), State::Recording);
    EXPECT_EQ (Access::tiles (*h)[1]->getState(), State::Empty) << "the second tile keeps its last state";
}

TEST (MainComponentTick, LampsOfEffectsAndMidiActivity)
{
    // 96 ms before a 32-bit millisecond counter wraps to 0. Adding 139 gives 43, a smaller number
    // than the stamp, yet the unsigned difference is still 139.
    constexpr juce::uint32 kStamp = 0xffffffa0u;

    struct Case
    {
        const char* name;
        std::function<void (TrackEffects::Settings&)> effects;
        juce::uint32 inStamp, now;
        bool effectsLit, midiInLit;
    };

    // An effect lights the lamp when it is switched on and also does something: the filter from
    // 0.02 away from the middle on either side, the drive above 0. A MIDI stamp of 0 means no
    // message so far, so it stays dark even at time 5, when a plain difference of 5 ms would light
    // it.
    const std::vector<Case> cases {
        { "nothing", [] (auto&) {}, 0, 5, false, false },
        { "filter on inside the dead zone", [] (auto& s) { s.filterOn = true, s.filter = 0.019f; }, 0, 5, false, false },
        { "filter on at the edge", [] (auto& s) { s.filterOn = true, s.filter = -0.02f; }, 0, 5, true, false },
        { "drive on at 0", [] (auto& s) { s.driveOn = true, s.drive = 0.0f; }, 0, 5, false, false },
        { "reverb on", [] (auto& s) { s.reverbOn = true; }, 0, 5, true, false },
        { "MIDI 139 ms ago across the wrap", [] (auto&) {}, kStamp, kStamp + 139u, false, true },
        { "MIDI 140 ms ago across the wrap", [] (auto&) {}, kStamp, kStamp + 140u, false, false },
    };

    for (const auto& c : cases)
    {
        LoopEngine engine;
        engine.addTrack();
        auto& track = *engine.getTrack (0);
        auto settings = TrackEffects::Settings();
        c.effects (settings);
        track.effects.setSettings (settings);
        track.midiInActivityMs = c.inStamp;

        const auto lamps = Access::lamps (track, c.now);

        EXPECT_EQ (lamps.effects, c.effectsLit) << c.name;
        EXPECT_EQ (lamps.midiIn, c.midiInLit) << c.name;
        // No case stamps any outgoing MIDI, so an incoming message must not light this lamp as
        // well.
        EXPECT_FALSE (lamps.midiOut) << c.name;
    }
}

TEST (MainComponentTick, LoopEventsAreLoggedOnceWithOnlyTheLatestOfATick)
{
    HostedMain h;
    h.engine.prepare (kSmallRate, 64, 2);
    const LogMark mark;

    h.engine.getTrack (0)->pendingEvent = (int) LoopStateMachine::Event::RecordingStarted;
    // Overwrites the event above it before a tick has read it. A track holds one pending event, so
    // the log shows the overdub and not the recording start.
    h.engine.getTrack (0)->pendingEvent = (int) LoopStateMachine::Event::OverdubStarted;
    h.engine.getTrack (1)->length = 2000;
    h.engine.getTrack (1)->pendingEvent = (int) LoopStateMachine::Event::PlaybackStarted;
    Access::tick (*h);
    // The second tick finds the events already taken; if the first had left them in place, each
    // line would appear twice.
    Access::tick (*h);

    EXPECT_EQ (mark.lines(), juce::StringArray ({ "Loop 1: overdub started", "Loop 2: playback started: 2000 samples, 2.00s" }));

    h.engine.clearAllTracksUnderLock();
    Access::tick (*h);
    EXPECT_EQ (mark.lines().strings.getLast(), "All loops cleared");
}

// A take closed because its buffer could not grow is logged and says so on screen.
TEST (MainComponentTick, ATakeClosedForWantOfGrowthIsLoggedAndShown)
{
    struct Case
    {
        // line is the full log entry and warning the title of the message shown. The two events
        // differ in both.
        LoopStateMachine::Event event;
        const char* line;
        const char* warning;
    };

    const Case cases[] = {
        { LoopStateMachine::Event::OutOfMemory, "Loop 2: out of memory: recording closed at 30000 samples, 30.00s", "Out of memory" },
        { LoopStateMachine::Event::GrowthTooLate,
          "Loop 2: recording stopped: the loop could not grow in time; closed at 30000 samples, 30.00s", "Recording stopped" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.warning);
        HostedMain h;
        h.engine.prepare (kSmallRate, 64, 2);
        const LogMark mark;

        // At the small rate of 1000 Hz, 30000 samples are the 30.00 s named in the log line and in
        // the warning.
        h.engine.getTrack (1)->length = 30000;
        h.engine.getTrack (1)->pendingEvent = (int) c.event;
        Access::tick (*h);

        EXPECT_EQ (mark.lines(), juce::StringArray ({ c.line }));
        EXPECT_EQ (h.warnings, juce::StringArray ({ c.warning }));
        ASSERT_EQ (h.warningMessages.size(), 1);
        // Both events share this opening of the message, so the title is what tells them apart on
        // screen.
        EXPECT_TRUE (h.warningMessages[0].startsWith ("Recording stopped: the loop could not grow in time")) << h.warningMessages[0];
        EXPECT_TRUE (h.warningMessages[0].contains ("Loop 2 closed at 30.00s."));
    }
}

TEST (MainComponentTick, StatusLinesWithAndWithoutADevice)
{
    HostedMain h;
    // The engine has not been prepared yet, which the tick reports as no device running.
    Access::tick (*h);
    EXPECT_EQ (Access::statusLabel (*h).getText(), "Audio device not running");
    EXPECT_EQ (Access::latencyLabel (*h).getText(), "Latency: waiting for audio device");

    // A block of 16 samples at 1000 Hz lasts 16.00 ms, and a round trip of 32 samples 32.0 ms.
    h.engine.prepare (kSmallRate, 16, 2);
    h.engine.setRecordLatencySamples (32);
    Access::tick (*h);
    EXPECT_EQ (Access::statusLabel (*h).getText(), "Audio running: 1000 Hz, block 16");
    EXPECT_EQ (Access::latencyLabel (*h).getText(), "Latency: 16.00 ms callback buffer, round-trip 32 samples (32.0 ms)");

    // The same device again: a line set elsewhere in between still gets the tick's text back.
    Access::statusLabel (*h).setText ("Audio init failed: gone", juce::dontSendNotification);
    h.engine.setRecordLatencySamples (48);
    Access::tick (*h);
    EXPECT_EQ (Access::statusLabel (*h).getText(), "Audio running: 1000 Hz, block 16");
    EXPECT_EQ (Access::latencyLabel (*h).getText(), "Latency: 16.00 ms callback buffer, round-trip 48 samples (48.0 ms)");
    // This time neither device nor latency has changed, so the tick must restore the text even
    // when it has no news to show.
    Access::statusLabel (*h).setText ("Audio init failed: gone", juce::dontSendNotification);
    Access::tick (*h);
    EXPECT_EQ (Access::statusLabel (*h).getText(), "Audio running: 1000 Hz, block 16");
}

/** True when the box lists an input as in use by another program. */
bool listsABusyInput (juce::ComboBox& box)
{
    // Walks the top level of the menu and stops at the first match.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        if (it.getItem().text.contains ("(in use by another app)"))
            return true;

    return false;
}

TEST (MainComponentTick, BusyMidiInputsAreRetriedOnEveryNinetiethTick)
{
    HostedMain h;
    Access::midiDevices (*h).setListers ([] { return juce::Array<juce::MidiDeviceInfo> (juce::MidiDeviceInfo ("Keys", "id-Keys")); },
                                         [] { return juce::Array<juce::MidiDeviceInfo>(); });
    // The input stays in the device list but cannot be opened, which is what makes the box mark it
    // as in use.
    h.backend.busyMidiInputs = { "id-Keys" };
    Access::populateMidi (*h, false);
    auto& box = Access::tiles (*h)[0]->getMidiInBox();
    ASSERT_TRUE (listsABusyInput (box));

    // The input is free from now on: the boxes are filled again once a retry opens it, and
    // only then.
    h.backend.busyMidiInputs.clear();

    // Each step gives the ticks to run, the total of retries after them, and whether a retry would
    // open the input. The totals run on: 89 ticks bring none, the 90th the first, 179 still one,
    // the 180th the second. The first retry opens nothing, so the boxes keep their old entries.
    for (const auto& [ticks, retries, retryOpens] : { std::tuple { 89, 0, false }, { 1, 1, false }, { 89, 1, true }, { 1, 2, true } })
    {
        h.backend.retryOpensAnInput = retryOpens;

        for (int i = 0; i < ticks; ++i)
            Access::tick (*h);

        EXPECT_EQ (h.backend.retries, retries);
        EXPECT_EQ (listsABusyInput (box), retries < 2) << "after retry " << retries;
    }
}

TEST (MainComponentTick, AChangedMidiDeviceListSetsTheInputsUpAgainOnceASecond)
{
    HostedMain h;
    juce::Array<juce::MidiDeviceInfo> inputs;
    auto& watcher = Access::midiWatcher (*h);
    watcher.listInputs = [&inputs] { return inputs; };
    watcher.listOutputs = [] { return juce::Array<juce::MidiDeviceInfo>(); };

    h.main->startAudioInitialisation ({});
    // Counts over the whole list of calls, so the one set-up from starting the audio is included
    // in every figure below.
    const auto setups = [&h] { return std::count (h.backend.calls.begin(), h.backend.calls.end(), juce::String ("setupMidiInputs")); };

    // Thirty ticks make one second of checks. Running them with an unchanged list also ends on a
    // check, so that the next one is a full 30 ticks away when the input is added.
    for (int i = 0; i < 30; ++i)
        Access::tick (*h);

    EXPECT_EQ (setups(), 1) << "no change";

    inputs.add ({ "Keys", "keys-1" });

    for (int i = 0; i < 29; ++i)
        Access::tick (*h);

    EXPECT_EQ (setups(), 1) << "not before a second has passed";
    // The 30th tick since the last check: the added input is noticed and the inputs are set up a
    // second time.
    Access::tick (*h);
    EXPECT_EQ (setups(), 2);
}

} // namespace

//==============================================================================
TEST (MainComponentTick, BackgroundHalosSitOnTheRingsInTheirStateColours)
{
    HostedMain main;
    main.engine.prepare (kSmallRate, 64, 2);
    main.engine.prepareLoopBuffer (false);
    (*main).setSize (980, 760);
    // One track differs from the rest, so a circle given the colour of the wrong track would show.
    main.engine.getTrack (1)->state = State::Recording;
    Access::tick (*main);

    const auto circles = Access::shaderCircles (*main);
    const auto& tiles = Access::tiles (*main);
    // Asserted because the loop below uses one index for both lists.
    ASSERT_EQ (circles.size(), tiles.size());

    for (size_t i = 0; i < circles.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& tile = *tiles[i];
        // The ring is given in its tile's coordinates and the circles in those of the whole
        // component, so it is converted before the two are compared.
        const auto ring = (*main).getLocalArea (&tile, tile.getRingArea()).toFloat();
        EXPECT_GT (circles[i].radius, 0.0f);
        // The radius must match half the ring's width, while the centre may be off by up to half a
        // pixel.
        EXPECT_FLOAT_EQ (circles[i].radius, ring.getWidth() * 0.5f);
        EXPECT_NEAR (circles[i].x, ring.getCentreX(), 0.5f);
        EXPECT_NEAR (circles[i].y, ring.getCentreY(), 0.5f);
        EXPECT_EQ (circles[i].tint, TrackControlComponent::colourForState (i == 1 ? State::Recording : State::Empty));
    }
}

namespace
{

TEST (MainComponentTick, TheWarningBandSaysWhatTheSettingsFileLeftOutUntilTapped)
{
    HostedMain h;
    ASSERT_FALSE (Access::warningShown (*h));

    // A value from outside too large for the file: the write leaves it out, the next tick says so.
    AppSettings::get().getAllProperties().set ("seenAnnouncements", juce::String::repeatedString ("&", 100000));
    // Storing an ordinary value sets off the write that has to leave the large one out; putting
    // that one straight into the properties did not go through setValue.
    AppSettings::get().setValue ("rowHeight", 410);
    Access::tick (*h);

    ASSERT_TRUE (Access::warningShown (*h));
    EXPECT_EQ (Access::warningBand (*h).getButtonText(),
               "Settings: seenAnnouncements was left out of the file to keep it readable, and will be lost when you quit. Tap here to hide this.");

    // triggerClick posts the click instead of running it, so the message loop has to turn until
    // the band is gone, for up to 5 seconds.
    Access::warningBand (*h).triggerClick();
    EXPECT_TRUE (bramble::test::pumpMessagesUntil ([&] { return ! Access::warningShown (*h); }, 5000));

    // Nothing new left out: it stays away.
    AppSettings::get().setValue ("rowHeight", 420);
    // The large value is still among the properties at this point, so a value already reported
    // must not bring the band back at the next write.
    Access::tick (*h);
    EXPECT_FALSE (Access::warningShown (*h));
    // The settings are shared with the tests that run later, and the large value would otherwise
    // stay in them.
    AppSettings::get().removeValue ("seenAnnouncements");
}

} // namespace
