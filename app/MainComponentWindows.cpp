/*
 * Opens the main component's secondary windows (Settings, Controls, the quit questions and the pad
 * touch calibration) and takes the first two down again. Settings and Controls share one life
 * cycle: launch modally, listen for visibility, raise the scrim; hiding the window then triggers
 * its dismissal, and a later message deletes it and lowers the scrim. The quit path runs its
 * continuation once saving is settled or declined, with quitPromptShowing holding off a second
 * request meanwhile. Callbacks that may outlive the component hold a SafePointer to it.
 */
#include "app/MainComponent.h"

#include "controls/MidiMappingsPanel.h"
#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "settings/SettingsPanel.h"
#include "ui/PromptWindow.h"
#include "ui/TouchStrength.h"

namespace
{
const juce::Colour kWindowBackground { 0xff181a20 };

// Floor and margins for the Settings panel in the compact layout: the panel leaves the margin free
// around it until that would take it below the floor.
constexpr int kCompactMinWidth = 280;
constexpr int kCompactMinHeight = 360;
constexpr int kCompactWidthMargin = 24;
constexpr int kCompactHeightMargin = 80;
constexpr int kFallbackTestPad = 12;

// The handler acts on the first two; kQuitCancel, like any other value, drops the continuation, so
// the quit goes no further.
enum QuitAnswer
{
    kQuitSave = 1,
    kQuitDontSave = 2,
    kQuitCancel = 3
};

enum CouldntSaveAnswer
{
    kCouldntSaveCancel = 1,
    kCouldntSaveQuit = 2
};

/** Makes a dialog window around content, centred on the main component, and shows it modally
    without blocking; the caller deletes it.
*/
juce::DialogWindow* launchWindow (const juce::String& title, std::unique_ptr<juce::Component> content, bool resizable, WindowCentring& centring)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = kWindowBackground;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = resizable;
    options.componentToCentreAround = nullptr;
    // Read before release() below, which leaves content null. The bottom right corner equals the
    // size for content placed at the origin: bounds of 0, 0, 600, 400 give 600 x 400.
    const auto size = content->getBounds().getBottomRight();
    options.content.setOwned (content.release());

    // The window is sized before it switches to the native title bar; size it again around the
    // content as it is now.
    auto* window = options.create();
    window->setContentComponentSize (size.x, size.y);
    centring.centre (*window);
    // The last argument keeps JUCE from deleting the window when its modal state ends;
    // dismissModalDialog does that instead.
    window->enterModalState (true, nullptr, false);
    return window;
}
} // namespace

//==============================================================================
void MainComponent::initWindowControls()
{
    controlsButton.onClick = [this] { showMidiMappingsWindow(); };
    loopMenuButton.onClick = [this] { showStandaloneLoopMenu(); };
}

//==============================================================================
void MainComponent::showSettingsWindow()
{
    if (auto* open = settingsWindow.getComponent())
    {
        open->toFront (true);
        return;
    }

    settingsWindow = launchWindow ("Settings", buildSettingsPanel(), true, windowCentring);
    settingsWindow->addComponentListener (this);
    pushModalScrim();
}

// Fills the device boxes first, then hands the main component's own controls to a new panel and
// wires its callbacks. The controls stay members of this component, so their state carries over
// from one opening of the window to the next.
std::unique_ptr<SettingsPanel> MainComponent::buildSettingsPanel()
{
    populateAudioSettingsBoxes();
    populateOutputDeviceBox();
    populateInputDeviceBox();

    auto panel = std::make_unique<SettingsPanel> (driverLabel, driverBox, bufferLabel, bufferBox, outputLabel, outputBox, inputLabel,
                                                  inputBox, tracksPerRowLabel, tracksPerRowSlider, rowHeightLabel, rowHeightSlider,
                                                  devLogButton, syncRecordToggle, analyticsToggle, fpsToggle, statusLabel, latencyLabel,
                                                  calibrateButton, calibrationHintLabel, rescanButton, lowLatencyToggle,
                                                  monitoringToggle, controlsButton,
                                                  backend.hasDeviceControls() || backend.hasCalibration());

    // The callbacks below belong to the panel, which the window owns and which is deleted by a
    // later message, so they check that this component still exists.
    const juce::Component::SafePointer<MainComponent> safe (this);

    panel->onClose = [safe] {
        // Hiding is enough: componentVisibilityChanged sees it and starts the dismissal.
        if (safe != nullptr && safe->settingsWindow != nullptr)
            safe->settingsWindow->setVisible (false);
    };
    panel->onPadTouchCalibration = [safe] {
        if (safe != nullptr)
            safe->openPadTouchCalibrationFromSettings();
    };
    wireFeedbackSender (*panel);
    wirePortsTab (panel->portsPanel);
    panel->announcementsPanel.setFetchNote (newsFetchNote);
    panel->setAnnouncements (announcements);
    panel->setAudioNote (audioSetupNote);
    panel->onNewsShown = [safe] {
        if (safe != nullptr)
            safe->markAnnouncementsSeen();
    };

    // Shrinks the panel to the main component less the margins, but not below the floor, and never
    // enlarges it. With a main width of 400 a 600 wide panel becomes 376; with 290 the margin
    // would leave 266, so 280 is used.
    if (isCompactLayout())
        panel->setSize (juce::jmin (panel->getWidth(), juce::jmax (kCompactMinWidth, getWidth() - kCompactWidthMargin)),
                        juce::jmin (panel->getHeight(), juce::jmax (kCompactMinHeight, getHeight() - kCompactHeightMargin)));

    return panel;
}

