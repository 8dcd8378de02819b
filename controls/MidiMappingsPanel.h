#pragma once

#include "controls/MidiActionDispatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The content of the "Controls" window: a row per registered action with its key and MIDI
    binding, learn and clear buttons per row, and Export..., Import..., Clear All and Close.

    Message thread only. Polls the dispatcher five times a second so that bindings learnt
    elsewhere (MIDI, the main window's learn mode) show up.
*/
class MidiMappingsPanel : public juce::Component,
                          private juce::Timer
{
public:
    explicit MidiMappingsPanel (MidiActionDispatcher& dispatcher);
    ~MidiMappingsPanel() override;

    /** Run after the panel changed bindings: Clear, Clear All, import, a finished learn. */
    std::function<void()> onChanged;

    /** Run by the "Close" button. */
    std::function<void()> onClose;

    /** Rebuilds every row from the dispatcher. */
    void refreshRows();

    /** Sizes the rows' holder to area's width and places the rows. */
    void layoutRows (juce::Rectangle<int> area);

    void resized() override;

    /** While an action is armed every key binds to it; otherwise keys go on to the window. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Asks for a file and exports to it; a failure is shown in an alert. */
    void exportToFile();

    /** Asks for a file and imports it; a failure is shown in an alert. */
    void importFromFile();

    /** Asks before clearing every binding. */
    void clearAll();

    /** Writes the controls file; on failure the message reads "Could not write " and the name. */
    juce::Result exportToFile (const juce::File& file);

    /** Reads the controls file and replaces the bindings with it. A file with bindings to
        actions that do not exist (MidiActionDispatcher::countUnknownActions) is refused with
        their count. On failure nothing changes and the message reads "Could not read ", the
        name and the reason on the next line. Bindings whose values are out of their ranges
        are left out and the others taken; leftOut, when given, receives why (empty when none).
    */
    juce::Result importFromFile (const juce::File& file, juce::String* leftOut = nullptr);

    /** Removes every binding without asking: the "Clear" answer of clearAll. */
    void clearAllBindings();

private:
    struct Row
    {
        juce::String actionId;
        juce::Label nameLabel;
        juce::Label bindingLabel;
        juce::TextButton bindButton { "Bind..." };
        juce::TextButton clearButton { "Clear" };
    };

    void timerCallback() override;

    juce::String describeBindings (const juce::String& actionId, const MidiMappings& midi) const;
    void clearBindingsOf (juce::String actionId);
    void bindingsChanged();

    static void showFailure (const juce::String& title, const juce::String& message);

    MidiActionDispatcher& dispatcher;
    juce::Label heading;
    juce::Viewport viewport;
    juce::Component rowsHolder;
    std::vector<std::unique_ptr<Row>> rows;
    juce::TextButton exportButton { "Export..." };
    juce::TextButton importButton { "Import..." };
    juce::TextButton clearAllButton { "Clear All" };
    juce::TextButton closeWindowButton { "Close" };
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String lastArmedAction;
    int lastMidiCount = 0;
    int lastKeyCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMappingsPanel)
};
