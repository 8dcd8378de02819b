#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    A MIDI In menu row with an activity dot that lights while notes arrive on its port and
    channel. It asks isActive kPollHz times a second, and only while its menu is showing (while
    it has a parent). Either query may be empty: no tick, a silent dot. Message thread only.
*/
class MidiActivityMenuItem : public juce::PopupMenu::CustomComponent,
                             private juce::Timer
{
public:
    static constexpr int kPollHz = 30;

    MidiActivityMenuItem (juce::String text, std::function<bool()> isSelected, std::function<bool()> isActive);
    ~MidiActivityMenuItem() override;

    const juce::String& getText() const noexcept { return text; }
    /** Whether the row shows its tick now. */
    bool showsTick() const;
    /** The activity the dot shows: the answer of the last poll. */
    bool showsActive() const noexcept { return lastActive; }
    bool isPolling() const noexcept { return isTimerRunning(); }

    void getIdealSize (int& width, int& height) override;
    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;

    /** One poll; public so that a test can step it. Repaints only when the answer changed. */
    void timerCallback() override;

private:
    bool poll() const;

    juce::String text;
    std::function<bool()> isSelected;
    std::function<bool()> isActive;
    bool lastActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiActivityMenuItem)
};
