/*
 * Puts the component's name prompts, warnings, questions and file dialogs on screen without
 * blocking, and hands each answer on through a callback. The name prompt is an AlertWindow and the
 * other messages are PromptWindows; both kinds are remembered in messageBox. File dialogs are kept
 * in fileChooser, because the chooser has to outlast the method that launches it. Answers arrive
 * after the calling method has returned, so callbacks that use the component first check a
 * SafePointer to it. The short methods at the end forward to the component's own update methods or
 * to backend.
 */
#include "app/MainComponent.h"

namespace
{
constexpr auto kNameHintId = "nameHint";
constexpr int kNameHintWidth = 380;
constexpr int kNameHintHeight = 54;
// Must differ from 0, which the name prompt's Cancel button returns.
constexpr int kOkAnswer = 1;
} // namespace

//==============================================================================
void MainComponent::promptForName (const juce::String& title, const juce::String& message, const juce::String& defaultName,
                                   std::function<void (const juce::String&)> onName)
{
    // A plain new without a delete: enterModalState below is told to delete the window once it is
    // dismissed.
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::QuestionIcon, this);
    window->addTextEditor ("name", defaultName);

    // Says, as the name is typed, what cannot be used of it and the name the loop gets.
    auto hint = std::make_shared<juce::Label>();
    hint->setComponentID (kNameHintId);
    hint->setSize (kNameHintWidth, kNameHintHeight);
    hint->setFont (juce::Font (14.0f));
    hint->setJustificationType (juce::Justification::topLeft);
    // A scale of 1 keeps long hints from being squeezed horizontally to fit.
    hint->setMinimumHorizontalScale (1.0f);
    // An AlertWindow does not own its custom components. The modal callback below captures the
    // shared pointer, and that keeps the label alive while the window is open.
    window->addCustomComponent (hint.get());

    window->addButton ("OK", kOkAnswer, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    const juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    // A SafePointer does not own the window; it turns null when the window is deleted.
    messageBox = safeWindow;

    // The editor owns this lambda, so its raw editor pointer cannot outlive the editor. The label
    // has another owner and is therefore checked before use.
    if (auto* editor = window->getTextEditor ("name"))
    {
        editor->onTextChange = [editor, label = juce::Component::SafePointer<juce::Label> (hint.get()), defaultName] {
            if (label != nullptr)
                label->setText (bramble::ProjectSession::describeProjectName (editor->getText(), defaultName), juce::dontSendNotification);
        };
        // Setting the callback does not fire it, so it is called once by hand to describe the
        // default name before anything is typed.
        editor->onTextChange();
    }

    // The callback runs before the window is deleted, so the typed text can still be read from it.
    // The last argument, true, asks for that deletion.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe = juce::Component::SafePointer<MainComponent> (this), safeWindow, onName, defaultName, hint] (int result) {
                                 if (result != kOkAnswer || safe == nullptr || safeWindow == nullptr || onName == nullptr)
                                     return;

                                 const auto text = safeWindow->getTextEditorContents ("name").trim();

                                 // A name of blanks only, such as three spaces, trims to nothing
                                 // and ends like Cancel: onName is not called.
                                 if (text.isEmpty())
                                     return;

                                 // Uses the same defaultName as the hint, so both work from the
                                 // same fallback. A changed name is logged, and the caller gets
                                 // the usable one, not the typed one.
                                 const auto usable = bramble::ProjectSession::usableProjectName (text, defaultName);

                                 if (usable != text)
                                     safe->appendLog ("Name: '" + text + "' cannot be used as it stands; using '" + usable + "'");

                                 onName (usable);
                             }),
                             true);

    // Entering the modal state gives the focus to the window itself, so the editor takes it
    // afterwards and typing can start at once.
    if (auto* editor = window->getTextEditor ("name"))
        editor->grabKeyboardFocus();
}

void MainComponent::showWarning (const juce::String& title, const juce::String& message, bool attached)
{
    // A presenter, when set, replaces the window altogether: attached is ignored and messageBox
    // keeps its old value.
    if (warningPresenter != nullptr)
    {
        warningPresenter (title, message);
        return;
    }

    // The single button's answer is also the safe result, and the callback ignores it, since a
    // warning has nothing to decide.
    auto prompt = std::make_unique<PromptWindow> (title, message, juce::MessageBoxIconType::WarningIcon,
                                                  std::vector<PromptWindow::Choice> { { "OK", kOkAnswer } }, kOkAnswer);
    // With attached false the prompt gets no parent component.
    messageBox = PromptWindow::show (
                     std::move (prompt), [] (int) {}, attached ? this : nullptr)
                     .getComponent();
}

