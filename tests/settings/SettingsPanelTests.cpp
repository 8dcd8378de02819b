/*
 * Drives a SettingsPanel built from borrowed controls and checks its tabs, row bounds, narrow
 * layouts, busy overlay, button callbacks and the return of those controls. Each test declares its
 * LentControls before it makes the panel, so the panel is destroyed first and the controls outlive
 * it. Clicks go through triggerClick, which only posts a message, so runPendingMessages must run
 * before a result is checked. Where a click would open an address or a folder, a RecordingOpener
 * takes the place of the real launcher and keeps the command lines. Checks of exact colours or
 * bounds also hold a ScopedBrambleLookAndFeel, since the look in force changes the layout.
 */
#include "ui/MessageWaits.h"
#include "ui/Snapshot.h"

#include "core/DesktopOpener.h"
#include "projects/ProjectSave.h"
#include "settings/SettingsPanel.h"

#include <gtest/gtest.h>

using bramble::test::pixelIs;
using bramble::test::ScopedBrambleLookAndFeel;

namespace
{
//==============================================================================
/** The 24 controls a main component lends the panel. */
struct LentControls
{
    juce::Label driverLabel, bufferLabel, outputLabel, inputLabel, tracksPerRowLabel, rowHeightLabel;
    juce::ComboBox driverBox, bufferBox, outputBox, inputBox;
    juce::Slider tracksPerRowSlider, rowHeightSlider;
    juce::TextButton devLogButton { "Dev Log" }, calibrateButton { "Calibrate Latency" }, rescanButton { "Rescan Devices" },
        controlsButton { "Controls (keys + MIDI)..." };
    juce::ToggleButton syncRecordToggle, analyticsToggle, fpsToggle, lowLatencyToggle, monitoringToggle;
    juce::Label statusLabel, latencyLabel, calibrationHintLabel;

    // Passes the controls by position. Several share a type, so two labels or two toggles swapped
    // here would still compile and show up only in a bounds or parent check. The caller owns the
    // panel, this struct keeps the controls.
    std::unique_ptr<SettingsPanel> makePanel (bool showAudioTab)
    {
        return std::make_unique<SettingsPanel> (driverLabel, driverBox, bufferLabel, bufferBox, outputLabel, outputBox,
                                                inputLabel, inputBox, tracksPerRowLabel, tracksPerRowSlider, rowHeightLabel,
                                                rowHeightSlider, devLogButton, syncRecordToggle, analyticsToggle, fpsToggle,
                                                statusLabel, latencyLabel, calibrateButton, calibrationHintLabel, rescanButton,
                                                lowLatencyToggle, monitoringToggle, controlsButton, showAudioTab);
    }

    // Lists the 24 members one by one. A control added to the struct has to be added here too, or
    // the open-and-close test will not notice that the panel kept it.
    std::vector<juce::Component*> all()
    {
        return { &driverLabel, &driverBox, &bufferLabel, &bufferBox, &outputLabel, &outputBox, &inputLabel, &inputBox,
                 &tracksPerRowLabel, &tracksPerRowSlider, &rowHeightLabel, &rowHeightSlider, &devLogButton,
                 &syncRecordToggle, &analyticsToggle, &fpsToggle, &statusLabel, &latencyLabel, &calibrateButton,
                 &calibrationHintLabel, &rescanButton, &lowLatencyToggle, &monitoringToggle, &controlsButton };
    }

