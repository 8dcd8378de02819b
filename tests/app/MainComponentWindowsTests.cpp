/*
 * Exercises the main component's settings and controls windows, its quit prompts, the pad
 * calibration screen and the loop menu. Each round builds a HostedMain, reaches into the component
 * through Access, triggers a click, key or callback, delivers queued messages where the outcome is
 * deferred, then checks pointers, counts, log lines or stored settings. Tests that put windows or
 * prompts on the desktop skip themselves when there is no display. The log, AppSettings and the
 * projects directory outlive a single test, so a test that depends on one of them first clears or
 * resets the part it reads.
 */
#include "MainComponentFixture.h"

#include "controls/MidiMappingsPanel.h"
#include "core/AppSettings.h"
#include "projects/ProjectSave.h"
#include "settings/SettingsPanel.h"
#include "ui/MessageWaits.h"
#include "ui/PromptWindow.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;
using bramble::test::LogMark;

/** A mark on an emptied log: the log keeps its last 300 lines only, and the window tests run
    one after another in one process. */
LogMark freshLogMark()
{
    {
        // The inner scope releases the log's lock before the mark below is constructed.
        const juce::ScopedLock sl (DevLog::getLock());
        DevLog::getEntries().clear();
    }

    return {};
}

/** Delivers what the last step posted: the clicks, closes and deletions it queued. */
void pump()
{
    EXPECT_TRUE (bramble::test::runPendingMessages());
}

// Selects one of the two dialog windows, so that a test can run the same steps on both or vary
// their order.
enum class Window
{
    settings,
    controls
};

void open (MainComponent& main, Window window)
{
    if (window == Window::settings)
        Access::showSettingsWindow (main);
    else
        Access::showMidiMappingsWindow (main);
}

juce::DialogWindow* windowOf (MainComponent& main, Window window)
{
    // This is the component's own record of the window. It turns null as soon as the window is
    // dismissed, while the window object itself lives on until the next message turn.
    return window == Window::settings ? Access::settingsWindow (main) : Access::controlsWindow (main);
}

int desktopWindowsTitled (const juce::String& title)
{
    // A dialog's title is its component name, so counting the desktop's components by name also
    // finds a stray second window that windowOf() could not show.
    int count = 0;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        count += juce::Desktop::getInstance().getComponent (i)->getName() == title ? 1 : 0;

    return count;
}

void pressEscape (juce::Component& component)
{
    // Calls the handler directly instead of going through the system's input, so the result does
    // not depend on which window has the keyboard focus.
    component.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

/** Gives track 0 a recorded loop of 480 frames. */
void recordALoop (LoopEngine& engine)
{
    // The audio side must not read the track while its buffer is being reallocated, so both
    // changes are made with audio held off. The samples are never written: callers only need a
    // loop to exist, not a particular sound.
    engine.runWithAudioHeldOff ([&] {
        auto* track = engine.getTrack (0);
        // Two channels of 480 samples. The buffer grows before the length is stored, so the length
        // never reaches past the allocated samples.
        track->loopBuffer.setSize (2, 480);
        track->length.store (480);
    });
}

// The part of a menu item the tests compare: its text and whether it can be picked. Equality and
// the stream operator let googletest compare whole vectors of rows and print the ones that differ.
struct MenuRow
{
    juce::String text;
    bool enabled;

    bool operator== (const MenuRow& other) const { return text == other.text && enabled == other.enabled; }
};

std::ostream& operator<< (std::ostream& out, const MenuRow& row)
{
    return out << row.text.toStdString() << (row.enabled ? "" : " (disabled)");
}

std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;

    // The iterator does not descend into submenus, so the result holds top-level rows only, in
    // menu order. Separators are dropped, which lets expected lists ignore the grouping.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            rows.push_back ({ it.getItem().text, it.getItem().isEnabled });

    return rows;
}

const juce::PopupMenu::Item* itemNamed (const juce::PopupMenu& menu, const juce::String& text)
{
    // The returned pointer refers to an item inside the menu, so the caller must keep the menu
    // alive and unchanged while using it. The first match wins, and null means that no top-level
    // item has this text.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();

    return nullptr;
}

} // namespace

