/*
 * Checks the panel that lets a user tick which ports are shown, and the function that turns the
 * ports present into its sections. Sections go in through setSections, which builds one block of a
 * title, two buttons and a toggle per port. A click changes the toggles and then reports the
 * block's settings key, its port keys and the hidden ones through a callback. The panel tests use
 * fixed sections and read the widgets directly, while the section tests start from plain port data
 * and compare labels, keys and visibility.
 */
#include "ui/MessageWaits.h"
#include "ui/Snapshot.h"

#include "settings/PortVisibilityPanel.h"
#include "settings/PortVisibilityPanelSections.h"

#include <gtest/gtest.h>

using Section = PortVisibilityPanel::Section;

namespace
{
// What one callback delivered. portKeys holds every port of the block and hiddenKeys those without
// a tick, both in row order, and the comparison depends on that order.
struct Report
{
    juce::String settingsKey;
    juce::StringArray portKeys, hiddenKeys;

    bool operator== (const Report& other) const
    {
        return settingsKey == other.settingsKey && portKeys == other.portKeys && hiddenKeys == other.hiddenKeys;
    }
};

/** A panel that records what it reports. */
struct RecordingPanel
{
    RecordingPanel()
    {
        // The callback holds a pointer to this object, so a RecordingPanel has to stay where it
        // was built.
        panel.onHiddenPortsChanged = [this] (const juce::String& key, const juce::StringArray& ports,
                                             const juce::StringArray& hidden) {
            reports.push_back ({ key, ports, hidden });
        };
    }

    PortVisibilityPanel panel;
    std::vector<Report> reports;
};

// The last field of a port says whether it is visible. MIDI outputs has no ports, so these three
// sections make two blocks, and one port starts unticked in each.
std::vector<Section> threeSections()
{
    return {
        { "Audio inputs",
          "hiddenAudioInputs",
          { { "Stereo 1/2", "Dev | Stereo 1/2", true }, { "In 1", "Dev | In 1", false }, { "In 2", "Dev | In 2", true } } },
        { "MIDI inputs", "hiddenMidiInputs", { { "Keys", "midi-keys", true }, { "Pads", "midi-pads", false } } },
        { "MIDI outputs", "hiddenMidiOutputs", {} },
    };
}

void click (juce::Button& button)
{
    // The click is posted as a message, not handled at once, so the queue has to run before any
    // result can be checked.
    button.triggerClick();
    EXPECT_TRUE (bramble::test::runPendingMessages());
}

// Gives text and state together, so one comparison covers the toggles' order, labels and ticks.
juce::StringArray toggleStates (const PortVisibilityPanel::SectionRows& block)
{
    juce::StringArray states;

    for (auto* toggle : block.toggles)
        states.add (toggle->getButtonText() + (toggle->getToggleState() ? " on" : " off"));

    return states;
}
} // namespace

