#include "MainComponentFixture.h"

#include "projects/ProjectSave.h"
#include "tests/ui/MessageWaits.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;

constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
constexpr int kAlt = juce::ModifierKeys::altModifier;

/** A main component whose keys fire probe actions named after their key, with the harmony
    keyboard's notes and held keys under the test's control. */
struct KeyboardRig
{
    explicit KeyboardRig (std::vector<std::pair<juce::String, KeyTrigger>> bindings)
    {
        auto& dispatcher = Access::dispatcher (*h);

        for (const auto& [name, key] : bindings)
        {
            dispatcher.registerTrigger ("probe." + name, [this, name = name] { fired.add (name); });
            dispatcher.keyboardMappings.set ("probe." + name, key);
        }

        auto& keys = Access::harmonyKeys (*h);
        keys.onNoteOn = [this] (int note) { notesOn.push_back (note); };
        keys.onNoteOff = [this] (int note) { notesOff.push_back (note); };
        keys.setKeyQuery ([this] (int code) { return held.count (code) > 0; });

        // A named project to save into, so that Ctrl+S writes without asking for a name.
        h.engine.prepare (48000.0, 256, 2);
        Access::currentProjectFile (*h) = bramble::ProjectPersistence::getProjectsRootDirectory().getChildFile ("Keys/project.xml");
    }

    // The keyboard's last notes off reach the records as the component goes: it goes first.
    ~KeyboardRig() { h.main = nullptr; }

    bool press (int code, int mods = 0)
    {
        held.insert (code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code);
        return h.main->keyPressed (juce::KeyPress (code, juce::ModifierKeys (mods), 0));
    }

    void release (int code)
    {
        held.erase (code);
        h.main->keyStateChanged (false);
    }

    /** Releases every held key and forgets what fired and played, for the next case. */
    void startAgain()
    {
        for (const auto code : std::set<int> (held))
            release (code);

        fired.clear();
        notesOn.clear();
        notesOff.clear();
    }

    HostedMain h;
    juce::StringArray fired;
    std::vector<int> notesOn, notesOff;
    std::set<int> held;
};

std::vector<std::pair<juce::String, KeyTrigger>> plainBindings()
{
    std::vector<std::pair<juce::String, KeyTrigger>> bindings;

    for (const auto* key : { "A", "Q", "R", "C", "V", "1", "W", "E", "S", "D", "F", "Z", "X", "P" })
        bindings.push_back ({ key, KeyTrigger { (int) key[0], 0 } });

    return bindings;
}