//==============================================================================
TEST (MainComponentWindowsOnDisplay, ASecondOpenBringsTheOpenWindowForward)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "windows need an X server";

    // The title is needed beside the enum value because the desktop count works by window name.
    for (const auto& [window, title] : { std::pair { Window::settings, "Settings" }, std::pair { Window::controls, "Controls" } })
    {
        HostedMain h;
        open (*h, window);
        auto* first = windowOf (*h, window);
        ASSERT_NE (first, nullptr) << title;
        // The second request must reuse the first window. An equal pointer alone would not prove
        // that, so the desktop count and the scrim count are checked as well: a scrim counted
        // twice would stay up after the single window closed.
        open (*h, window);
        pump();

        EXPECT_EQ (windowOf (*h, window), first) << title;
        EXPECT_EQ (desktopWindowsTitled (title), 1) << title;
        EXPECT_EQ (Access::scrimCount (*h), 1) << title;
        EXPECT_EQ (first->getBackgroundColour(), juce::Colour (0xff181a20));
        EXPECT_EQ (first->isResizable(), window == Window::settings) << title;
    }
}

TEST (MainComponentWindowsOnDisplay, TheAudioWarningBandOpensTheSettingsAtTheirAudioPage)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "windows need an X server";

    // Closed, or already open at another page.
    for (const bool openAtNews : { false, true })
    {
        HostedMain h;
        h.main->setSize (980, 760);

        // In this round the settings window is already up at a different page, so the click has to
        // switch the page of the existing panel and not merely open one at its default.
        if (openAtNews)
            Access::showNewsWindow (*h);

        auto* band = dynamic_cast<juce::Button*> (&Access::control (*h, "audioWarningButton"));
        ASSERT_NE (band, nullptr);
        // triggerClick() only posts the click. The button's handler runs inside pump(), so the
        // panel must not be looked up before that.
        band->triggerClick();
        pump();

        auto* panel = Access::findOpenSettingsPanel (*h);
        ASSERT_NE (panel, nullptr) << openAtNews;
        EXPECT_EQ (panel->tabs.getCurrentTabName(), "Audio") << openAtNews;
        EXPECT_EQ (desktopWindowsTitled ("Settings"), 1) << openAtNews;
    }
}

TEST (MainComponentWindowsOnDisplay, TheScrimStaysUpUntilBothWindowsHaveGone)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "windows need an X server";

    // Runs both closing orders, since the scrim must depend on how many windows are left and not
    // on which one went first.
    for (const auto firstClosed : { Window::settings, Window::controls })
    {
        HostedMain h;
        h.main->setSize (980, 760);
        open (*h, Window::settings);
        open (*h, Window::controls);

        EXPECT_EQ (Access::scrimCount (*h), 2);
        EXPECT_TRUE (Access::modalScrim (*h).isVisible());
        EXPECT_EQ (Access::modalScrim (*h).getBounds(), h.main->getLocalBounds());

        const auto secondClosed = firstClosed == Window::settings ? Window::controls : Window::settings;
        // The scrim count expected after each close. Two windows start it at 2. Just after the
        // first Escape it is still 1 + 1 = 2, and the pump takes it to 1 with the scrim visible.
        // After the second Escape it is 0 + 1 = 1, and the pump takes it to 0 and hides the scrim.
        const int depthAfter[] = { 1, 0 };
        int step = 0;

        for (const auto closing : { firstClosed, secondClosed })
        {
            // windowOf() goes null on dismissal, so only a SafePointer can tell whether the object
            // itself still exists.
            juce::Component::SafePointer<juce::DialogWindow> window (windowOf (*h, closing));
            pressEscape (*window);

            // Dismissal has two stages. The component forgets the window at once, but deletion and
            // the scrim count wait for the next message turn, because the window is still inside
            // its own key handler at this point.
            EXPECT_EQ (windowOf (*h, closing), nullptr) << "dismissed at once";
            EXPECT_NE (window, nullptr) << "destroyed on the next turn";
            EXPECT_EQ (Access::scrimCount (*h), depthAfter[step] + 1);
            pump();

            EXPECT_EQ (window, nullptr);
            EXPECT_EQ (Access::scrimCount (*h), depthAfter[step]);
            EXPECT_EQ (Access::modalScrim (*h).isVisible(), depthAfter[step] > 0);
            ++step;
        }
    }
}

