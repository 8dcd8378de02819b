/*
 * Shows one row per registered action with its key and MIDI bindings, and lets the user learn,
 * clear, export and import them. The panel keeps no bindings of its own: refreshRows builds the
 * rows from the dispatcher and discards the old ones. Learning starts at a row's bind button; the
 * key then arrives through keyPressed, a MIDI message goes straight to the dispatcher, and a timer
 * notices the change. Clearing and importing end in bindingsChanged, which calls onChanged before
 * the rebuild. Dialogs are asynchronous, so callbacks that use the panel check that it still
 * exists.
 */
#include "controls/MidiMappingsPanel.h"

#include "controls/ControlsFile.h"
#include "core/DevLog.h"

namespace
{

// The pitch is the distance between row tops: 36 less a height of 32 leaves 4 pixels between rows.
constexpr int kRowPitch = 36;
constexpr int kRowHeight = 32;
constexpr int kBottomButtonWidth = 96;
constexpr int kGap = 8;

const juce::String kDefaultFileName ("brambletune-controls.json");
const juce::String kFilePattern ("*.json");

juce::File documentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

} // namespace

//==============================================================================
MidiMappingsPanel::MidiMappingsPanel (MidiActionDispatcher& dispatcherToUse)
    : dispatcher (dispatcherToUse)
{
    heading.setText ("Controls: keyboard + MIDI", juce::dontSendNotification);
    heading.setJustificationType (juce::Justification::centredLeft);
    heading.setFont (juce::Font (18.0f, juce::Font::bold));
    heading.setColour (juce::Label::textColourId, juce::Colour (0xfff2f6f8));
    addAndMakeVisible (heading);

    setWantsKeyboardFocus (true);

    // The false keeps the viewport from deleting rowsHolder, which belongs to the panel.
    viewport.setViewedComponent (&rowsHolder, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    exportButton.onClick = [this] { exportToFile(); };
    importButton.onClick = [this] { importFromFile(); };
    clearAllButton.onClick = [this] { clearAll(); };
    closeWindowButton.onClick = [this] {
        if (onClose)
            onClose();
    };

    for (auto* button : { &exportButton, &importButton, &clearAllButton, &closeWindowButton })
        addAndMakeVisible (button);

    refreshRows();
    // Triggers resized, which lays out the rows built just before with their real width.
    setSize (560, 420);
    // The panel sets none of the dispatcher's callbacks, so this check every 200 ms is how it sees
    // what learning has changed.
    startTimerHz (5);
}

MidiMappingsPanel::~MidiMappingsPanel()
{
    stopTimer();

    // Without this the next key or MIDI message would still bind after the panel is gone. It
    // disarms whatever action is waiting, whoever armed it.
    if (dispatcher.getArmedLearnAction().isNotEmpty())
        dispatcher.armLearn ({});
}

//==============================================================================
juce::String MidiMappingsPanel::describeBindings (const juce::String& actionId, const MidiMappings& midi) const
{
    juce::StringArray parts;

    // A stored key code 0 matches no key press, so it is shown as unbound.
    if (const auto* key = dispatcher.keyboardMappings.find (actionId); key != nullptr && key->keyCode != 0)
        parts.add ("Key " + juce::KeyPress (key->keyCode, juce::ModifierKeys (key->modifiers), 0).getTextDescription());

    if (const auto* trigger = midi.find (actionId))
        parts.add ("MIDI " + trigger->describe());

    return parts.isEmpty() ? juce::String ("(unbound)") : parts.joinIntoString ("   ");
}

void MidiMappingsPanel::refreshRows()
{
    // Destroys every label and button of the old rows; no reference to a row may be kept across
    // this call.
    rows.clear();
    rowsHolder.removeAllChildren();

    const auto actions = dispatcher.getRegisteredActions();
    // One copy serves all rows, so the lock is taken once for the MIDI map and every row shows the
    // same state.
    const auto midi = dispatcher.getMappingsSnapshot();
    const auto armed = dispatcher.getArmedLearnAction();

    for (const auto& actionId : actions)
    {
        auto row = std::make_unique<Row>();
        row->actionId = actionId;

        row->nameLabel.setText (actionId, juce::dontSendNotification);
        row->nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe2e7f0));
        row->nameLabel.setJustificationType (juce::Justification::centredLeft);

        row->bindingLabel.setText (describeBindings (actionId, midi), juce::dontSendNotification);
        row->bindingLabel.setColour (juce::Label::textColourId, juce::Colour (0xff8b94a5));
        row->bindingLabel.setJustificationType (juce::Justification::centredLeft);

        row->bindButton.setButtonText (actionId == armed ? "Listening..." : "Bind...");
        // A second click on the waiting action cancels learning. The button text is not changed
        // here; the timer sees the new armed action and rebuilds the rows.
        row->bindButton.onClick = [this, actionId] {
            if (dispatcher.getArmedLearnAction() == actionId)
            {
                dispatcher.armLearn ({});
                return;
            }

            dispatcher.armLearn (actionId);

            // So that the next key press reaches keyPressed; only a panel on screen can take it.
            if (isShowing())
                grabKeyboardFocus();
        };

        // The click rebuilds the rows and so destroys this button: hand over a copy of the id.
        row->clearButton.onClick = [this, actionId] { clearBindingsOf (actionId); };

        for (auto* child : std::initializer_list<juce::Component*> { &row->nameLabel, &row->bindingLabel, &row->bindButton, &row->clearButton })
            rowsHolder.addAndMakeVisible (child);

        rows.push_back (std::move (row));
    }

    if (auto* parent = getParentComponent())
        parent->repaint();

    resized();
}

