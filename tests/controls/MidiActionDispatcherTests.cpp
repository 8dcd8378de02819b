/*
 * Exercises MidiActionDispatcher, which ties action ids to handlers and to key and MIDI bindings.
 * Key presses run the handlers inside the call, whereas MIDI messages are handed in from another
 * thread and their handlers are posted to the message thread, so the MIDI tests drain the message
 * queue before they look at the recorded calls. Learn mode turns the next fitting input into a
 * binding instead of firing it. The later tests save and restore both maps through settings files,
 * race MIDI input against message-thread work, and seed the default keys once per settings file.
 */
#include "TestEnvironment.h"

#include "controls/DefaultKeyBindings.h"
#include "controls/MidiActionDispatcher.h"
#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "core/SettingsFile.h"
#include "tests/ui/Snapshot.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

// The cast picks the overload that takes a velocity byte from 0 to 127; JUCE has another that
// takes a float from 0 to 1, and a plain int would be ambiguous between them.
juce::MidiMessage noteOn (int channel, int number, int velocity)
{
    return juce::MidiMessage::noteOn (channel, number, (juce::uint8) velocity);
}

/** Runs the message loop until predicate holds or five seconds (stretched) passed. */
bool pumpUntil (const std::function<bool()>& predicate)
{
    return bramble::test::pumpMessagesUntil (predicate, 5000);
}

/** Lets every call posted so far run. */
void drainMessages()
{
    std::atomic<bool> reached { false };
    juce::MessageManager::callAsync ([&] { reached = true; });
    pumpUntil ([&] { return reached.load(); });
}

/** Runs fn on another thread, as a MIDI input does, and waits for it. */
void onMidiThread (const std::function<void()>& fn)
{
    // The join returns only when fn has finished, so fn may use the caller's locals, and whatever
    // it posts is in the queue before the caller goes on.
    std::thread midi (fn);
    midi.join();
}

// Each call makes a new object that reads the file from the disk, so a test can tell what was
// saved from what is only in memory.
std::unique_ptr<juce::PropertiesFile> openSettings (const juce::File& file)
{
    return std::make_unique<juce::PropertiesFile> (file, AppSettings::getOptions());
}

//==============================================================================
/** Records every handler call as "id" or "id=value", with the thread it ran on. */
struct DispatcherTest : ::testing::Test
{
    MidiActionDispatcher dispatcher;
    juce::StringArray calls;
    juce::StringArray fired;
    bool allOnMessageThread = true;

    void note (const juce::String& entry)
    {
        allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        calls.add (entry);
    }

    // Kind 0 registers a trigger, 1 a continuous action and any other value a velocity trigger.
    // The last two record their value with four decimals, so 64 / 127 reads as 0.5039.
    void registerRecorded (const juce::String& id, int kind)
    {
        if (kind == 0)
            dispatcher.registerTrigger (id, [this, id] { note (id); });
        else if (kind == 1)
            dispatcher.registerContinuous (id, [this, id] (float v) { note (id + "=" + juce::String (v, 4)); });
        else
            dispatcher.registerVelocityTrigger (id, [this, id] (float v) { note (id + "=" + juce::String (v, 4)); });
    }

    void SetUp() override
    {
        dispatcher.setOnActionFired ([this] (const juce::String& id) { fired.add (id); });
    }

    // The handlers capture the fixture, so the registrations go first and the queue is emptied
    // while its members still exist; a call left in the queue could otherwise run after the
    // fixture is gone.
    void TearDown() override
    {
        dispatcher.clearRegistrations();
        drainMessages();
    }
};