// Works as showSettingsWindow does, with a window that can't be resized. Both windows can be open
// together, since controlsButton sits in the Settings panel; the scrim count allows for that.
void MainComponent::showMidiMappingsWindow()
{
    if (auto* open = controlsWindow.getComponent())
    {
        open->toFront (true);
        return;
    }

    auto panel = std::make_unique<MidiMappingsPanel> (dispatcher);
    const juce::Component::SafePointer<MainComponent> safe (this);

    panel->onChanged = [safe] {
        if (safe == nullptr)
            return;

        // Both sets of mappings are written on each change, whichever of them was edited.
        auto& settings = AppSettings::get();
        safe->dispatcher.persistTo (settings, "midiMappings");
        safe->dispatcher.persistKeyboardTo (settings, "keyboardMappings");
        safe->appendLog ("Controls updated");
    };
    panel->onClose = [safe] {
        if (safe != nullptr && safe->controlsWindow != nullptr)
            safe->controlsWindow->setVisible (false);
    };

    controlsWindow = launchWindow ("Controls", std::move (panel), false, windowCentring);
    controlsWindow->addComponentListener (this);
    pushModalScrim();
}

// Returns null as soon as dismissal begins, even though the window itself lives until the next
// message, because dismissModalDialog clears settingsWindow at once.
SettingsPanel* MainComponent::findOpenSettingsPanel() const
{
    if (settingsWindow == nullptr)
        return nullptr;

    return dynamic_cast<SettingsPanel*> (settingsWindow->getContentComponent());
}

//==============================================================================
void MainComponent::pushModalScrim()
{
    // Counts the open windows that need the scrim. With Settings and Controls both open the count
    // is 2, and closing one leaves the scrim up for the other.
    ++scrimCount;
    modalScrim.setBounds (getLocalBounds());
    modalScrim.setVisible (true);
    modalScrim.toFront (false);
}

void MainComponent::popModalScrim()
{
    if (scrimCount > 0)
        --scrimCount;

    if (scrimCount == 0)
        modalScrim.setVisible (false);
}

// The common exit for both windows, however they came to be hidden. Becoming visible is ignored.
void MainComponent::componentVisibilityChanged (juce::Component& component)
{
    if (component.isVisible())
        return;

    if (settingsWindow != nullptr && &component == settingsWindow.getComponent())
        dismissModalDialog (settingsWindow);
    else if (controlsWindow != nullptr && &component == controlsWindow.getComponent())
        dismissModalDialog (controlsWindow);
}

// Takes the member's SafePointer by reference so that it can be cleared here: a new window may
// then be opened before the old one is deleted.
void MainComponent::dismissModalDialog (juce::Component::SafePointer<juce::DialogWindow>& window)
{
    auto* dialog = window.getComponent();

    if (dialog == nullptr)
        return;

    // Stops listening first, so that nothing the window does on its way out starts a second
    // dismissal.
    dialog->removeComponentListener (this);
    window = nullptr;

    // This runs inside the window's own visibility callback, so deleting it here would pull it
    // from under its caller. The deletion waits for a later message, and doomed turns null if
    // something else deletes the window first.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this),
                                      doomed = juce::Component::SafePointer<juce::DialogWindow> (dialog)] {
        if (auto* gone = doomed.getComponent())
            delete gone;

        if (safe != nullptr)
            safe->popModalScrim();
    });
}