    // The 14 controls that have a parent only when the panel is made with its audio tab.
    // lowLatencyToggle is left out because it has no parent in either case, which the tab test
    // checks on its own.
    std::vector<juce::Component*> audio()
    {
        return { &driverLabel, &driverBox, &bufferLabel, &bufferBox, &outputLabel, &outputBox, &inputLabel, &inputBox,
                 &statusLabel, &latencyLabel, &calibrateButton, &calibrationHintLabel, &rescanButton, &monitoringToggle };
    }
};

juce::StringArray helpTabNames (SettingsPanel& panel)
{
    return panel.helpTabs.getTabNames();
}

// Gathers the pages that exist, in tab order. The null test lets callers loop over the result
// without caring which page pointers a panel has set.
std::vector<SettingsPanel::ScrollPage*> scrollPages (SettingsPanel& panel)
{
    std::vector<SettingsPanel::ScrollPage*> pages;

    for (auto* page : { panel.audioPage.get(), panel.generalPage.get(), panel.loopsPage.get() })
        if (page != nullptr)
            pages.push_back (page);

    return pages;
}

/** Records what the desktop opener would start, for the scope of the object. */
struct RecordingOpener
{
    RecordingOpener()
    {
        // The launcher is shared by the whole program, and the lambda holds this object's address,
        // so only one recorder should be alive at a time. Each command becomes one string joined
        // by "|": the arguments "xdg-open" and a folder path are kept as "xdg-open|" followed by
        // the path. Nothing is started, yet true is returned.
        bramble::DesktopOpener::setLauncherForTesting ([this] (const juce::StringArray& arguments) {
            launched.add (arguments.joinIntoString ("|"));
            return true;
        });
    }

    // Puts an empty function in the lambda's place, since the lambda would otherwise go on
    // pointing at a destroyed object.
    ~RecordingOpener() { bramble::DesktopOpener::setLauncherForTesting ({}); }

    juce::StringArray launched;
};
} // namespace

