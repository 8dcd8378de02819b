#pragma once

#include "ui/InputActivityStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    A popup-menu row with the level dot of an input source: the highest level state among the
    strip's channels that the source spans. While the row is in an open menu it follows the
    strip's change messages. The strip must outlive the row. Message thread only.
*/
class InputLevelMenuItem : public juce::PopupMenu::CustomComponent,
                           private juce::ChangeListener
{
public:
    InputLevelMenuItem (juce::String name, std::function<bool()> isTicked, InputActivityStrip& strip,
                        int firstChannel, int channelCount);
    ~InputLevelMenuItem() override;

    /** The highest state of the source's channels that the strip has (0 when none). */
    int currentState() const;

    void getIdealSize (int& width, int& height) override;
    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::String name;
    std::function<bool()> isTicked;
    InputActivityStrip& strip;
    int firstChannel;
    int channelCount;
    int shownState = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputLevelMenuItem)
};