//==============================================================================
void MainComponent::promptSaveBeforeQuit (std::function<void()> continuation)
{
    // One question at a time, whichever branch asked it.
    if (quitPromptShowing)
        return;

    // A write still running finishes first, the window saying so; then the question is asked.
    if (projectSession.afterWritesThen ([safe = juce::Component::SafePointer<MainComponent> (this), continuation] {
            if (safe == nullptr)
                return;

            // The flag is cleared before starting over, or the check at the top would return at
            // once.
            safe->quitPromptShowing = false;
            safe->promptSaveBeforeQuit (continuation);
        }))
    {
        quitPromptShowing = true;
        return;
    }

    if (projectSession.inScratchContext())
    {
        // With no loops there is nothing to keep, so the quit goes straight on.
        if (! sessionHasLoops())
        {
            if (continuation != nullptr)
                continuation();

            return;
        }

        // One quit at a time while the save runs.
        quitPromptShowing = true;
        projectSession.saveProjectToDirectory (
            projectSession.scratchDirectory(),
            [safe = juce::Component::SafePointer<MainComponent> (this), continuation] {
                safe->quitPromptShowing = false;

                if (continuation != nullptr)
                    continuation();
            },
            true,
            [safe = juce::Component::SafePointer<MainComponent> (this), continuation] (const juce::String& error) {
                if (safe == nullptr)
                    return;

                // Cleared first, because askAfterFailedQuitSave does nothing while the flag is
                // set.
                safe->quitPromptShowing = false;
                safe->askAfterFailedQuitSave (error, continuation);
            });
        return;
    }

    if (! projectSession.projectHasUnsavedChanges())
    {
        if (continuation != nullptr)
            continuation();

        return;
    }

    quitPromptShowing = true;

    auto prompt = std::make_unique<PromptWindow> ("Unsaved changes", "You have unsaved loops. Save them before quitting?",
                                                  juce::MessageBoxIconType::QuestionIcon,
                                                  std::vector<PromptWindow::Choice> { { "Save", kQuitSave },
                                                                                      { "Don't save", kQuitDontSave },
                                                                                      { "Cancel", kQuitCancel } },
                                                  kQuitCancel);

    messageBox = PromptWindow::show (
                     std::move (prompt),
                     [safe = juce::Component::SafePointer<MainComponent> (this), continuation] (int answer) {
                         if (safe == nullptr)
                             return;

                         safe->quitPromptShowing = false;

                         if (answer == kQuitSave)
                         {
                             // The continuation is handed to the save rather than run here, so the
                             // quit waits on the project session.
                             safe->projectSession.overwriteCurrentProject (continuation);
                         }
                         else if (answer == kQuitDontSave && continuation != nullptr)
                         {
                             // Done before continuing, since the continuation may end the app.
                             safe->projectSession.clearRecovery();
                             continuation();
                         }
                     },
                     this)
                     .getComponent();
}

// Offers to quit anyway after a failed save. Cancel drops the continuation, and a later quit
// request starts again from promptSaveBeforeQuit.
void MainComponent::askAfterFailedQuitSave (const juce::String& error, std::function<void()> continuation)
{
    if (quitPromptShowing)
        return;

    quitPromptShowing = true;

    auto prompt = std::make_unique<PromptWindow> ("Couldn't save", "Your loop wasn't saved: " + error,
                                                  juce::MessageBoxIconType::WarningIcon,
                                                  std::vector<PromptWindow::Choice> { { "Quit without saving", kCouldntSaveQuit },
                                                                                      { "Cancel", kCouldntSaveCancel } },
                                                  kCouldntSaveCancel);

    messageBox = PromptWindow::show (
                     std::move (prompt),
                     [safe = juce::Component::SafePointer<MainComponent> (this), continuation] (int answer) {
                         if (safe == nullptr)
                             return;

                         safe->quitPromptShowing = false;

                         if (answer == kCouldntSaveQuit && continuation != nullptr)
                             continuation();
                     },
                     this)
                     .getComponent();
}

//==============================================================================
int MainComponent::calibrationTestPad (const std::function<juce::String (int)>& labelForPad)
{
    for (int pad = 0; pad < 16; ++pad)
        if (labelForPad (pad).startsWithIgnoreCase ("Snare"))
            return pad;

    return kFallbackTestPad;
}

void MainComponent::openPadTouchCalibrationFromSettings()
{
    // Hiding the window dismisses it (componentVisibilityChanged).
    if (settingsWindow != nullptr)
        settingsWindow->setVisible (false);

    // The scrim is still up here, as it is lowered by a later message; the calibration view brings
    // itself to the front above it.
    showPadTouchCalibration();
}

void MainComponent::showPadTouchCalibration()
{
    // A non-null pointer means the view is already showing.
    if (padTouchCalibration != nullptr)
        return;

    bramble::watchTouchStrength (*this);
    padTouchCalibration = std::make_unique<PadTouchCalibration> (padGrid.touchResponse);

    padTouchCalibration->rawTouchProvider = [this] (const juce::MouseEvent& event) { return padGrid.rawTouchFor (event); };
    padTouchCalibration->onPlay = [this] (float velocity) {
        const auto& sampler = engine.getDrumSampler();
        // The pad is looked up at each stroke, so the test sound follows the labels as they are
        // now.
        engine.triggerPad (calibrationTestPad ([&sampler] (int pad) { return sampler.labelForPad (pad); }), velocity);
    };
    padTouchCalibration->onResponseChanged = [this] (const bramble::PadTouchResponse& response) {
        // Takes effect on the grid at once and is stored in the settings as three separate values.
        padGrid.touchResponse = response;

        auto& settings = AppSettings::get();
        settings.setValue ("padTouchLow", (double) response.low);
        settings.setValue ("padTouchHigh", (double) response.high);
        settings.setValue ("padTouchCurve", response.curve);
    };
    padTouchCalibration->onDone = [this] {
        // Called from within the view, so destroying it is put off until that call has returned.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this)] {
            if (safe != nullptr)
                safe->padTouchCalibration = nullptr;
        });
    };

    addAndMakeVisible (*padTouchCalibration);
    padTouchCalibration->setBounds (getLocalBounds());
    padTouchCalibration->toFront (false);
}