// The handlers are registered and their keys set in an order unlike the sorted one, so the
// expected order can only come from the ids. The calls are checked without draining the queue,
// because a key press runs its handlers before it returns.
TEST_F (DispatcherTest, KeysFireAtOnceInMapOrder)
{
    registerRecorded ("global.playAll", 0);
    registerRecorded ("drum.level", 1);
    registerRecorded ("pad.1.hit", 2);
    dispatcher.registerTrigger ("global.stopAll", {});

    for (const auto* id : { "pad.1.hit", "global.playAll", "drum.level", "track.9.tap", "global.stopAll" })
        dispatcher.keyboardMappings.set (id, { 32, 0 });

    EXPECT_TRUE (dispatcher.handleKeyPress (32, 0));
    EXPECT_EQ (calls, juce::StringArray ("drum.level=1.0000", "global.playAll", "pad.1.hit=1.0000"));

    // An empty handler still reports the firing; an id without a handler does not.
    EXPECT_EQ (fired, juce::StringArray ("drum.level", "global.playAll", "global.stopAll", "pad.1.hit"));

    dispatcher.keyboardMappings.set ("global.playAll", { 'S', 2 });
    calls.clear();
    EXPECT_FALSE (dispatcher.handleKeyPress ('S', 0));
    EXPECT_FALSE (dispatcher.handleKeyPress (0, 0));
    EXPECT_TRUE (dispatcher.handleKeyPress ('S', 2));
    EXPECT_EQ (calls, juce::StringArray ("global.playAll"));

    dispatcher.keyboardMappings.clearAll();
    dispatcher.keyboardMappings.set ("track.9.tap", { 'T', 0 });
    // A key bound to an action without a handler still counts as handled, though nothing runs.
    EXPECT_TRUE (dispatcher.handleKeyPress ('T', 0));
}

TEST_F (DispatcherTest, MidiFromAnotherThreadRunsOnTheMessageThreadInMapOrder)
{
    registerRecorded ("track.1.tap", 0);
    registerRecorded ("pad.2.hit", 2);
    registerRecorded ("pad.10.hit", 2);
    registerRecorded ("drum.level", 1);

    // An empty device and channel 0 match any device and any channel. One note 60 on channel 1 of
    // id-1 therefore hits four bindings, of which track.9.tap has no handler, and the controller
    // on channel 3 still reaches drum.level.
    auto map = juce::JSON::parse (R"({"track.1.tap": {"device": "", "channel": 0, "kind": "note", "dataByte": 60},
                                      "pad.2.hit": {"device": "id-1", "channel": 1, "kind": "note", "dataByte": 60},
                                      "pad.10.hit": {"device": "", "channel": 0, "kind": "note", "dataByte": 60},
                                      "drum.level": {"device": "", "channel": 0, "kind": "cc", "dataByte": 7},
                                      "track.9.tap": {"device": "", "channel": 0, "kind": "note", "dataByte": 60}})");
    EXPECT_TRUE (dispatcher.setMappingsFromVar (map).isClean());

    onMidiThread ([this] {
        dispatcher.handleIncomingMidiMessage (noteOn (1, 60, 100), "id-1", "Pads");
        dispatcher.handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (3, 7, 64), "id-1", "Pads");
        dispatcher.handleIncomingMidiMessage (juce::MidiMessage::noteOff (1, 60), "id-1", "Pads");
        dispatcher.handleIncomingMidiMessage (juce::MidiMessage::midiClock(), "id-1", "Pads");
    });

    EXPECT_TRUE (calls.isEmpty());
    drainMessages();

    const auto velocity = juce::String (100.0f / 127.0f, 4);
    // Ids sort as text, which puts pad.10.hit before pad.2.hit. The note-off and the clock message
    // add no calls.
    EXPECT_EQ (calls, juce::StringArray ("pad.10.hit=" + velocity, "pad.2.hit=" + velocity, "track.1.tap", "drum.level=" + juce::String (64.0f / 127.0f, 4)));
    EXPECT_EQ (fired, juce::StringArray ("pad.10.hit", "pad.2.hit", "track.1.tap", "drum.level"));
    EXPECT_TRUE (allOnMessageThread);
}

// A posted call holds the handler that was registered when it was posted, so the replacement made
// before the loop runs is not called. Clearing the registrations cancels calls still in the queue,
// the bind callback included.
TEST_F (DispatcherTest, PostedCallsKeepTheirHandlerUntilRegistrationsAreCleared)
{
    registerRecorded ("global.playAll", 0);
    dispatcher.fireOnMessageThread ("global.playAll", 1.0f);
    dispatcher.fireOnMessageThread ("not.registered", 1.0f);
    dispatcher.registerTrigger ("global.playAll", [this] { note ("replacement"); });
    drainMessages();
    EXPECT_EQ (calls, juce::StringArray ("global.playAll"));

    calls.clear();
    fired.clear();
    juce::StringArray bound;
    dispatcher.setOnBind ([&] (juce::String id, MidiTrigger) { bound.add (id); });
    dispatcher.fireOnMessageThread ("global.playAll", 1.0f);
    dispatcher.armLearn ("drum.fill");
    onMidiThread ([this] { dispatcher.handleIncomingMidiMessage (noteOn (1, 40, 90), "id-1", "Pads"); });

    dispatcher.clearRegistrations();
    drainMessages();
    EXPECT_TRUE (calls.isEmpty());
    EXPECT_TRUE (fired.isEmpty());
    EXPECT_TRUE (bound.isEmpty());
    EXPECT_TRUE (dispatcher.getRegisteredActions().isEmpty());
    // The MIDI thread stored the binding as soon as the note arrived, so it outlives the cancelled
    // callback that would have reported it.
    EXPECT_NE (dispatcher.getMappingsSnapshot().find ("drum.fill"), nullptr);

    // A fresh registration works with the new flag.
    registerRecorded ("global.playAll", 0);
    dispatcher.fireOnMessageThread ("global.playAll", 1.0f);
    drainMessages();
    EXPECT_EQ (calls, juce::StringArray ("global.playAll"));
}