//==============================================================================
TEST (SettingsPanel, TabsComeInTheirOrderAndTheAudioPageOnlyWhenAsked)
{
    struct Case
    {
        bool showAudioTab;
        bool brambleLook;
        juce::StringArray tabs;
        int tabDepth;
    };

    // The second row differs from the first only by the missing Audio tab. The third keeps all
    // five tabs but runs without the bramble look, where the tab bars are 32 px deep instead of
    // 36, so the depth follows the look in force.
    const Case cases[] = {
        { true, true, { "Audio", "Ports", "General", "Loops", "Help" }, 36 },
        { false, true, { "Ports", "General", "Loops", "Help" }, 36 },
        { true, false, { "Audio", "Ports", "General", "Loops", "Help" }, 32 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("showAudioTab " + juce::String ((int) c.showAudioTab) + ", bramble look " + juce::String ((int) c.brambleLook));
        // Declared before the controls and the panel, so it is destroyed after them and no
        // component outlives the look it uses.
        std::unique_ptr<ScopedBrambleLookAndFeel> look;

        if (c.brambleLook)
            look = std::make_unique<ScopedBrambleLookAndFeel>();

        LentControls controls;
        auto panel = controls.makePanel (c.showAudioTab);

        // Nothing in this test sets a size, so 520 x 600 is what the panel gives itself on
        // construction.
        EXPECT_EQ (panel->getWidth(), 520);
        EXPECT_EQ (panel->getHeight(), 600);
        EXPECT_EQ (panel->tabs.getTabNames(), c.tabs);
        EXPECT_EQ (helpTabNames (*panel), juce::StringArray ({ "News", "Feedback", "About" }));
        EXPECT_EQ (panel->helpTabs.getCurrentTabIndex(), 0);
        EXPECT_EQ (panel->tabs.getTabBarDepth(), c.tabDepth);
        EXPECT_EQ (panel->helpTabs.getTabBarDepth(), c.tabDepth);
        EXPECT_EQ (panel->lowLatencyToggle.getParentComponent(), nullptr) << "never shown";

        // Comparing "has a parent" with showAudioTab checks both directions: with the tab each
        // audio control must sit on a page, without it none may be attached anywhere.
        for (auto* control : controls.audio())
            EXPECT_EQ (control->getParentComponent() != nullptr, c.showAudioTab) << control->getName();
    }
}

TEST (SettingsPanel, ShowNewsTabLandsOnNewsWhereverHelpStands)
{
    for (const bool showAudioTab : { true, false })
    {
        // -1 leaves Help where the panel puts it, at the end. 0 and 2 move it to the front and
        // into the middle, so a lookup by a fixed index would fail.
        for (const int helpPosition : { -1, 0, 2 })
        {
            LentControls controls;
            auto panel = controls.makePanel (showAudioTab);

            // Help is the last tab at this point, at index 4 with the audio tab and at index 3
            // without it.
            if (helpPosition >= 0)
                panel->tabs.getTabbedButtonBar().moveTab (panel->tabs.getNumTabs() - 1, helpPosition);

            // Starts away from the goal on both levels, on Loops outside and on About (index 2)
            // inside, so showNewsTab has to change both. Loops is found by name because moving
            // Help shifts it: with the audio tab it stands at 3, and at 4 once Help is in front.
            panel->tabs.setCurrentTabIndex (panel->tabs.getTabNames().indexOf ("Loops"));
            panel->helpTabs.setCurrentTabIndex (2);
            panel->showNewsTab();

            EXPECT_EQ (panel->tabs.getCurrentTabName(), "Help") << showAudioTab << " " << helpPosition;
            EXPECT_EQ (panel->helpTabs.getCurrentTabName(), "News") << showAudioTab << " " << helpPosition;
        }
    }
}

TEST (SettingsPanel, FullSizePagesPlaceTheirRows)
{
    ScopedBrambleLookAndFeel look;
    LentControls c;
    auto panel = c.makePanel (true);
    panel->resized();

    // Tabs take 520 x 544 above the footer; the pages 508 below a 36 px tab bar.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &panel->tabs, { 0, 0, 520, 544 } },
        { &panel->closeWindowButton, { 392, 554, 110, 36 } },
        { &panel->userGuideButton, { 18, 554, 120, 36 } },
        { &c.driverLabel, { 18, 18, 94, 34 } },
        { &c.driverBox, { 122, 18, 380, 34 } },
        { &c.bufferLabel, { 18, 62, 94, 34 } },
        { &c.bufferBox, { 122, 62, 126, 34 } },
        { &c.inputBox, { 122, 150, 380, 34 } },
        { &c.calibrateButton, { 18, 194, 180, 34 } },
        { &c.calibrationHintLabel, { 18, 234, 484, 26 } },
        { &c.rescanButton, { 18, 270, 180, 34 } },
        { &c.lowLatencyToggle, { 214, 270, 220, 34 } },
        { &c.monitoringToggle, { 18, 314, 240, 34 } },
        { &c.statusLabel, { 18, 380, 484, 22 } },
        { &c.latencyLabel, { 18, 402, 484, 22 } },
        { &c.tracksPerRowSlider, { 122, 18, 380, 34 } },
        { &c.controlsButton, { 18, 114, 220, 34 } },
        { &panel->padTouchButton, { 18, 156, 220, 34 } },
        { &c.syncRecordToggle, { 18, 202, 484, 34 } },
        { &c.devLogButton, { 18, 328, 200, 34 } },
        { &panel->loopLibraryPath, { 18, 106, 484, 40 } },
        { &panel->openFolderButton, { 18, 156, 170, 34 } },
        { &panel->copyPathButton, { 198, 156, 120, 34 } },
    };

    // Bounds are relative to each component's own parent, so rows on different pages can share
    // coordinates: driverBox and tracksPerRowSlider both start at (122, 18). The numbers follow
    // from an 18 px margin, a 94 px label and a 10 px gap: 18 + 94 + 10 = 122, and 520 - 18 - 122
    // leaves 380 for the box.
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

    EXPECT_EQ (panel->audioPage->getBounds(), juce::Rectangle<int> (0, 36, 520, 508));
    EXPECT_EQ (panel->audioPage->content.getWidth(), 520) << "490 fits: no scroll bar";
}