TEST (MainComponentWindowsOnDisplay, ClosingThePanelDestroysItAndReopeningRefillsTheBoxes)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "windows need an X server";

    HostedMain h;
    // The main component keeps this box and lends it to whichever panel is open. The one reference
    // is used through all the rounds below, so the box has to survive the destruction of each
    // panel.
    auto& driverBox = Access::driverBox (*h);

    // One way of dismissing the settings window. All of them run against the same component, so
    // state left behind by one close would show up in the next round.
    struct Close
    {
        const char* how;
        std::function<void (MainComponent&)> close;
    };

    const Close closes[] = {
        { "Escape", [] (MainComponent& m) { pressEscape (*Access::settingsWindow (m)); } },
        { "Close button", [] (MainComponent& m) { Access::findOpenSettingsPanel (m)->closeWindowButton.triggerClick(); } },
        { "title bar", [] (MainComponent& m) { Access::settingsWindow (m)->closeButtonPressed(); } },
    };

    for (const auto& c : closes)
    {
        // Emptied first, so that the two items found after opening can only have been filled in by
        // that opening.
        driverBox.clear (juce::dontSendNotification);
        Access::showSettingsWindow (*h);
        ASSERT_NE (Access::findOpenSettingsPanel (*h), nullptr);
        EXPECT_EQ (driverBox.getNumItems(), 2) << c.how;
        EXPECT_EQ (driverBox.getText(), "JACK") << c.how;
        EXPECT_EQ (driverBox.getParentComponent(), &Access::findOpenSettingsPanel (*h)->audioPage->content) << c.how;

        // Taken before the close, because afterwards the panel can no longer be found through the
        // component, whether or not it was destroyed.
        juce::Component::SafePointer<SettingsPanel> panel (Access::findOpenSettingsPanel (*h));
        c.close (*h);
        pump();

        EXPECT_EQ (panel, nullptr) << c.how;
        EXPECT_EQ (Access::findOpenSettingsPanel (*h), nullptr) << c.how;
        // The box must be detached as well as kept alive, or it could not be placed in the next
        // panel.
        EXPECT_EQ (driverBox.getParentComponent(), nullptr) << c.how;
        EXPECT_EQ (Access::scrimCount (*h), 0) << c.how;
    }
}

TEST (MainComponentWindowsOnDisplay, ANarrowMainWindowShrinksThePanel)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "windows need an X server";

    struct Case
    {
        int width, height;
        int panelWidth, panelHeight;
    };

    // The panel's full size here is 520 by 600, which the last two rows reach. A 300 wide main
    // window leaves it 280, 20 less than the window, while 700 is wide enough for the full 520.
    // The height can shrink on its own: 700 by 600 gives 520, yet 800 by 600 keeps all 600.
    const Case cases[] = {
        { 700, 600, 520, 520 },
        { 300, 400, 280, 360 },
        { 800, 600, 520, 600 },
        { 779, 900, 520, 600 },
    };

    for (const auto& c : cases)
    {
        HostedMain h;
        h.main->setSize (c.width, c.height);
        Access::showSettingsWindow (*h);
        auto* panel = Access::findOpenSettingsPanel (*h);
        ASSERT_NE (panel, nullptr);

        EXPECT_EQ (panel->getWidth(), c.panelWidth) << c.width << " x " << c.height;
        EXPECT_EQ (panel->getHeight(), c.panelHeight) << c.width << " x " << c.height;
    }
}

TEST (MainComponentWindowsOnDisplay, DestroyingTheComponentDeletesBothWindowsFirst)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "windows need an X server";

    HostedMain h;
    Access::showSettingsWindow (*h);
    Access::showMidiMappingsWindow (*h);
    // These watch the window objects themselves, since the component that could be asked about
    // them is about to be destroyed.
    juce::Component::SafePointer<juce::DialogWindow> settings (Access::settingsWindow (*h)), controls (Access::controlsWindow (*h));
    ASSERT_NE (settings, nullptr);
    ASSERT_NE (controls, nullptr);

    const auto mark = freshLogMark();
    // Nothing is pumped between this and the checks, so the windows have to be deleted during the
    // destruction and not by a queued message.
    h.main = nullptr;

    EXPECT_EQ (settings, nullptr);
    EXPECT_EQ (controls, nullptr);
    EXPECT_TRUE (mark.contains ("Shutting down audio device"));
    // Delivers whatever is still queued, to show that no late message reaches for the destroyed
    // component.
    pump();
}