//==============================================================================
TEST (PortVisibilityPanel, BuildsOneBlockPerSectionWithPortsAndReportsNothing)
{
    RecordingPanel r;
    // The size is set before the sections here and after them in the layout test, so the panel has
    // to lay itself out in both orders.
    r.panel.setSize (400, 300);
    r.panel.setSections (threeSections());

    // A failed count stops the test here, before the loop below uses blocks that do not exist.
    ASSERT_EQ (r.panel.blocks.size(), 2);
    const struct
    {
        const char *title, *settingsKey;
        juce::StringArray toggles, keys;
    } expected[] = {
        { "Audio inputs", "hiddenAudioInputs", { "Stereo 1/2 on", "In 1 off", "In 2 on" }, { "Dev | Stereo 1/2", "Dev | In 1", "Dev | In 2" } },
        { "MIDI inputs", "hiddenMidiInputs", { "Keys on", "Pads off" }, { "midi-keys", "midi-pads" } },
    };

    for (int i = 0; i < 2; ++i)
    {
        auto& block = *r.panel.blocks[i];
        SCOPED_TRACE (expected[i].title);
        EXPECT_EQ (block.title.getText(), expected[i].title);
        EXPECT_EQ (block.settingsKey, expected[i].settingsKey);
        EXPECT_EQ (toggleStates (block), expected[i].toggles);
        EXPECT_EQ (block.portKeys, expected[i].keys);
        EXPECT_EQ (block.title.getParentComponent(), &r.panel.content);
        EXPECT_EQ (block.hideAllButton.getParentComponent(), &r.panel.content);
        EXPECT_EQ (block.toggles[0]->getParentComponent(), &r.panel.content);
    }

    // Replacing the blocks leaves no widget of the old ones behind; no section, no block.
    r.panel.setSections ({ { "MIDI outputs", "hiddenMidiOutputs", { { "Synth", "midi-synth", true } } } });
    EXPECT_EQ (r.panel.blocks.size(), 1);
    // One explanation, then a title and two buttons, then one toggle. A widget left over from the
    // earlier blocks would raise the count.
    EXPECT_EQ (r.panel.content.getNumChildComponents(), 1 + 3 + 1);

    r.panel.setSections ({});
    EXPECT_EQ (r.panel.blocks.size(), 0);
    EXPECT_EQ (r.panel.content.getNumChildComponents(), 1);
    // With no blocks the content ends where the first would start: 12 above the explanation, its
    // 44, and 6 below it.
    EXPECT_EQ (r.panel.content.getHeight(), 62);
    // Setting the ticks while building must not count as a click, or opening the panel would
    // report changes nobody made.
    EXPECT_TRUE (r.reports.empty());
}

