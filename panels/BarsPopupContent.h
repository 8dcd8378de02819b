#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The call-out content that tags a track's loop with its length in bars and its beats per
    bar; "Apply" reports both and the owner closes the box. Message thread.
*/
class BarsPopupContent : public juce::Component
{
public:
    /** Opens at bars (1 when 0 or less or not finite, else within 0.5..64) and beatsPerBar (4
        when 0, 1 when negative, else at most 16); sets its size. */
    BarsPopupContent (double bars, int beatsPerBar, std::function<void (double bars, int beatsPerBar)> onApply);

    static constexpr int kWidth = 280;
    static constexpr int kHeight = 148;

    void resized() override;

    juce::Label barsLabel { {}, "bars" };
    juce::Slider barsSlider;
    juce::Label beatsLabel { {}, "beats/bar" };
    juce::Slider beatsSlider;
    juce::TextButton applyButton { "Apply" };
    std::function<void (double, int)> onApply;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarsPopupContent)
};