TEST (MainComponentWindowsOnDisplay, TheControlsWindowStoresChangedBindings)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "windows need an X server";

    HostedMain h;
    Access::controlsButton (*h).triggerClick();
    pump();
    auto* window = Access::controlsWindow (*h);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Controls");

    auto& settings = AppSettings::get();
    // The settings are shared by the whole process, so a value stored earlier could satisfy the
    // last check without anything being saved here.
    settings.removeValue ("keyboardMappings");
    // Changes the binding directly in the dispatcher. Nothing is stored by this test until the
    // panel's callback below reports a change.
    Access::dispatcher (*h).keyboardMappings.set ("global.playAll", { 'Q', 0 });

    const auto mark = freshLogMark();
    auto* panel = dynamic_cast<MidiMappingsPanel*> (window->getContentComponent());
    ASSERT_NE (panel, nullptr);
    // Calls the panel's callback by hand in place of an edit in its interface. The log line and
    // the stored value are expected at once, so no pump follows.
    panel->onChanged();

    EXPECT_TRUE (mark.contains ("Controls updated"));
    EXPECT_TRUE (settings.getValue ("keyboardMappings").contains ("global.playAll"));
}

TEST (MainComponentWindowsOnDisplay, PadTouchSensitivityClosesTheSettingsWindowAndOpensTheCalibration)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "windows need an X server";

    HostedMain h;
    Access::showSettingsWindow (*h);
    // Held across the click to tell a window that was destroyed from one the component merely
    // forgot.
    juce::Component::SafePointer<juce::DialogWindow> window (Access::settingsWindow (*h));
    ASSERT_NE (window, nullptr);

    Access::findOpenSettingsPanel (*h)->padTouchButton.triggerClick();
    pump();

    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (Access::settingsWindow (*h), nullptr);
    EXPECT_EQ (Access::scrimCount (*h), 0);
    ASSERT_NE (Access::padTouchCalibration (*h), nullptr);
    EXPECT_TRUE (Access::padTouchCalibration (*h)->isVisible());
}

