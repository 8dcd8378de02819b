#pragma once

#include "panels/HarmonyKeysComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The call-out content in which the lowest and highest key of a harmony keyboard are set, a
    white key at a time, or the range is set to one to four whole octaves. Every change goes
    through the keyboard's setRange; once the keyboard is gone every button does nothing. The
    keyboard's range button creates it and a juce::CallOutBox owns it. Message thread only.
*/
class HarmonyKeysComponent::RangePopup : public juce::Component
{
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 150;
    static constexpr int kSpanCount = 4;

    explicit RangePopup (HarmonyKeysComponent& keyboard);

    void resized() override;

    //==============================================================================
    juce::Label& getLowCaption() noexcept { return lowCaption; }
    juce::Label& getLowValue() noexcept { return lowValue; }
    juce::Label& getHighCaption() noexcept { return highCaption; }
    juce::Label& getHighValue() noexcept { return highValue; }
    juce::TextButton& getLowDownButton() noexcept { return lowDownButton; }
    juce::TextButton& getLowUpButton() noexcept { return lowUpButton; }
    juce::TextButton& getHighDownButton() noexcept { return highDownButton; }
    juce::TextButton& getHighUpButton() noexcept { return highUpButton; }
    /** The button for octaves whole octaves, 1..4. */
    juce::TextButton& getSpanButton (int octaves) noexcept { return *spanButtons[octaves - 1]; }

private:
    juce::WeakReference<HarmonyKeysComponent> keys;
    juce::Label lowCaption, lowValue, highCaption, highValue;
    juce::TextButton lowDownButton { "-" }, lowUpButton { "+" }, highDownButton { "-" }, highUpButton { "+" };
    juce::OwnedArray<juce::TextButton> spanButtons;

    void setUpRow (juce::Label& caption, const juce::String& text, juce::Label& value, juce::TextButton& down,
                   juce::TextButton& up, bool lowEnd);
    void step (bool lowEnd, int direction);
    void setSpan (int octaves);
    void refreshValues();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangePopup)
};
