/*
 * Runs the Ports page together with a main component and checks both directions between them.
 * Wiring fills the page's blocks from the connected devices and the stored hidden lists; a click
 * on the page writes the changed list to the settings and refills the tracks' boxes of that kind.
 * The lists and devices therefore have to be in place before wire is called. Clicks are delivered
 * as messages, so each one is followed by running the queue before its effect is checked.
 */
#include "../app/MainComponentFixture.h"

#include "core/AppSettings.h"
#include "settings/PortVisibilityPanel.h"
#include "tests/ui/MessageWaits.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;

juce::Array<juce::MidiDeviceInfo> devices (std::initializer_list<const char*> names)
{
    juce::Array<juce::MidiDeviceInfo> list;

    for (auto* name : names)
        list.add ({ name, juce::String ("id-") + name });

    return list;
}

void click (juce::Button& button)
{
    // triggerClick only posts the click, so nothing has changed until the pending messages have
    // run.
    button.triggerClick();
    EXPECT_TRUE (bramble::test::runPendingMessages());
}

/** A main component with two inputs on "Dev", MIDI inputs A and B, no MIDI output, and its Ports page. */
struct Ports : HostedMain
{
    Ports()
    {
        backend.inputDeviceName = "Dev";
        backend.activeInputNames = { "In 1", "In 2" };
        // B is in use elsewhere: the track boxes mark it, while the page lists it by its plain
        // name.
        backend.busyMidiInputs = { "id-B" };
        Access::midiDevices (*main).setListers ([this] { return inputs; }, [this] { return outputs; });
        panel.setSize (400, 600);
    }

    void wire() { Access::wirePortsTab (*main, panel); }

    PortVisibilityPanel::SectionRows& block (const juce::String& title)
    {
        for (auto* b : panel.blocks)
            if (b->title.getText() == title)
                return *b;

        ADD_FAILURE() << "no block " << title;
        return *panel.blocks.getFirst();
    }

    // Toggles and portKeys run in parallel, and a toggle that is on means a visible port. A hidden
    // second input reads "In 2 off Dev | In 2".
    static juce::StringArray rows (const PortVisibilityPanel::SectionRows& b)
    {
        juce::StringArray result;

        for (int i = 0; i < b.toggles.size(); ++i)
            result.add (b.toggles[i]->getButtonText() + (b.toggles[i]->getToggleState() ? " on " : " off ") + b.portKeys[i]);

        return result;
    }

    static juce::String stored (const char* key) { return AppSettings::get().getValue (key, "(absent)"); }

    juce::Array<juce::MidiDeviceInfo> inputs = devices ({ "A", "B" }), outputs;
    PortVisibilityPanel panel;
};

//==============================================================================
TEST (MainComponentRoutingPorts, FillsTheBlocksFromThePresentDevicesAndTheStoredLists)
{
    // "Other | In 1" belongs to a device that is not connected, so it stays in the list but gets
    // no row.
    AppSettings::get().setValue ("hiddenAudioInputs", "[\"Dev | In 2\", \"Other | In 1\"]");
    AppSettings::get().setValue ("hiddenMidiInputs", "[\"id-A\"]");
    Ports p;

    p.wire();

    // There is no MIDI output, and a kind without ports gets no block.
    ASSERT_EQ (p.panel.blocks.size(), 2);
    EXPECT_EQ (p.panel.blocks[0]->title.getText(), "Audio inputs");
    // Two inputs also give a stereo pair, listed first with a key of its own; hiding In 2 leaves
    // the pair visible.
    EXPECT_EQ (Ports::rows (*p.panel.blocks[0]),
               juce::StringArray ({ "Stereo 1/2 on Dev | Stereo 1/2", "In 1 on Dev | In 1", "In 2 off Dev | In 2" }));
    EXPECT_EQ (p.panel.blocks[1]->title.getText(), "MIDI inputs");
    EXPECT_EQ (Ports::rows (*p.panel.blocks[1]), juce::StringArray ({ "A off id-A", "B on id-B" }));

    // MIDI from a host: only the audio block.
    p.backend.hostMidi = true;
    // With an output connected, the missing MIDI blocks can only be due to the host and not to an
    // empty list.
    p.outputs = devices ({ "Synth" });
    p.wire();
    ASSERT_EQ (p.panel.blocks.size(), 1);
    EXPECT_EQ (p.panel.blocks[0]->title.getText(), "Audio inputs");
}