//==============================================================================
TEST (MainComponentWindowsOnDisplay, QuittingAsksOnlyWhenWorkCouldBeLost)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "prompts need an X server";

    // A scratch project's file lies in the scratch directory and a named one's under the projects
    // root. Dirtiness and a recorded loop are set separately for each case below.
    enum class Project
    {
        scratchEmpty,
        scratchWithLoop,
        namedDirty,
        namedClean
    };

    struct Case
    {
        const char* name;
        Project project;
        juce::String expectedTitle; // empty: no question
        int answer; // a button's result, or 0 for Escape
        // How often the quit callback must run: 1 when quitting goes ahead, 0 when it is called
        // off.
        int expectedQuits;
        // Lines that must appear in the log after the quit request. An empty list checks nothing,
        // not that the log is silent.
        juce::StringArray expectedLog;
    };

    // In the "Unsaved changes" prompt result 1 saves, 2 discards and 3 cancels, while in "Couldn't
    // save" result 2 quits anyway. The row that saves expects "Saved 0 loop(s)" because no loop is
    // recorded for named projects here.
    const Case cases[] = {
        { "scratch without a loop", Project::scratchEmpty, {}, 0, 1, {} },
        { "named and clean", Project::namedClean, {}, 0, 1, {} },
        { "scratch with a loop, save fails, Escape", Project::scratchWithLoop, "Couldn't save", 0, 0, { "Save failed: audio device is not running" } },
        { "scratch with a loop, save fails, quit anyway", Project::scratchWithLoop, "Couldn't save", 2, 1, {} },
        { "named and dirty, Don't save", Project::namedDirty, "Unsaved changes", 2, 1, {} },
        { "named and dirty, Cancel", Project::namedDirty, "Unsaved changes", 3, 0, {} },
        { "named and dirty, Escape", Project::namedDirty, "Unsaved changes", 0, 0, {} },
        { "named and dirty, Save", Project::namedDirty, "Unsaved changes", 1, 1, { "Saved 0 loop(s) to " + bramble::ProjectPersistence::getProjectsRootDirectory().getChildFile ("mine").getFullPathName() } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedMain h;
        const auto named = c.project == Project::namedDirty || c.project == Project::namedClean;
        Access::currentProjectFile (*h) = named ? bramble::ProjectPersistence::getProjectsRootDirectory().getChildFile ("mine/project.xml")
                                                : Access::scratchDirectory (*h).getChildFile ("project.xml");
        // The empty scratch project is marked dirty too and must still quit without a question:
        // for a scratch project it is the recorded loop that counts.
        Access::projectDirty (*h) = c.project != Project::namedClean;

        // A named project saves; the scratch project's save fails without a running device.
        if (named)
            h.engine.prepare (48000.0, 256, 2);

        if (c.project == Project::scratchWithLoop)
            recordALoop (h.engine);

        // Marked before the quit request, because the scratch project's failed save is logged
        // before its prompt is answered.
        const auto mark = freshLogMark();
        int quits = 0;
        h.main->promptSaveBeforeQuit ([&quits] { ++quits; });
        // Either outcome ends the wait: a question appears, or the quit callback has already run.
        bramble::test::pumpMessagesUntil ([&] { return Access::messageBox (*h) != nullptr || quits != 0; });

        auto* prompt = dynamic_cast<PromptWindow*> (Access::messageBox (*h));

        // These rows expect no question, so the quit must already have gone through and there is
        // nothing to answer.
        if (c.expectedTitle.isEmpty())
        {
            EXPECT_EQ (prompt, nullptr);
            EXPECT_EQ (quits, c.expectedQuits);
            continue;
        }

        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (prompt->getName(), c.expectedTitle);
        EXPECT_TRUE (h.main->isQuitPromptShowing());

        // A second close while the question is up does nothing.
        h.main->promptSaveBeforeQuit ([&quits] { quits += 100; });
        // The second callback adds 100 instead of 1, so if it ever ran the total could not be
        // mistaken for the expected 0 or 1.
        pump();
        EXPECT_EQ (Access::messageBox (*h), prompt);

        // 0 stands for Escape in the table and belongs to no button, so it is sent as a key.
        if (c.answer == 0)
            pressEscape (*prompt);
        else
            prompt->getButtonFor (c.answer)->triggerClick();

        // Where no quit is expected the count already matches, so the other two conditions do the
        // waiting. The checks below repeat all three, so that each one that fails is reported by
        // itself.
        bramble::test::pumpMessagesUntil ([&] { return quits == c.expectedQuits && Access::messageBox (*h) == nullptr && ! h.main->isQuitPromptShowing(); });

        EXPECT_EQ (quits, c.expectedQuits);
        EXPECT_FALSE (h.main->isQuitPromptShowing());
        EXPECT_EQ (Access::messageBox (*h), nullptr);

        for (const auto& line : c.expectedLog)
            EXPECT_TRUE (mark.contains (line)) << line;
    }
}

TEST (MainComponentWindowsOnDisplay, QuitQuestionsGiveNoLetterAShortcutAndStartOnTheSafeAnswer)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "prompts need an X server";

    // Covers both questions: the scratch project raises the failed-save prompt, as its engine is
    // never prepared, and the named one raises the unsaved-changes prompt.
    for (const bool scratch : { true, false })
    {
        HostedMain h;
        Access::currentProjectFile (*h) = scratch ? Access::scratchDirectory (*h).getChildFile ("project.xml")
                                                  : bramble::ProjectPersistence::getProjectsRootDirectory().getChildFile ("mine/project.xml");
        Access::projectDirty (*h) = true;
        // Without a loop the scratch project would quit without asking, and the wait for a prompt
        // would find none.
        recordALoop (h.engine);

        int quits = 0;
        h.main->promptSaveBeforeQuit ([&quits] { ++quits; });
        bramble::test::pumpMessagesUntil ([&h] { return Access::messageBox (*h) != nullptr; });
        auto* prompt = dynamic_cast<PromptWindow*> (Access::messageBox (*h));
        ASSERT_NE (prompt, nullptr);

        EXPECT_EQ (prompt->getButtonFor (prompt->getSafeResult())->getButtonText(), "Cancel");

        // None of these keys may answer the prompt. One that chose to quit would leave the count
        // at 1 instead of 0.
        for (const auto key : { 's', 'd', 'q', 'c', ' ' })
            prompt->keyPressed (juce::KeyPress (key));

        // Return takes the answer the prompt starts on, so a closed prompt with no quit shows that
        // this is the safe one.
        prompt->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        bramble::test::pumpMessagesUntil ([&h] { return ! h.main->isQuitPromptShowing(); });

        EXPECT_EQ (quits, 0) << "scratch " << scratch;
        EXPECT_FALSE (h.main->isQuitPromptShowing());
    }
}