TEST (SettingsPanel, NarrowPanelsClipEveryWidthAndScrollOnlyVertically)
{
    ScopedBrambleLookAndFeel look;

    // The first size squeezes only the width, the second also cuts the height, and the third
    // leaves little room either way.
    for (const auto size : { juce::Point<int> (300, 600), juce::Point<int> (300, 400), juce::Point<int> (200, 200) })
    {
        SCOPED_TRACE (size.toString().toStdString());
        LentControls c;
        auto panel = c.makePanel (true);
        panel->setSize (size.x, size.y);

        for (auto* page : scrollPages (*panel))
        {
            const auto& view = page->viewport;
            // A page scrolls only when its content is taller than the view. The content then gives
            // up the bar's thickness in width, so the bar never covers a control.
            const auto scrolls = page->contentHeight > view.getHeight();

            // These two tell which bars the viewport is allowed to show, not whether one is on
            // screen now, so the vertical one is true even for a page that fits.
            EXPECT_FALSE (view.isHorizontalScrollBarShown());
            EXPECT_EQ (view.isVerticalScrollBarShown(), true);
            EXPECT_EQ (page->content.getWidth(), view.getWidth() - (scrolls ? view.getScrollBarThickness() : 0));
            EXPECT_EQ (page->content.getHeight(), page->contentHeight);

            const auto inner = page->content.getLocalBounds().reduced (18);

            for (auto* child : page->content.getChildren())
            {
                const auto b = child->getBounds();
                // A control squeezed to no width or height counts as clipped and passes. One with
                // any area must stay inside the 18 px margin.
                EXPECT_TRUE (b.isEmpty() || inner.contains (b)) << child->getName() << " " << b.toString();
            }
        }

        for (auto* child : panel->getChildren())
            EXPECT_TRUE (panel->getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();

        // Labels keep 94 px while the row has room; the box gives way first.
        const auto rowWidth = juce::jmax (0, panel->audioPage->content.getWidth() - 36);
        EXPECT_EQ (c.driverLabel.getWidth(), juce::jmin (94, rowWidth));
        // 104 is the 94 px label and its 10 px gap. A 300 px page without a scroll bar has a row
        // of 264, so the label gets 94 and the box 160. In a row under 104 the box stops at 0
        // instead of going negative.
        EXPECT_EQ (c.driverBox.getWidth(), juce::jmax (0, rowWidth - 104));
    }
}

TEST (SettingsPanel, BusyOverlayCoversEverythingWhileASwitchRuns)
{
    ScopedBrambleLookAndFeel look;
    LentControls c;
    auto panel = c.makePanel (true);
    panel->resized();

    EXPECT_FALSE (panel->busyOverlay.isVisible());

    panel->setAudioBusy (true);
    EXPECT_TRUE (panel->busyOverlay.isVisible());
    EXPECT_EQ (panel->busyOverlay.getBounds(), panel->getLocalBounds());
    // Later children are painted in front of earlier ones, so being last puts the overlay on top.
    EXPECT_EQ (panel->getChildren().getLast(), &panel->busyOverlay) << "in front of the tabs and the footer";
    EXPECT_EQ (panel->busyOverlay.getText(), "Switching audio...");

    // The overlay is drawn alone, because its colour is translucent and would blend with the pages
    // in a picture of the whole panel.
    const auto overlay = bramble::test::snapshot (panel->busyOverlay);
    EXPECT_TRUE (pixelIs (overlay, 4, 4, juce::Colour (0xd0181a20), 1));

    panel->setAudioBusy (false);
    EXPECT_FALSE (panel->busyOverlay.isVisible());

    const auto image = bramble::test::snapshotAndSave (*panel, "settings-panel");
    // The point lies halfway down the footer row (554 to 590) and between the guide button, which
    // ends at x 138, and the close button, which starts at 392.
    EXPECT_TRUE (pixelIs (image, 260, 572, juce::Colour (0xff181a20))) << "between the footer buttons";
}

TEST (SettingsPanel, OpeningAndClosingGivesEveryControlBackAlive)
{
    LentControls c;
    // Given before the first panel exists, so the checks at the end show that the box's items and
    // selection survive all fifty panels.
    c.driverBox.addItem ("JACK", 1);
    c.driverBox.setSelectedId (1, juce::dontSendNotification);

    for (int round = 0; round < 50; ++round)
    {
        // The two remainders mix tab and width: rounds 0 to 3 give audio at 300, no audio at 520,
        // audio at 520 and no audio at 300.
        auto panel = c.makePanel (round % 2 == 0);
        panel->setSize (round % 3 == 0 ? 300 : 520, 600);
        // controlsButton is placed with or without the audio tab, so it proves in each round that
        // the panel really took the controls before they are expected back.
        ASSERT_NE (c.controlsButton.getParentComponent(), nullptr);
        panel = nullptr;

        for (auto* control : c.all())
            ASSERT_EQ (control->getParentComponent(), nullptr) << "round " << round;
    }

    EXPECT_EQ (c.driverBox.getText(), "JACK");
    EXPECT_EQ (c.driverBox.getNumItems(), 1);
}

TEST (SettingsPanel, ButtonsRunTheirCallbacksAndOpenAddressesThroughTheOpener)
{
    LentControls c;
    auto panel = c.makePanel (true);
    const auto library = bramble::ProjectPersistence::getProjectsRootDirectory();
    const auto guide = juce::String (AboutPanel::kWebsiteUrl) + "/docs";

    int closes = 0, calibrations = 0;
    juce::StringArray urls;
    panel->onClose = [&] { ++closes; };
    panel->onPadTouchCalibration = [&] { ++calibrations; };

    EXPECT_EQ (panel->loopLibraryPath.getText(), library.getFullPathName());

    // The page speaks of this program, which has no plugin, and its words fit their box.
    const auto& text = panel->loopLibraryText;
    EXPECT_FALSE (text.getText().containsIgnoreCase ("plugin")) << text.getText();
    // Lays the words out again in the box's own font and inner width, then compares heights. A
    // longer text that needs one line too many fails here instead of being cut off on screen.
    juce::AttributedString words (text.getText());
    words.setFont (text.getFont());
    juce::TextLayout laidOut;
    laidOut.createLayout (words, (float) text.getWidth() - (float) text.getBorderSize().getLeftAndRight());
    EXPECT_LE (laidOut.getHeight(), (float) text.getHeight() - (float) text.getBorderSize().getTopAndBottom()) << text.getText();

    {
        RecordingOpener opener;
        // With the folder gone, the check below can only pass if openFolderButton makes it again.
        library.deleteRecursively();
        // The clicks are queued in this order, so the launches are expected in the same order once
        // the messages run. Closing and pad calibration only run their callbacks and add nothing
        // to the list.
        panel->userGuideButton.triggerClick();
        panel->aboutPanel.websiteButton.triggerClick();
        panel->openFolderButton.triggerClick();
        panel->closeWindowButton.triggerClick();
        panel->padTouchButton.triggerClick();
        EXPECT_TRUE (bramble::test::runPendingMessages());

        const juce::StringArray expected { "xdg-open|" + guide, juce::String ("xdg-open|") + AboutPanel::kWebsiteUrl,
                                           "xdg-open|" + library.getFullPathName() };
        EXPECT_EQ (opener.launched, expected);
        EXPECT_TRUE (library.isDirectory()) << "made before it is revealed";
        EXPECT_EQ (closes, 1);
        EXPECT_EQ (calibrations, 1);

        // onOpenUrl was unset until now, so addresses went to the desktop opener. Once set it
        // takes them instead, and the opener's count stays at 3.
        panel->onOpenUrl = [&] (const juce::String& url) { urls.add (url); };
        panel->userGuideButton.triggerClick();
        EXPECT_TRUE (bramble::test::runPendingMessages());
        EXPECT_EQ (urls, juce::StringArray (guide));
        EXPECT_EQ (opener.launched.size(), 3);
    }

    // The notices take the About page's place and give it back.
    struct Step
    {
        juce::Button* button;
        bool licencesShown;
    };

    // The second step depends on the first: the way back is only tested once the notices are
    // showing.
    for (const auto& step : { Step { &panel->aboutPanel.licencesButton, true }, Step { &panel->backToAboutButton, false } })
    {
        step.button->triggerClick();
        EXPECT_TRUE (bramble::test::runPendingMessages());
        EXPECT_EQ (panel->licencesView.isVisible(), step.licencesShown);
        EXPECT_EQ (panel->backToAboutButton.isVisible(), step.licencesShown);
        EXPECT_EQ (panel->aboutPanel.isVisible(), ! step.licencesShown);
    }
}

TEST (SettingsPanelOnDisplay, CopyPathCopiesTheLibraryPathEvenBeforeTheFolderExists)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "the clipboard needs an X server";

    LentControls c;
    auto panel = c.makePanel (false);
    const auto library = bramble::ProjectPersistence::getProjectsRootDirectory();
    // Copying must not create the folder, unlike opening it, so it is removed first and expected
    // to be still missing at the end.
    library.deleteRecursively();

    // Puts other text on the clipboard, so that a path left there earlier cannot make the test
    // pass.
    juce::SystemClipboard::copyTextToClipboard ("something else");
    panel->copyPathButton.triggerClick();
    EXPECT_TRUE (bramble::test::runPendingMessages());

    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), library.getFullPathName());
    EXPECT_FALSE (library.exists());
}