// Only one action can be armed, and a later armLearn replaces the earlier one. The learnt key
// already belongs to global.playAll, which shows that learning neither fires the old binding nor
// removes it.
TEST_F (DispatcherTest, LearnBindsTheNextKeyAndFiresNothing)
{
    registerRecorded ("global.playAll", 0);
    registerRecorded ("global.stopAll", 0);
    dispatcher.keyboardMappings.set ("global.playAll", { 'K', 2 });

    juce::StringArray keyBinds;
    dispatcher.setOnKeyBind ([&] (juce::String id, KeyTrigger key) { keyBinds.add (id + " " + juce::String (key.keyCode) + "/" + juce::String (key.modifiers)); });

    dispatcher.armLearn ("global.playAll");
    dispatcher.armLearn ("global.stopAll");
    EXPECT_EQ (dispatcher.getArmedLearnAction(), "global.stopAll");

    EXPECT_FALSE (dispatcher.handleKeyPress (0, 0));
    EXPECT_TRUE (dispatcher.handleKeyPress ('K', 2));
    EXPECT_EQ (keyBinds, juce::StringArray ("global.stopAll 75/2"));
    EXPECT_TRUE (calls.isEmpty());
    EXPECT_TRUE (dispatcher.getArmedLearnAction().isEmpty());

    // Both actions now hold the key and fire in map order.
    EXPECT_TRUE (dispatcher.handleKeyPress ('K', 2));
    EXPECT_EQ (calls, juce::StringArray ("global.playAll", "global.stopAll"));

    dispatcher.armLearn ("global.playAll");
    // Arming an empty id disarms, so Z falls through to the bindings, finds none, and
    // global.playAll keeps K.
    dispatcher.armLearn ({});
    EXPECT_FALSE (dispatcher.handleKeyPress ('Z', 0));
    EXPECT_EQ (dispatcher.keyboardMappings.find ("global.playAll")->keyCode, 'K');
}

// The binding is stored on the MIDI thread, while the bind callback is posted to the message
// thread. The callback also goes through note(), so the test checks its thread and sees that the
// learnt message itself fired nothing.
TEST_F (DispatcherTest, LearnBindsTheNextMidiNoteOrController)
{
    registerRecorded ("pad.1.hit", 2);
    registerRecorded ("drum.level", 1);

    juce::StringArray binds;
    dispatcher.setOnBind ([&] (juce::String id, MidiTrigger trigger) {
        note ("bound " + id);
        binds.add (id + " " + trigger.describe());
    });

    struct Case
    {
        const char* action;
        juce::MidiMessage learnt;
        MidiTrigger expected;
        juce::MidiMessage later;
        const char* call;
    };

    // In a MidiTrigger the fourth value is the kind, 0 for a note and 1 for a controller, and the
    // fifth is the note or controller number. Velocity 100 arrives as 100 / 127 = 0.7874.
    const Case cases[] = {
        { "pad.1.hit", noteOn (5, 60, 100), { "id-1", "Pads", 5, 0, 60 }, noteOn (5, 60, 100), "pad.1.hit=0.7874" },
        { "drum.level", juce::MidiMessage::controllerEvent (2, 74, 30), { "id-1", "Pads", 2, 1, 74 }, juce::MidiMessage::controllerEvent (2, 74, 127), "drum.level=1.0000" },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        dispatcher.armLearn (c.action);

        // What cannot bind neither binds nor fires, and keeps learn mode armed.
        onMidiThread ([&] {
            dispatcher.handleIncomingMidiMessage (juce::MidiMessage::noteOff (5, 60), "id-1", "Pads");
            dispatcher.handleIncomingMidiMessage (juce::MidiMessage::pitchWheel (5, 100), "id-1", "Pads");
        });
        EXPECT_EQ (dispatcher.getArmedLearnAction(), c.action);

        onMidiThread ([&] { dispatcher.handleIncomingMidiMessage (c.learnt, "id-1", "Pads"); });
        ASSERT_NE (dispatcher.getMappingsSnapshot().find (c.action), nullptr);
        EXPECT_EQ (*dispatcher.getMappingsSnapshot().find (c.action), c.expected);
        EXPECT_TRUE (dispatcher.getArmedLearnAction().isEmpty());

        drainMessages();
        EXPECT_EQ (calls, juce::StringArray ("bound " + juce::String (c.action))) << "the learnt message fires nothing";

        onMidiThread ([&] { dispatcher.handleIncomingMidiMessage (c.later, "id-1", "Pads"); });
        drainMessages();
        EXPECT_EQ (calls, juce::StringArray ("bound " + juce::String (c.action), c.call));
    }

    EXPECT_EQ (binds, juce::StringArray ("pad.1.hit Note 60 ch 5 (Pads)", "drum.level CC 74 ch 2 (Pads)"));
    EXPECT_TRUE (allOnMessageThread);
}