//==============================================================================
TEST (PortVisibilityPanel, EveryClickReportsItsBlocksHiddenKeys)
{
    RecordingPanel r;
    r.panel.setSize (400, 300);
    r.panel.setSections (threeSections());
    auto& audio = *r.panel.blocks[0];
    auto& midi = *r.panel.blocks[1];
    const juce::StringArray audioKeys { "Dev | Stereo 1/2", "Dev | In 1", "Dev | In 2" };
    const juce::StringArray midiKeys { "midi-keys", "midi-pads" };

    // Each step starts from the ticks the previous one left, so the order cannot change. In 1
    // starts unticked, so ticking it leaves nothing hidden, and the next two steps add one key
    // each. The button pointers stay valid because this callback does not rebuild the blocks.
    const struct
    {
        const char* what;
        juce::Button* button;
        Report report;
    } steps[] = {
        { "tick In 1", audio.toggles[1], { "hiddenAudioInputs", audioKeys, {} } },
        { "untick the pair", audio.toggles[0], { "hiddenAudioInputs", audioKeys, { "Dev | Stereo 1/2" } } },
        { "untick In 2", audio.toggles[2], { "hiddenAudioInputs", audioKeys, { "Dev | Stereo 1/2", "Dev | In 2" } } },
        { "hide all", &audio.hideAllButton, { "hiddenAudioInputs", audioKeys, audioKeys } },
        { "hide all again", &audio.hideAllButton, { "hiddenAudioInputs", audioKeys, audioKeys } },
        { "show all", &audio.showAllButton, { "hiddenAudioInputs", audioKeys, {} } },
        { "show all in MIDI", &midi.showAllButton, { "hiddenMidiInputs", midiKeys, {} } },
        { "untick Keys", midi.toggles[0], { "hiddenMidiInputs", midiKeys, { "midi-keys" } } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto before = r.reports.size();
        click (*step.button);
        // Exactly one report per click. Hide all changes several toggles but reports once, and it
        // reports again even when everything is hidden already.
        ASSERT_EQ (r.reports.size(), before + 1);
        EXPECT_EQ (r.reports.back(), step.report) << r.reports.back().hiddenKeys.joinIntoString (",");
    }

    EXPECT_EQ (toggleStates (audio), (juce::StringArray { "Stereo 1/2 on", "In 1 on", "In 2 on" }));
    EXPECT_EQ (toggleStates (midi), (juce::StringArray { "Keys off", "Pads on" }));

    // Without a callback the toggles still change.
    r.panel.onHiddenPortsChanged = nullptr;
    // The callback is empty now, so the panel has to check it before calling.
    click (midi.hideAllButton);
    EXPECT_EQ (toggleStates (midi), (juce::StringArray { "Keys off", "Pads off" }));
}

// The callback destroys the block, and with it the button whose click is still being handled. The
// panel must not touch either after the callback returns.
TEST (PortVisibilityPanel, ACallbackMayReplaceTheBlocksThatReported)
{
    RecordingPanel r;
    r.panel.setSections (threeSections());
    r.panel.onHiddenPortsChanged = [&r] (const juce::String& key, const juce::StringArray& ports,
                                         const juce::StringArray& hidden) {
        r.panel.setSections (threeSections());
        // Reads its arguments after the blocks are replaced, so the panel has to pass strings and
        // lists that do not live in the block.
        r.reports.push_back ({ key, ports, hidden });
    };

    click (*r.panel.blocks[0]->toggles[2]);
    // Looked up again, since the first click replaced every block. The new ones start from the
    // original ticks.
    click (r.panel.blocks[1]->showAllButton);

    ASSERT_EQ (r.reports.size(), 2u);
    // In 2 was just unticked and In 1 started that way, so both are hidden.
    EXPECT_EQ (r.reports[0].hiddenKeys, (juce::StringArray { "Dev | In 1", "Dev | In 2" }));
    EXPECT_EQ (r.reports[1].settingsKey, "hiddenMidiInputs");
    EXPECT_EQ (r.panel.blocks.size(), 2);
}

//==============================================================================
TEST (PortVisibilityPanel, LaysOutRowsAndNarrowsTheHeaderFromTheLeft)
{
    // Widths of the header parts for a row c wide. Space runs out from the left: the title shrinks
    // first, then Show all, then the gap, and Hide all last. At 179 the title is gone and Show all
    // gets 179 - 86 - 8 = 85; at 90 just Hide all and a gap of 4 are left.
    const struct
    {
        int c, title, showAll, hideAll;
    } cases[] = {
        { 300, 120, 86, 86 },
        { 181, 1, 86, 86 },
        { 180, 0, 86, 86 },
        { 179, 0, 85, 86 },
        { 95, 0, 1, 86 },
        { 94, 0, 0, 86 },
        { 90, 0, 0, 86 },
        { 86, 0, 0, 86 },
        { 40, 0, 0, 40 },
        { 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.c);
        PortVisibilityPanel panel;
        panel.setSections (threeSections());
        // Adds the two margins of 18 and the scroll bar's thickness. The panel is tall enough to
        // need no bar, yet its width is still kept free, so rows do not change width when the bar
        // appears.
        panel.setSize (c.c + 36 + panel.viewport.getScrollBarThickness(), 2000);

        EXPECT_EQ (panel.viewport.getBounds(), panel.getLocalBounds());
        EXPECT_EQ (panel.explanation.getBounds(), juce::Rectangle<int> (18, 12, c.c, 44));

        const auto& audio = *panel.blocks[0];
        const auto gap = c.c - c.title - c.showAll - c.hideAll;
        EXPECT_EQ (audio.title.getBounds(), juce::Rectangle<int> (18, 62, c.title, 34));
        // The buttons are 28 high in a header of 34, so they sit 3 lower than the title, at 62 +
        // 3.
        EXPECT_EQ (audio.showAllButton.getBounds(), juce::Rectangle<int> (18 + c.title, 65, c.showAll, 28));
        EXPECT_EQ (audio.hideAllButton.getBounds(), juce::Rectangle<int> (18 + c.c - c.hideAll, 65, c.hideAll, 28));
        // The gap gets what Hide all leaves, from 0 up to 8, before Show all gets anything.
        EXPECT_EQ (gap, juce::jlimit (0, 8, c.c - 86));

        // The first toggle starts 38 below the block's top: the header's 34 and a space of 4.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (audio.toggles[i]->getBounds(), juce::Rectangle<int> (18, 100 + 32 * i, c.c, 32));

        // The second block starts 14 px below the first one's last toggle.
        const auto& midi = *panel.blocks[1];
        EXPECT_EQ (midi.title.getY(), 100 + 3 * 32 + 14);
        EXPECT_EQ (midi.toggles[1]->getBounds(), juce::Rectangle<int> (18, 210 + 38 + 32, c.c, 32));
        // Each block ends with 14 of space, the last one too: 210 + 38 + 64 + 14 gives a height of
        // 326.
        EXPECT_EQ (panel.content.getBounds(), juce::Rectangle<int> (0, 0, c.c + 36, 210 + 38 + 2 * 32 + 14));
    }

    // Narrower than the margins: nothing gets a negative size.
    PortVisibilityPanel tiny;
    tiny.setSections (threeSections());
    tiny.setSize (1, 100);
    // Taking the margins and scroll bar from a width of 1 gives a negative number, which has to be
    // held at 0.
    EXPECT_EQ (tiny.explanation.getWidth(), 0);
    EXPECT_EQ (tiny.blocks[0]->hideAllButton.getWidth(), 0);
    EXPECT_EQ (tiny.content.getWidth(), 0);
}

TEST (PortVisibilityPanel, ScrollsVerticallyOnlyWhenTheBlocksAreTaller)
{
    PortVisibilityPanel panel;
    panel.setSections (threeSections());
    // The content is 326 high whatever the width, so it fits in 1000 and has to scroll in 200.
    panel.setSize (400, 1000);
    EXPECT_FALSE (panel.viewport.getVerticalScrollBar().isVisible());

    panel.setSize (400, 200);
    EXPECT_TRUE (panel.viewport.getVerticalScrollBar().isVisible());
    EXPECT_FALSE (panel.viewport.getHorizontalScrollBar().isVisible());
    panel.viewport.setViewPosition (0, 10000);
    // A position far past the end is held at the last full view, so the content's bottom edge
    // meets the view's.
    EXPECT_EQ (panel.viewport.getViewPositionY(), panel.content.getHeight() - panel.viewport.getViewHeight());
}

//==============================================================================
TEST (PortVisibilityPanel, Snapshots)
{
    // Declared before the panels so that it outlives them, as components must not be drawn or
    // destroyed with a look and feel that is gone.
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;

    // The first size holds the full 326 of content, while the second is shorter and also shows the
    // scroll bar. At 250 the title gets 34 less the scroll bar's thickness.
    for (const auto& [width, height, name] : { std::tuple { 460, 420, "port-visibility-panel" },
                                               std::tuple { 250, 300, "port-visibility-panel-narrow" } })
    {
        PortVisibilityPanel panel;
        panel.setSections (threeSections());
        panel.setSize (width, height);

        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = bramble::test::snapshotAndSave (panel, name, scale);
            // Title text is drawn in its light colour, the explanation in its grey.
            const auto& title = panel.blocks[0]->title;
            // The title's bounds are relative to the content, which starts at the panel's origin
            // while unscrolled, so scaling them is enough to find the title in the image. One
            // bright, nearly opaque pixel will do, since small text is mostly blended edges.
            EXPECT_GT (bramble::test::countPixels (
                           image, [] (juce::Colour p) { return p.getBrightness() > 0.9f && p.getAlpha() > 200; },
                           (title.getBounds().toFloat() * scale).toNearestInt()),
                       0)
                << name;
        }
    }
}