void MidiMappingsPanel::layoutRows (juce::Rectangle<int> area)
{
    const auto width = area.getWidth();
    // At least 1 pixel high, so the holder does not become empty without rows. Ten rows give 360.
    rowsHolder.setBounds (0, 0, width, juce::jmax (1, kRowPitch * (int) rows.size()));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        juce::Rectangle<int> r (0, kRowPitch * (int) i, width, kRowHeight);

        row.clearButton.setBounds (r.removeFromRight (72));
        r.removeFromRight (6);
        row.bindButton.setBounds (r.removeFromRight (100));
        r.removeFromRight (kGap);
        // The width is read before the cut. In a row 528 wide, the buttons and gaps take 186,
        // which leaves 342: the binding gets 342 * 5 / 9 = 190 and the name the remaining 152.
        row.bindingLabel.setBounds (r.removeFromRight (r.getWidth() * 5 / 9));
        row.nameLabel.setBounds (r);
    }
}

void MidiMappingsPanel::resized()
{
    auto area = getLocalBounds().reduced (16);
    heading.setBounds (area.removeFromTop (28));
    area.removeFromTop (kGap);

    auto buttonRow = area.removeFromBottom (40);

    // Placed from the right edge inwards, so the order on screen is the reverse: export, import,
    // clear all, close. Four buttons and three gaps need 408 pixels.
    for (auto* button : { &closeWindowButton, &clearAllButton, &importButton, &exportButton })
    {
        button->setBounds (buttonRow.removeFromRight (kBottomButtonWidth));
        buttonRow.removeFromRight (kGap);
    }

    area.removeFromBottom (kGap);
    viewport.setBounds (area);
    layoutRows (viewport.getBounds());
}

bool MidiMappingsPanel::keyPressed (const juce::KeyPress& key)
{
    // Keys are taken only while learning; otherwise false lets the key travel on to the parent
    // components.
    if (dispatcher.getArmedLearnAction().isEmpty())
        return false;

    auto keyCode = key.getKeyCode();

    // Letters are bound by their upper-case code, so 'a' (97) becomes 'A' (65) and the same key
    // gives one code whatever the case.
    if (keyCode >= 'a' && keyCode <= 'z')
        keyCode -= 32;

    // The mask keeps JUCE's shift (1), ctrl (2) and alt (4) flags and drops others such as mouse
    // buttons. Matching compares modifiers exactly, so a stray flag would make the binding
    // unreachable. Ctrl+Shift+A arrives as 65 with 3.
    dispatcher.handleKeyPress (keyCode, key.getModifiers().getRawFlags() & 7);
    return true;
}

void MidiMappingsPanel::timerCallback()
{
    const auto armed = dispatcher.getArmedLearnAction();
    const auto midiCount = dispatcher.getMappingCount();
    const auto keyCount = dispatcher.keyboardMappings.getCount();

    // Without this return the rows would be rebuilt five times a second, destroying buttons while
    // the user is clicking them.
    if (armed == lastArmedAction && midiCount == lastMidiCount && keyCount == lastKeyCount)
        return;

    const bool learnAdded = lastArmedAction.isNotEmpty() && armed.isEmpty()
                            && (midiCount != lastMidiCount || keyCount != lastKeyCount);

    lastArmedAction = armed;
    lastMidiCount = midiCount;
    lastKeyCount = keyCount;
    refreshRows();

    if (learnAdded && onChanged)
        onChanged();
}

//==============================================================================
void MidiMappingsPanel::clearBindingsOf (juce::String actionId)
{
    dispatcher.clearMapping (actionId);
    dispatcher.keyboardMappings.clear (actionId);
    bindingsChanged();
}

void MidiMappingsPanel::clearAllBindings()
{
    dispatcher.clearAllMappings();
    dispatcher.keyboardMappings.clearAll();
    bindingsChanged();
}

void MidiMappingsPanel::bindingsChanged()
{
    // Callers have finished with both maps by now, so onChanged sees the final state and can save
    // it.
    if (onChanged)
        onChanged();

    refreshRows();
    resized();
}