TEST_F (DispatcherTest, MapsSurviveATemporarySettingsFile)
{
    const juce::TemporaryFile temp (".settings");
    dispatcher.registerTrigger ("global.playAll", [] {});
    dispatcher.setMappingsFromVar (juce::JSON::parse (R"({"global.playAll": {"device": "id-1", "deviceName": "Pads", "channel": 1, "kind": "note", "dataByte": 60},
                                                         "track.7.tap": {"device": "", "channel": 0, "kind": "cc", "dataByte": 20}})"));
    dispatcher.keyboardMappings.set ("global.playAll", { 32, 0 });
    dispatcher.keyboardMappings.set ("pad.1.hit", { 'Q', 1 });

    {
        // The scope ends this settings object before the file is opened again, so what is restored
        // below must have come from the disk.
        auto settings = openSettings (temp.getFile());
        dispatcher.persistTo (*settings, "midiMappings");
        dispatcher.persistKeyboardTo (*settings, "keyboardMappings");
    }

    auto settings = openSettings (temp.getFile());
    EXPECT_TRUE (settings->getValue ("midiMappings").contains ("track.7.tap")) << "a binding without a handler is saved";

    MidiActionDispatcher restored;
    restored.restoreFrom (*settings, "midiMappings");
    restored.restoreKeyboardFrom (*settings, "keyboardMappings");
    EXPECT_EQ (restored.getMappingsSnapshot(), dispatcher.getMappingsSnapshot());
    EXPECT_EQ (restored.keyboardMappings, dispatcher.keyboardMappings);
    EXPECT_EQ (dispatcher.getRegisteredActions(), juce::StringArray ("global.playAll"));

    // A damaged or missing value leaves the maps as they were.
    settings->setValue ("midiMappings", "{\"global.playAll\": {");
    // The MIDI value above breaks off inside an object. This one opens 100,000 arrays, which would
    // exhaust the stack of a parser that calls itself for each level.
    settings->setValue ("keyboardMappings", "{\"a\": " + juce::String::repeatedString ("[", 100000));
    restored.restoreFrom (*settings, "midiMappings");
    restored.restoreKeyboardFrom (*settings, "keyboardMappings");
    restored.restoreFrom (*settings, "noSuchKey");
    EXPECT_EQ (restored.getMappingCount(), 2);
    EXPECT_EQ (restored.keyboardMappings.getCount(), 2);
}

/** A settings file that checks, while it saves, that MIDI input still gets through. */
struct ProbingSettings : juce::PropertiesFile
{
    ProbingSettings (const juce::File& path, MidiActionDispatcher& d)
        : juce::PropertiesFile (path, AppSettings::getOptions()), dispatcher (d)
    {
    }

    // Destroying a thread that is still joinable ends the program, and this one uses members of
    // the object, so it is joined first.
    ~ProbingSettings() override
    {
        if (midi.joinable())
            midi.join();
    }

    // JUCE calls this from within setValue when a value has changed, so it runs in the middle of a
    // persist call. Assigning to a joinable thread would end the program, hence one object serves
    // for one changed value.
    void propertyChanged() override
    {
        midi = std::thread ([this] {
            dispatcher.handleIncomingMidiMessage (noteOn (1, 60, 100), "id-1", "Pads");
            passed = true;
        });

        // With the lock held by the saver, the MIDI thread would wait until the save ended.
        throughWhileSaving = bramble::test::waitUntil ([this] { return passed.load(); });
        juce::PropertiesFile::propertyChanged();
    }