//==============================================================================
void MainComponent::logLine (const juce::String& line)
{
    appendLog (line);
}

void MainComponent::askQuestion (const juce::String& title, const juce::String& message, std::vector<Choice> choices, int safeResult,
                                 std::function<void (int)> onAnswer)
{
    std::vector<PromptWindow::Choice> buttons;

    // Copies the caller's choices in order into the prompt's own type; each result number stays
    // with its text.
    for (const auto& choice : choices)
        buttons.push_back ({ choice.text, choice.result });

    auto prompt = std::make_unique<PromptWindow> (title, message, juce::MessageBoxIconType::QuestionIcon, std::move (buttons), safeResult);

    messageBox = PromptWindow::show (
                     std::move (prompt),
                     [safe = juce::Component::SafePointer<MainComponent> (this), onAnswer] (int answer) {
                         // The answer is dropped when the component has gone, so onAnswer may rely
                         // on the component still being there.
                         if (safe != nullptr && onAnswer != nullptr)
                             onAnswer (answer);
                     },
                     this)
                     .getComponent();
}

void MainComponent::askForName (const juce::String& title, const juce::String& message, const juce::String& defaultName,
                                std::function<void (const juce::String&)> onName)
{
    promptForName (title, message, defaultName, std::move (onName));
}

void MainComponent::chooseFileToWrite (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                       std::function<void (const juce::File&)> onChosen)
{
    // There is one chooser member for reading and writing, so a new dialog replaces the chooser of
    // the previous one.
    fileChooser = std::make_unique<juce::FileChooser> (title, start, patterns, true);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [onChosen] (const juce::FileChooser& chooser) {
                                  // Cancelling also gets here, with an empty File as the result.
                                  // The receiver of onChosen has to treat that as "nothing
                                  // chosen".
                                  if (onChosen != nullptr)
                                      onChosen (chooser.getResult());
                              });
}

void MainComponent::chooseFileToRead (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                      std::function<void (const juce::URL&)> onChosen)
{
    fileChooser = std::make_unique<juce::FileChooser> (title, start, patterns, true);

    // Unlike the write dialog, a cancelled one stays silent: the empty URL is filtered out below.
    // A URL is passed on instead of a File because some mobile platforms grant access to a
    // document only through its URL.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<MainComponent> (this), onChosen] (const juce::FileChooser& chooser) {
                                  if (safe != nullptr && onChosen != nullptr && ! chooser.getURLResult().isEmpty())
                                      onChosen (chooser.getURLResult());
                              });
}

void MainComponent::projectLabelChanged()
{
    updateProjectLabel();
}

void MainComponent::showProjectProgress (const juce::String& text)
{
    projectLabel.setText (text, juce::dontSendNotification);
}

void MainComponent::autosaveFailureChanged()
{
    updateWarningBand();
}

void MainComponent::setTrackCount (int count)
{
    // Loops on tracks that a smaller count removes are discarded; callers cannot choose otherwise
    // here.
    setLoopTrackCount (count, LoopsOnRemoval::discard);
}

void MainComponent::tracksReplaced (bool routingFromSettings)
{
    // Both sets of boxes are filled before the routing is saved. With routingFromSettings true
    // nothing is written back.
    populateTrackSourceBoxes (routingFromSettings);
    populateTrackMidiBoxes (routingFromSettings);

    if (! routingFromSettings)
        saveTrackRoutingByPosition();
}

void MainComponent::tempoChanged()
{
    updateTempoButton();
}

void MainComponent::relayout()
{
    // Called directly because setting an unchanged size would not trigger a new layout.
    resized();
    repaint();
}

juce::String MainComponent::trackSourceName (int sourceValue) const
{
    return sourceName (sourceValue);
}

bool MainComponent::hostOwnsPersistence() const
{
    return backend.hostOwnsPersistence();
}

bool MainComponent::hasDeviceControls() const
{
    return backend.hasDeviceControls();
}

bool MainComponent::isScreenshotRun() const
{
    return screenshotRun;
}