//==============================================================================
TEST (MainComponentWindows, TheCalibrationTapPlaysTheFirstSnare)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> labels;
        int pad;
    };

    // The first pad whose name begins with "snare", in any case, is expected. In the first row pad
    // 4, "snare drum", wins over pad 5, "Snare". "Dead Snare" only contains the word, so that row
    // falls back to pad 12, as does the one with no names.
    const Case cases[] = {
        { "fifth pad", { "Kick", "Kick 2", "Rim", "Clap", "snare drum", "Snare" }, 4 },
        { "any case", { "Kick", "SNARE" }, 1 },
        { "inside a name only", { "Kick", "Dead Snare", "Tight Snare" }, 12 },
        { "none", {}, 12 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Access::calibrationTestPad ([&c] (int pad) {
                       // Pads beyond the listed labels answer with an empty name, so the search
                       // may ask for any pad number without reading outside the vector.
                       return juce::isPositiveAndBelow (pad, (int) c.labels.size()) ? juce::String (c.labels[(size_t) pad]) : juce::String();
                   }),
                   c.pad)
            << c.name;
}

TEST (MainComponentWindows, TheCalibrationScreenOpensOnceStoresItsResponseAndClosesOnTheNextTurn)
{
    HostedMain h;
    h.main->setSize (900, 700);
    Access::showPadTouchCalibration (*h);
    auto* screen = Access::padTouchCalibration (*h);
    ASSERT_NE (screen, nullptr);

    // Asking again while the screen is up must keep the same object, not stack a second one on
    // top.
    Access::showPadTouchCalibration (*h);
    EXPECT_EQ (Access::padTouchCalibration (*h), screen);
    EXPECT_EQ (screen->getParentComponent(), h.main.get());
    EXPECT_EQ (screen->getBounds(), h.main->getLocalBounds());
    EXPECT_TRUE (screen->isVisible());

    // 0.125 and 0.75 are exact in binary, so they survive the step from float to the stored double
    // and can be compared without a tolerance.
    const bramble::PadTouchResponse response { 0.125f, 0.75f, 2 };
    screen->onResponseChanged (response);

    auto& settings = AppSettings::get();
    EXPECT_EQ (Access::padGrid (*h).touchResponse.high, 0.75f);
    EXPECT_DOUBLE_EQ (settings.getDoubleValue ("padTouchLow"), 0.125);
    EXPECT_DOUBLE_EQ (settings.getDoubleValue ("padTouchHigh"), 0.75);
    EXPECT_EQ (settings.getIntValue ("padTouchCurve"), 2);

    // The screen is still inside its own callback here, so it must outlive the call and be removed
    // only when the queued close runs.
    screen->onDone();
    EXPECT_EQ (Access::padTouchCalibration (*h), screen);
    pump();
    EXPECT_EQ (Access::padTouchCalibration (*h), nullptr);

    // Done, then the component goes before the close runs: nothing is left to touch.
    Access::showPadTouchCalibration (*h);
    Access::padTouchCalibration (*h)->onDone();
    h.main = nullptr;
    pump();
}