    MidiActionDispatcher& dispatcher;
    std::thread midi;
    std::atomic<bool> passed { false };
    bool throughWhileSaving = false;
};

TEST_F (DispatcherTest, MidiIsNotHeldUpBySavingTheMaps)
{
    const juce::TemporaryFile temp (".settings");
    dispatcher.setMappingsFromVar (juce::JSON::parse (R"({"pad.1.hit": {"device": "", "channel": 0, "kind": "note", "dataByte": 60}})"));

    for (const auto& key : { "midiMappings", "keyboardMappings" })
    {
        ProbingSettings settings (temp.getFile(), dispatcher);

        if (juce::String (key) == "midiMappings")
            dispatcher.persistTo (settings, key);
        else
            dispatcher.persistKeyboardTo (settings, key);

        EXPECT_TRUE (settings.throughWhileSaving) << key;
        // This reads the file while the settings object is still open, so the persist call itself
        // must have written it, not the destructor.
        EXPECT_TRUE (openSettings (temp.getFile())->containsKey (key)) << key;
    }
}

TEST_F (DispatcherTest, MidiInputRacesMessageThreadWork)
{
    // Note i carries 1 + i % 127 as its velocity. Each note that no learn took fires once, in
    // the order sent; a learn takes the one message that makes its binding.
    std::vector<int> velocities;
    // Only callbacks on the message thread change this and velocities, so neither needs a lock;
    // sent and stop are shared with the MIDI thread and are atomic.
    int learntNotes = 0;
    std::atomic<int> sent { 0 };
    std::atomic<bool> stop { false };
    // The handler gets velocity / 127; multiplying by 127 and rounding gives back the velocity
    // sent, which the ordering check below relies on.
    dispatcher.registerVelocityTrigger ("pad.1.hit", [&] (float v) { velocities.push_back ((int) std::lround (v * 127.0f)); });
    dispatcher.setOnBind ([&] (juce::String, MidiTrigger trigger) { learntNotes += trigger.kind == 0 ? 1 : 0; });
    dispatcher.setMappingsFromVar (juce::JSON::parse (R"({"pad.1.hit": {"device": "", "channel": 0, "kind": "note", "dataByte": 60}})"));

    std::thread midi ([&] {
        for (int i = 0; ! stop; ++i)
        {
            dispatcher.handleIncomingMidiMessage (noteOn (1, 60, 1 + i % 127), "id-1", "Pads");
            sent = i + 1;
            // Controllers compete with the notes for an armed learn. Kind 1 is not counted above,
            // so a learn that takes a controller costs no note.
            dispatcher.handleIncomingMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 1), "id-1", "Pads");
            juce::Thread::yield();
        }
    });

    const juce::TemporaryFile temp (".settings");
    auto settings = openSettings (temp.getFile());

    for (int i = 0; i < 200; ++i)
    {
        dispatcher.registerTrigger ("track." + juce::String (i) + ".tap", [] {});
        dispatcher.unregister ("track." + juce::String (i - 1) + ".tap");
        dispatcher.armLearn (i % 10 == 0 ? "drum.level" : "");
        dispatcher.setMappingsFromVar (dispatcher.getMappingsSnapshot().toVar());
        dispatcher.persistTo (*settings, "midiMappings");
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // The sender must have ended and the queue be empty before the totals are compared, or notes
    // still under way would look lost.
    stop = true;
    midi.join();
    drainMessages();

    ASSERT_GT (velocities.size(), 0u);
    ASSERT_EQ ((int) velocities.size() + learntNotes, sent.load());

    // Matched in order against what was sent, the only notes missing are the learnt ones.
    int next = 0, missing = 0;

    // For fired velocities 1, 2, 4 the walk matches notes 0 and 1, skips note 2 with velocity 3 as
    // missing, and matches note 3. A velocity out of order sends the search on through later
    // notes, so it runs past the last one or leaves too many missing.
    for (const int v : velocities)
    {
        while (next < sent.load() && 1 + next % 127 != v)
        {
            ++next;
            ++missing;
        }

        ASSERT_LT (next, sent.load()) << "a note arrived out of order";
        ++next;
    }

    // Notes after the last one fired are still unmatched; sent - next adds them to those skipped
    // in between.
    EXPECT_EQ (missing + sent.load() - next, learntNotes);
}