//==============================================================================
TEST (MainComponentKeyboard, KeysGoToThePianoTheOctaveOrTheDispatcherByPanelAndModifiers)
{
    struct Case
    {
        bool harmony;
        int lowNote;
        int key;
        int mods;
        bool used;
        juce::String fired;
        int note;
        int lowAfter;
        std::optional<KeyTrigger> extra = {};
        juce::String log = {};
    };

    const std::vector<Case> cases {
        // Pads showing: every key reaches the dispatcher.
        { false, 48, 'a', 0, true, "A", -1, 48 },
        { false, 48, 'z', 0, true, "Z", -1, 48 },
        { false, 48, 'g', 0, false, "", -1, 48 },
        // Harmony keys showing: two rows play, Z and X shift, the rest reaches the dispatcher.
        { true, 48, 'a', 0, true, "", 48, 48 },
        { true, 48, 'w', 0, true, "", 49, 48 },
        { true, 48, 'e', 0, true, "", 51, 48 },
        { true, 48, 's', 0, true, "", 50, 48 },
        { true, 48, 'd', 0, true, "", 52, 48 },
        { true, 48, 'f', 0, true, "", 53, 48 },
        { true, 48, 'P', 0, true, "", 63, 48 },
        { true, 50, 'a', 0, true, "", 60, 50 },
        { true, 50, 'p', 0, true, "", 75, 50 },
        { true, 48, 'q', 0, true, "Q", -1, 48 },
        { true, 48, 'r', 0, true, "R", -1, 48 },
        { true, 48, 'c', 0, true, "C", -1, 48 },
        { true, 48, 'v', 0, true, "V", -1, 48 },
        { true, 48, '1', 0, true, "1", -1, 48 },
        { true, 48, 'b', 0, false, "", -1, 48 },
        { true, 48, 'z', 0, true, "", -1, 36 },
        { true, 48, 'x', 0, true, "", -1, 60 },
        { true, 24, 'z', 0, true, "", -1, 24 },
        { true, 72, 'x', 0, true, "", -1, 72 },
        // Modified keys only reach bindings of that combination, whatever panel shows.
        { true, 48, 'a', kShift, false, "", -1, 48 },
        { true, 48, 'a', kShift, true, "extra", -1, 48, KeyTrigger { 'A', kShift } },
        { false, 48, 'z', kAlt, true, "extra", -1, 48, KeyTrigger { 'Z', kAlt } },
        { true, 48, 'x', kCtrl, false, "", -1, 48 },
        // Ctrl+S saves unless a binding takes it; Ctrl+Shift+S is not the save.
        { false, 48, 's', kCtrl, true, "", -1, 48, {}, "Saved 0 loop(s) to " },
        { true, 48, 'S', kCtrl, true, "", -1, 48, {}, "Saved 0 loop(s) to " },
        { false, 48, 's', kCtrl, true, "extra", -1, 48, KeyTrigger { 'S', kCtrl } },
        { false, 48, 's', kCtrl | kShift, false, "", -1, 48 },
        // Bits other than shift, ctrl and alt are dropped before the dispatcher.
        { false, 48, 'a', juce::ModifierKeys::leftButtonModifier | 0x8000, true, "A", -1, 48 },
        { false, 48, 's', kCtrl | juce::ModifierKeys::rightButtonModifier, true, "", -1, 48, {}, "Saved 0 loop(s) to " },
        { true, 48, 'a', juce::ModifierKeys::middleButtonModifier, true, "", 48, 48 },
    };

    // One rig per set of bindings, as preparing an engine builds its drum kits (the slow part);
    // each case starts with no key held and nothing fired.
    std::map<juce::String, std::unique_ptr<KeyboardRig>> rigs;

    for (const auto& c : cases)
    {
        const auto extra = c.extra ? juce::String (c.extra->keyCode) + "+" + juce::String (c.extra->modifiers) : juce::String();
        auto& slot = rigs[extra];

        if (slot == nullptr)
        {
            auto bindings = plainBindings();

            if (c.extra)
                bindings.push_back ({ "extra", *c.extra });

            slot = std::make_unique<KeyboardRig> (bindings);
        }

        auto& rig = *slot;
        rig.startAgain();
        auto& keys = Access::harmonyKeys (*rig.h);
        keys.setRange (c.lowNote, c.lowNote + 23);
        ASSERT_EQ (keys.getLowNote(), c.lowNote);
        keys.setVisible (c.harmony);

        const auto what = juce::String::charToString ((juce::juce_wchar) c.key) + " mods " + juce::String (c.mods) + (c.harmony ? " harmony" : " pads");
        const LogMark mark;

        EXPECT_EQ (rig.press (c.key, c.mods), c.used) << what;
        Access::finishBackgroundSave (*rig.h);
        EXPECT_EQ (rig.fired, c.fired.isEmpty() ? juce::StringArray() : juce::StringArray (c.fired)) << what;
        EXPECT_EQ (rig.notesOn, c.note < 0 ? std::vector<int>() : std::vector<int> { c.note }) << what;
        EXPECT_EQ (keys.getLowNote(), c.lowAfter) << what;
        EXPECT_EQ (mark.lines().joinIntoString ("\n").contains ("Saved 0 loop(s) to "), c.log.isNotEmpty()) << what;
    }
}

TEST (MainComponentKeyboard, AHeldKeyPlaysOnceAndItsReleaseEndsTheNoteEvenAfterTheKeyboardHides)
{
    for (const bool hideBeforeRelease : { false, true })
    {
        KeyboardRig rig (plainBindings());
        auto& keys = Access::harmonyKeys (*rig.h);
        keys.setVisible (true);

        for (int repeat = 0; repeat < 5; ++repeat)
            EXPECT_TRUE (rig.press ('a'));

        rig.h.main->keyStateChanged (true);
        EXPECT_EQ (rig.notesOn, std::vector<int> { 48 });
        EXPECT_TRUE (rig.notesOff.empty()) << "A is still held";

        keys.setVisible (! hideBeforeRelease);
        rig.release ('A');
        EXPECT_EQ (rig.notesOff, std::vector<int> { 48 }) << "hidden " << hideBeforeRelease;
        EXPECT_FALSE (rig.h.main->keyStateChanged (false));
        EXPECT_TRUE (rig.fired.isEmpty());
    }
}