//==============================================================================
TEST (MainComponentLoopMenu, TheSavedLoopListShowsProjectFoldersNewestNameFirst)
{
    // The tests delete this directory with all its contents, so the test process must have it
    // pointing at a disposable place.
    const auto library = bramble::ProjectPersistence::getProjectsRootDirectory();

    struct Case
    {
        const char* name;
        std::vector<const char*> loops; // folders with project.xml
        std::vector<const char*> others; // folders without
        std::vector<MenuRow> rows;
    };

    // Names sort in descending character order. For dated names that is newest first: "20261231"
    // beats "20260101" at the fifth character. Lower case letters come after capitals, which puts
    // "loop" ahead of "Loop", and a full stop comes before both, which puts ".hidden" last. With
    // nothing to list, a single disabled row takes the place of an empty menu.
    const Case cases[] = {
        { "dated", { "20260101-101010", "20261231-235959" }, { "notes" }, { { "20261231-235959", true }, { "20260101-101010", true } } },
        { "case", { "Loop", "loop" }, {}, { { "loop", true }, { "Loop", true } } },
        { "odd names", { ".hidden", "line\nfeed", "A" }, {}, { { "line\nfeed", true }, { "A", true }, { ".hidden", true } } },
        { "empty", {}, {}, { { "No saved loops found", false } } },
        { "only folders without a project", {}, { "a", "b" }, { { "No saved loops found", false } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        library.deleteRecursively();
        // Recreated even for the rows without folders, so they test an empty library. A missing
        // one is tested separately after the loop.
        ASSERT_TRUE (library.createDirectory());

        // create() also makes the missing parent folders, so this one call builds the loop's
        // folder and its project file.
        for (const auto* loop : c.loops)
            ASSERT_TRUE (library.getChildFile (loop).getChildFile ("project.xml").create());

        for (const auto* other : c.others)
            ASSERT_TRUE (library.getChildFile (other).createDirectory());

        HostedMain h;
        EXPECT_EQ (rowsOf (Access::buildSavedLoopList (*h)), c.rows);

        const auto menu = Access::buildLoopMenu (*h);
        ASSERT_NE (itemNamed (menu, "Open loop..."), nullptr);
    }

    library.deleteRecursively();
    HostedMain h;
    EXPECT_EQ (rowsOf (Access::buildSavedLoopList (*h)), (std::vector<MenuRow> { { "No saved loops found", false } })) << "missing";
}

TEST (MainComponentLoopMenu, LinksAreFollowedOneLevelOnly)
{
    const auto library = bramble::ProjectPersistence::getProjectsRootDirectory();
    library.deleteRecursively();
    const auto real = library.getChildFile ("real");
    ASSERT_TRUE (real.getChildFile ("project.xml").create());
    // The link is created at the argument and points to the object it is called on, so "real/back"
    // leads to the library and "via link" leads to "real". A search that went deeper would circle
    // through real/back/real/back.
    ASSERT_TRUE (library.createSymbolicLink (real.getChildFile ("back"), true)) << "a loop back to the library";
    ASSERT_TRUE (real.createSymbolicLink (library.getChildFile ("via link"), true));

    HostedMain h;
    // "via link" counts as a loop because project.xml can be seen through it. "back" lies one
    // level further down and must not be listed.
    EXPECT_EQ (rowsOf (Access::buildSavedLoopList (*h)), (std::vector<MenuRow> { { "via link", true }, { "real", true } }));
    library.deleteRecursively();
}

TEST (MainComponentLoopMenu, PickingASavedLoopGoesThroughTheSaveGate)
{
    const auto library = bramble::ProjectPersistence::getProjectsRootDirectory();
    library.deleteRecursively();
    ASSERT_TRUE (library.getChildFile ("20260101-101010/project.xml").create());

    HostedMain h;
    // Kept in a variable because the item found below points into this menu.
    const auto list = Access::buildSavedLoopList (*h);
    const auto* item = itemNamed (list, "20260101-101010");
    ASSERT_NE (item, nullptr);

    const auto mark = freshLogMark();
    // Runs the item's action directly, so no menu has to be shown on screen.
    item->action();
    // Nothing unsaved: the gate lets the load run at once (the empty file fails its plan).
    Access::untilProjectLoadBegan (*h);
    const auto lines = mark.lines().joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("Load failed: ")) << lines;
    EXPECT_EQ (h.warnings, juce::StringArray ({ "Couldn't open loop" })) << "the failure shows on screen";

    // A menu that outlives its component does nothing.
    const auto menu = Access::buildLoopMenu (*h);
    h.main = nullptr;
    // Marked only after the destruction, which writes lines of its own, such as the one about
    // shutting down the audio device.
    const auto after = freshLogMark();

    // Runs the action of each top-level item that has one. They were created while the component
    // was alive and now have to notice that it has gone; the empty log shows that they did
    // nothing.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().action != nullptr)
            it.getItem().action();

    EXPECT_TRUE (after.lines().isEmpty()) << after.lines().joinIntoString ("\n");
    library.deleteRecursively();
}

TEST (MainComponentLoopMenu, SaveRenameAndShareFollowTheProject)
{
    enum class Project
    {
        neverSaved,
        scratch,
        named
    };

    struct Case
    {
        const char* name;
        Project project;
        bool loop;
        bool renameEnabled, shareEnabled;
    };

    // The two flags are independent: Rename needs a named project, and Share needs a recorded
    // loop, wherever the project is stored. The never-saved rows leave the project file as the
    // component set it.
    const Case cases[] = {
        { "never saved", Project::neverSaved, false, false, false },
        { "scratch", Project::scratch, false, false, false },
        { "scratch with a loop", Project::scratch, true, false, true },
        { "named", Project::named, false, true, false },
        { "named with a loop", Project::named, true, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedMain h;

        if (c.project == Project::scratch)
            Access::currentProjectFile (*h) = Access::scratchDirectory (*h).getChildFile ("project.xml");
        else if (c.project == Project::named)
            Access::currentProjectFile (*h) = bramble::ProjectPersistence::getProjectsRootDirectory().getChildFile ("mine/project.xml");

        if (c.loop)
            recordALoop (h.engine);

        const auto menu = Access::buildLoopMenu (*h);
        // Lists the complete menu in order, so an added, removed or moved item fails here as well
        // as a wrong enabled state.
        const std::vector<MenuRow> expected = {
            { "New", true },
            { "Open loop...", true },
            { "Import from zip...", true },
            { "Save", true },
            { "Save as...", true },
            { "Rename...", c.renameEnabled },
            { "Share...", c.shareEnabled },
            { "Show in folder", true },
        };
        EXPECT_EQ (rowsOf (menu), expected);
    }
}

TEST (MainComponentLoopMenu, ManyFoldersAndOddBytesAreEachListedByName)
{
    // On a memory file system where there is one: removing 10,000 folders from a busy disk
    // takes longer than listing them.
    const juce::File shm ("/dev/shm");
    // An unused name is picked so that a folder left by another run is neither reused nor deleted.
    const auto library = (shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory))
                             .getNonexistentChildFile ("bramble-library", {});
    ASSERT_TRUE (library.createDirectory());

    constexpr int kFolders = 10000;

    // Padding to five digits makes the text order match the number order: 9999 becomes
    // "loop-09999" and sorts highest, 0 becomes "loop-00000" and sorts lowest.
    for (int i = 0; i < kFolders; ++i)
        ASSERT_TRUE (library.getChildFile ("loop-" + juce::String (i).paddedLeft ('0', 5)).getChildFile ("project.xml").create());

    // Made below the framework: a name that is not UTF-8, and one with a line feed.
    for (const std::string name : { "bad\xff\xfename", "two\nlines" })
    {
        // The path is joined as plain bytes, so the bytes that are not valid UTF-8 reach the file
        // system unchanged.
        const auto folder = library.getFullPathName().toStdString() + "/" + name;
        ASSERT_EQ (::mkdir (folder.c_str(), 0755), 0);
        // An empty project.xml is enough, since a folder is listed for having the file, not for
        // what is in it.
        auto* file = std::fopen ((folder + "/project.xml").c_str(), "w");
        ASSERT_NE (file, nullptr);
        std::fclose (file);
    }

    const auto names = Access::savedLoopNames (library);

    // With descending order "two" comes first, then the numbered loops, then "bad". Loop i sits at
    // index 10000 - i, so 9999 is at 1 and 0 is at 10000, leaving index 10001 for the name with
    // the odd bytes.
    ASSERT_EQ (names.size(), kFolders + 2);
    EXPECT_EQ (names[0], "two\nlines");
    EXPECT_EQ (names[1], "loop-09999");
    EXPECT_EQ (names[kFolders], "loop-00000");
    // Only the readable ends of the name are compared, so the test does not depend on how the
    // invalid bytes between them are converted.
    EXPECT_TRUE (names[kFolders + 1].startsWith ("bad")) << names[kFolders + 1];
    EXPECT_TRUE (names[kFolders + 1].endsWith ("name")) << names[kFolders + 1];

    // The standard library walks the tree with the names as raw bytes, so it can also remove the
    // folder whose name is not valid UTF-8.
    std::filesystem::remove_all (library.getFullPathName().toStdString());
}