// Seeding replaces even a binding made beforehand: global.playAll goes from P to the space bar.
// The 24 bindings are three global ones, nine track taps and twelve pads, and the full-screen key
// is the one passed in.
TEST_F (DispatcherTest, DefaultKeysAreSeededOnce)
{
    const juce::TemporaryFile temp (".settings");
    auto settings = openSettings (temp.getFile());

    dispatcher.keyboardMappings.set ("global.playAll", { 'P', 2 });
    ASSERT_TRUE (bramble::DefaultKeyBindings::seedOnce (dispatcher, *settings, juce::KeyPress::F11Key));

    const auto& keys = dispatcher.keyboardMappings;
    EXPECT_EQ (keys.getCount(), 3 + 9 + 12);

    const std::pair<const char*, int> expected[] = {
        { "global.playAll", juce::KeyPress::spaceKey },
        { "global.stopAll", juce::KeyPress::backspaceKey },
        { "global.toggleFullscreen", juce::KeyPress::F11Key },
        { "track.1.tap", '1' },
        { "track.9.tap", '9' },
        { "pad.1.hit", 'Q' },
        { "pad.5.hit", 'A' },
        { "pad.12.hit", 'V' },
    };

    for (const auto& [id, code] : expected)
    {
        ASSERT_NE (keys.find (id), nullptr) << id;
        EXPECT_EQ (*keys.find (id), (KeyTrigger { code, 0 })) << id;
    }

    EXPECT_TRUE (settings->getBoolValue ("keyboardDefaultsSeeded"));

    // Bindings the user cleared later stay cleared.
    dispatcher.keyboardMappings.clear ("pad.1.hit");
    dispatcher.persistKeyboardTo (*settings, "keyboardMappings");
    EXPECT_FALSE (bramble::DefaultKeyBindings::seedOnce (dispatcher, *settings, juce::KeyPress::F11Key));

    // A second dispatcher on the reopened file stands for the next start. The stored flag keeps
    // seedOnce from acting, so pad.1.hit stays cleared and 23 bindings remain.
    MidiActionDispatcher nextRun;
    auto reopened = openSettings (temp.getFile());
    nextRun.restoreKeyboardFrom (*reopened, "keyboardMappings");
    EXPECT_FALSE (bramble::DefaultKeyBindings::seedOnce (nextRun, *reopened, juce::KeyPress::F11Key));
    EXPECT_EQ (nextRun.keyboardMappings.getCount(), 3 + 9 + 12 - 1);
    EXPECT_EQ (nextRun.keyboardMappings.find ("pad.1.hit"), nullptr);
}

// The return value tells that keys were put into the map, the flag that they were stored: after
// the failed write seedOnce returns true, but the flag reads false, so a later call tries again.
TEST_F (DispatcherTest, DefaultKeysAreMarkedSeededOnlyOnceTheyReachTheDisk)
{
    // A file where the settings folder belongs: no write can succeed.
    const juce::TemporaryFile temp (".blocker");
    ASSERT_TRUE (temp.getFile().replaceWithText ("not a folder"));
    const auto path = temp.getFile().getChildFile ("Brambletune.settings");
    bramble::SettingsFile settings (path, AppSettings::getOptions());

    EXPECT_TRUE (bramble::DefaultKeyBindings::seedOnce (dispatcher, settings, juce::KeyPress::F11Key));
    EXPECT_EQ (dispatcher.keyboardMappings.getCount(), 3 + 9 + 12);
    EXPECT_FALSE (settings.getBoolValue ("keyboardDefaultsSeeded"));
    EXPECT_TRUE (DevLog::snapshot().contains ("Settings: could not write " + path.getFullPathName() + ": "));

    // Once the folder can be made, the next call seeds again and marks it done on the disk.
    ASSERT_TRUE (temp.getFile().deleteFile());
    EXPECT_TRUE (bramble::DefaultKeyBindings::seedOnce (dispatcher, settings, juce::KeyPress::F11Key));
    EXPECT_FALSE (settings.needsToBeSaved());

    auto reopened = openSettings (path);
    EXPECT_TRUE (reopened->getBoolValue ("keyboardDefaultsSeeded"));
    EXPECT_TRUE (reopened->getValue ("keyboardMappings").contains ("pad.12.hit"));
    // The temporary path is now a folder with a file in it, which TemporaryFile's own deletion
    // does not remove.
    temp.getFile().deleteRecursively();
}

} // namespace