//==============================================================================
TEST (PortVisibilityPanelSections, ListsTheSourceBoxPairsThenChannelsThenMidi)
{
    bramble::PresentPorts present;
    present.inputDeviceName = "Card";
    present.inputChannelNames = { "L", "R", "Mic" };
    // Audio keys include the device name, so the entry for "Other" leaves this card's Mic alone.
    // The third entry is the one that hides it.
    present.hiddenAudioInputs = { "Card | Stereo 1/2", "Other | Mic", "Card | Mic" };
    present.midiInputNames = { "Keys", "Pads" };
    present.midiInputIdentifiers = { "id-keys", "id-pads" };
    // MIDI ports are matched by identifier, so "id-pads" hides Pads, but the plain name "Keys"
    // hides nothing.
    present.hiddenMidiInputs = { "id-pads", "Keys" };
    // This port is not connected. A hidden key alone makes no row, so the outputs section stays
    // empty.
    present.hiddenMidiOutputs = { "id-synth" };

    const auto sections = bramble::makePortSections (present);
    // All three sections come back even when one has no ports. Leaving out the empty one is the
    // panel's job, as checked further down.
    ASSERT_EQ (sections.size(), 3u);

    const auto rows = [] (const Section& s) {
        juce::StringArray out;

        for (const auto& p : s.ports)
            out.add (p.label + "=" + p.key + (p.visible ? "" : " (hidden)"));

        return out;
    };

    EXPECT_EQ (sections[0].title, "Audio inputs");
    EXPECT_EQ (sections[0].settingsKey, "hiddenAudioInputs");
    EXPECT_EQ (rows (sections[0]),
               (juce::StringArray { "Stereo 1/2=Card | Stereo 1/2 (hidden)", "L=Card | L", "R=Card | R", "Mic=Card | Mic (hidden)" }));
    EXPECT_EQ (sections[1].title, "MIDI inputs");
    EXPECT_EQ (sections[1].settingsKey, "hiddenMidiInputs");
    EXPECT_EQ (rows (sections[1]), (juce::StringArray { "Keys=id-keys", "Pads=id-pads (hidden)" }));
    EXPECT_EQ (sections[2].title, "MIDI outputs");
    EXPECT_EQ (sections[2].settingsKey, "hiddenMidiOutputs");
    EXPECT_TRUE (sections[2].ports.empty());

    // No MIDI output connected: the panel shows no block for it.
    PortVisibilityPanel panel;
    panel.setSections (sections);
    ASSERT_EQ (panel.blocks.size(), 2);
    EXPECT_EQ (panel.blocks[1]->title.getText(), "MIDI inputs");

    present.usesHostMidi = true;
    // With MIDI coming from the host, both MIDI sections go and audio is the one left.
    EXPECT_EQ (bramble::makePortSections (present).size(), 1u);
}