TEST (MainComponentRoutingPorts, ShowAndHideAllChangeOnlyTheListedKeys)
{
    struct Step
    {
        const char* block;
        const char* button;
        const char* key;
        const char* stored;
    };

    // The steps build on each other. Hiding all MIDI inputs starts from the "id-Gone" left by the
    // first step and appends A and B. Hiding all audio inputs first takes out "Dev | In 1" and
    // then adds it again between the other two keys of Dev.
    const Step steps[] = {
        { "MIDI inputs", "Show all", "hiddenMidiInputs", "[\"id-Gone\"]" },
        { "MIDI inputs", "Hide all", "hiddenMidiInputs", "[\"id-Gone\", \"id-A\", \"id-B\"]" },
        { "Audio inputs", "Hide all", "hiddenAudioInputs", "[\"Other | In 1\", \"Dev | Stereo 1/2\", \"Dev | In 1\", \"Dev | In 2\"]" },
        { "Audio inputs", "Show all", "hiddenAudioInputs", "[\"Other | In 1\"]" },
        { "MIDI outputs", "Hide all", "hiddenMidiOutputs", "[\"id-Synth\"]" },
    };

    AppSettings::get().setValue ("hiddenMidiInputs", "[\"id-Gone\", \"id-A\"]");
    AppSettings::get().setValue ("hiddenAudioInputs", "[\"Other | In 1\", \"Dev | In 1\"]");
    Ports p;
    p.outputs = devices ({ "Synth" });
    p.wire();

    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.block) + ", " + s.button);
        auto& b = p.block (s.block);
        click (juce::String (s.button) == "Show all" ? b.showAllButton : b.hideAllButton);
        EXPECT_EQ (Ports::stored (s.key), s.stored);
    }
}

TEST (MainComponentRoutingPorts, AStoredDuplicateIsWrittenBackOnce)
{
    AppSettings::get().setValue ("hiddenMidiInputs", "[\"id-A\", \"id-Gone\", \"id-A\"]");
    Ports p;
    p.wire();

    // Toggle 1 is B, which this click hides. Both stored copies of A are taken out with the
    // block's keys, and A and B are appended once each after "id-Gone".
    click (*p.block ("MIDI inputs").toggles[1]);

    EXPECT_EQ (Ports::stored ("hiddenMidiInputs"), "[\"id-Gone\", \"id-A\", \"id-B\"]");
}

TEST (MainComponentRoutingPorts, AChangeRefillsOnlyTheBoxesOfItsKindAndKeepsTheRouting)
{
    // This key counts tracks from one and the MIDI keys count from zero, so this line and the next
    // both concern the first track.
    AppSettings::get().setValue ("track1Source", "1");
    AppSettings::get().setValue ("trackMidiIn_0", "id-B");
    AppSettings::get().setValue ("trackMidiIn_1", "id-A");
    Ports p;
    Access::populateSources (*p, true);
    Access::populateMidi (*p, true);
    p.wire();
    auto& tiles = Access::tiles (*p);

    {
        const LogMark mark;
        // Toggle 2 is In 2, after the stereo pair and In 1.
        click (*p.block ("Audio inputs").toggles[2]);

        // The log names the connected inputs, including the one just hidden.
        EXPECT_TRUE (mark.contains ("Track source selectors populated: In 1, In 2"));
        EXPECT_FALSE (mark.lines().joinIntoString ("\n").contains ("MIDI selectors populated"));
        EXPECT_EQ (p.engine.getTrack (0)->inputSource.load(), 1);
        // Item 101 is In 2: the first track uses it and keeps it, the second loses it.
        EXPECT_GE (tiles[0]->getSourceBox().indexOfItemId (101), 0);
        EXPECT_LT (tiles[1]->getSourceBox().indexOfItemId (101), 0);
        // Hiding a port on the page does not hide its channel in the input strip.
        EXPECT_EQ (Access::inputStrip (*p).getHiddenInputs(), (std::vector<bool> { false, false }));
    }

    {
        const LogMark mark;
        click (*p.block ("MIDI inputs").toggles[1]);

        EXPECT_TRUE (mark.contains ("MIDI selectors populated: in=2, out=0"));
        EXPECT_FALSE (mark.lines().joinIntoString ("\n").contains ("Track source selectors populated"));
        EXPECT_EQ (p.engine.getTrack (0)->getMidiInDeviceId(), "id-B");
        EXPECT_EQ (tiles[0]->getMidiInBox().getText(), "B (in use by another app) / any");
        // One entry for none, plus 17 for A: any channel and channels 1 to 16. The hidden B adds
        // nothing.
        EXPECT_EQ (tiles[1]->getMidiInBox().getNumItems(), 1 + 17);
    }

    // The page's callback does nothing once the main component is gone.
    p.main.reset();
    click (p.block ("MIDI inputs").showAllButton);
    // Show all would have emptied the list, so the unchanged value proves that the click had no
    // effect.
    EXPECT_EQ (Ports::stored ("hiddenMidiInputs"), "[\"id-B\"]");
}

} // namespace