void MidiMappingsPanel::clearAll()
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Clear all control bindings?")
                             .withMessage ("This removes every keyboard and MIDI binding. Cannot be undone.")
                             .withButton ("Clear")
                             .withButton ("Cancel");

    // The panel may be closed while the question is open, hence the SafePointer. Clear is the
    // first of two buttons and gives 1; other results change nothing.
    juce::AlertWindow::showAsync (options, [safe = SafePointer<MidiMappingsPanel> (this)] (int result) {
        if (result == 1 && safe != nullptr)
            safe->clearAllBindings();
    });
}

//==============================================================================
juce::Result MidiMappingsPanel::exportToFile (const juce::File& file)
{
    const auto written = bramble::ControlsFile::write (file, dispatcher.getMappingsSnapshot(), dispatcher.keyboardMappings);

    if (written.failed())
        return juce::Result::fail ("Could not write " + file.getFileName() + "\n" + written.getErrorMessage());

    return juce::Result::ok();
}

juce::Result MidiMappingsPanel::importFromFile (const juce::File& file, juce::String* leftOut)
{
    bramble::ControlsFile::Contents contents;

    // Read into a local value, so a file that cannot be read leaves the present bindings as they
    // are.
    if (const auto read = bramble::ControlsFile::read (file, contents); read.failed())
        return juce::Result::fail ("Could not read " + file.getFileName() + "\n" + read.getErrorMessage());

    // Both lists are joined without removing duplicates: an unknown action with a key and a MIDI
    // binding counts as two, which fits the message's count of bindings.
    auto ids = contents.midi.getActionIds();
    ids.addArray (contents.keyboard.getActionIds());

    // Checked before anything is replaced, so one unknown action rejects the whole file and no
    // half import is left behind.
    if (const auto unknown = dispatcher.countUnknownActions (ids); unknown > 0)
        return juce::Result::fail ("Could not read " + file.getFileName() + "\n" + juce::String (unknown)
                                   + (unknown == 1 ? " binding names an action that does not exist." : " bindings name actions that do not exist."));

    // Goes through the JSON form because that is how the dispatcher takes a whole MIDI map; it
    // swaps the result in under its lock.
    dispatcher.setMappingsFromVar (contents.midi.toVar());

    // When the file does not replace the keyboard, the present keys stay. Its key ids have been
    // checked above all the same.
    if (contents.replacesKeyboard)
        dispatcher.keyboardMappings = contents.keyboard;

    if (leftOut != nullptr)
        *leftOut = contents.leftOut;

    bindingsChanged();
    return juce::Result::ok();
}

void MidiMappingsPanel::exportToFile()
{
    // Held in a member because the chooser must outlive this call: destroying it would end the
    // dialog before the callback runs.
    chooser = std::make_unique<juce::FileChooser> ("Export controls", documentsFolder().getChildFile (kDefaultFileName), kFilePattern);

    const auto chooserFlags = juce::FileBrowserComponent::saveMode
                              | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting;

    chooser->launchAsync (chooserFlags, [safe = SafePointer<MidiMappingsPanel> (this)] (const juce::FileChooser& fc) {
        const auto url = fc.getURLResult();

        // An empty URL means that the user cancelled, which needs no message.
        if (safe == nullptr || url.isEmpty())
            return;

        // A chooser may return a location that is not a plain file, and writing needs a
        // juce::File.
        if (! url.isLocalFile())
        {
            showFailure ("Export failed", "Could not write " + url.getFileName());
            return;
        }

        if (const auto result = safe->exportToFile (url.getLocalFile()); result.failed())
            showFailure ("Export failed", result.getErrorMessage());
    });
}

void MidiMappingsPanel::importFromFile()
{
    chooser = std::make_unique<juce::FileChooser> ("Import controls", documentsFolder(), kFilePattern);

    const auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (chooserFlags, [safe = SafePointer<MidiMappingsPanel> (this)] (const juce::FileChooser& fc) {
        const auto url = fc.getURLResult();

        if (safe == nullptr || url.isEmpty())
            return;

        if (! url.isLocalFile())
        {
            showFailure ("Import failed", "Could not read " + url.getFileName());
            return;
        }

        // Filled only by a successful import, and then shown as a warning: the other bindings are
        // already in place.
        juce::String leftOut;

        if (const auto result = safe->importFromFile (url.getLocalFile(), &leftOut); result.failed())
            showFailure ("Import failed", result.getErrorMessage());
        else if (leftOut.isNotEmpty())
            showFailure ("Imported with bindings left out", "Imported " + url.getFileName() + "\n" + leftOut);
    });
}

void MidiMappingsPanel::showFailure (const juce::String& title, const juce::String& message)
{
    // The dialog keeps its line breaks; in the log they become spaces, so that each failure stays
    // on one line.
    DevLog::write (title + ": " + message.replace ("\n", " "));

    // Returns at once, and the empty callback means that nothing depends on the user pressing OK.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK"),
                                  std::function<void (int)> {});
}