TEST (PortVisibilityPanelSections, PairsByChannelCount)
{
    // Half the channels rounded down, up to 49 pairs, the same limit as in the source box. So 5
    // channels give 2 pairs, while 99 and 128 both stop at Stereo 97/98.
    const struct
    {
        int channels;
        int pairs;
        const char *firstPair, *lastPair;
    } cases[] = {
        { 0, 0, "", "" },
        { 1, 0, "", "" },
        { 2, 1, "Stereo 1/2", "Stereo 1/2" },
        { 5, 2, "Stereo 1/2", "Stereo 3/4" },
        { 8, 4, "Stereo 1/2", "Stereo 7/8" },
        { 98, 49, "Stereo 1/2", "Stereo 97/98" },
        { 99, 49, "Stereo 1/2", "Stereo 97/98" },
        { 128, 49, "Stereo 1/2", "Stereo 97/98" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        bramble::PresentPorts present;
        present.inputDeviceName = "Dev";

        // Empty and repeated names still give one row each, keyed as formed.
        for (int i = 0; i < c.channels; ++i)
            present.inputChannelNames.add (i % 3 == 2 ? juce::String() : "In");

        // Copies the section, because the list it comes from is gone at the end of this line.
        const auto audio = bramble::makePortSections (present).front();
        ASSERT_EQ ((int) audio.ports.size(), c.pairs + c.channels);

        // Without a pair the index below would wrap around to a huge number.
        if (c.pairs > 0)
        {
            EXPECT_EQ (audio.ports.front().label, c.firstPair);
            EXPECT_EQ (audio.ports[(size_t) c.pairs - 1].label, c.lastPair);
            EXPECT_EQ (audio.ports[(size_t) c.pairs - 1].key, juce::String ("Dev | ") + c.lastPair);
        }

        for (int i = 0; i < c.channels; ++i)
        {
            // Channels follow the pairs, so with 5 channels the first one is at index 2.
            const auto& port = audio.ports[(size_t) (c.pairs + i)];
            EXPECT_EQ (port.label, present.inputChannelNames[i]);
            // An empty name gives the key "Dev | ", with no number filled in, so it matches hidden
            // keys formed from the same name.
            EXPECT_EQ (port.key, "Dev | " + present.inputChannelNames[i]);
            EXPECT_TRUE (port.visible);
        }
    }
}