//==============================================================================
TEST (MainComponentKeyboard, WhileLearnListensEveryKeyBindsAsPressedThePianoLettersToo)
{
    struct Case
    {
        int key;
        int mods;
        KeyTrigger bound;
    };

    const Case cases[] = {
        { 'k', 0, { 'K', 0 } }, // a piano key
        { 'a', 0, { 'A', 0 } }, // the base note, bound to a probe too
        { 'z', 0, { 'Z', 0 } }, // the octave down
        { 'b', 0, { 'B', 0 } }, // no piano key, nothing bound
        { 'k', kCtrl, { 'K', kCtrl } },
        { 'a', kShift, { 'A', kShift } },
        { juce::KeyPress::F5Key, kAlt, { juce::KeyPress::F5Key, kAlt } },
    };

    KeyboardRig rig (plainBindings());
    auto& keys = Access::harmonyKeys (*rig.h);
    keys.setVisible (true);
    const auto low = keys.getLowNote();
    Access::setLearnModeActive (*rig.h, true);

    for (const auto& c : cases)
    {
        const auto what = juce::KeyPress (c.bound.keyCode, juce::ModifierKeys (c.bound.modifiers), 0).getTextDescription();
        rig.startAgain();
        ASSERT_TRUE (Access::armLearnFor (*rig.h, "global.stopAll"));
        const LogMark mark;

        EXPECT_TRUE (rig.press (c.key, c.mods)) << what;
        const auto* trigger = Access::dispatcher (*rig.h).keyboardMappings.find ("global.stopAll");
        ASSERT_NE (trigger, nullptr) << what;
        EXPECT_EQ (trigger->keyCode, c.bound.keyCode) << what;
        EXPECT_EQ (trigger->modifiers, c.bound.modifiers) << what;
        EXPECT_TRUE (mark.contains ("Key bound: global.stopAll -> " + what)) << what;
        EXPECT_TRUE (Access::learnBanner (*rig.h).getButtonText().contains (" to key " + what)) << what;
        EXPECT_TRUE (rig.notesOn.empty()) << what << ": the bound key plays nothing";
        EXPECT_TRUE (rig.fired.isEmpty()) << what << ": the bound key fires nothing";
        EXPECT_EQ (keys.getLowNote(), low) << what;
    }
}

TEST (MainComponentKeyboard, AKeyThatGoesDownWithoutAPressIsToldOnTheBannerAndBindsNothing)
{
    KeyboardRig rig (plainBindings());
    Access::harmonyKeys (*rig.h).setVisible (true);
    Access::setLearnModeActive (*rig.h, true);
    ASSERT_TRUE (Access::armLearnFor (*rig.h, "global.stopAll"));
    const auto& banner = Access::learnBanner (*rig.h);

    // A dead key: the window system reports it down and keeps its press for the next character.
    EXPECT_FALSE (rig.h.main->keyStateChanged (true));
    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_TRUE (banner.getButtonText().contains ("cannot be bound")) << banner.getButtonText();
    EXPECT_TRUE (banner.getButtonText().startsWith ("Listening for \"global.stopAll\"")) << banner.getButtonText();
    EXPECT_EQ (Access::dispatcher (*rig.h).getArmedLearnAction(), "global.stopAll") << "still listening";
    EXPECT_EQ (Access::dispatcher (*rig.h).keyboardMappings.find ("global.stopAll"), nullptr);

    // A key whose press follows its going down binds, and nothing is said of it afterwards.
    EXPECT_FALSE (rig.h.main->keyStateChanged (true));
    EXPECT_TRUE (rig.press ('k'));
    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_TRUE (banner.getButtonText().startsWith ("Bound \"global.stopAll\" to key K")) << banner.getButtonText();
}

} // namespace
