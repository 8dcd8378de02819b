/*
 * Builds a small form with two counters and a button. Starting values are first brought into
 * range, then shown without notification; edits stay inside the sliders until the button hands
 * both values to the callback.
 */
#include "panels/BarsPopupContent.h"

#include "panels/PopupSliderText.h"

#include <cmath>

namespace
{
constexpr int kLabelWidth = 80;
constexpr int kRowHeight = 32;

// The range goes in before the value, because the slider fits a value to the range and step it has
// at that moment: with a step of 0.5, 2.3 becomes 2.5.
void setUpCounter (juce::Slider& slider, double low, double high, double step, int decimals, double value)
{
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 56, 28);
    slider.setRange (low, high, step);
    slider.setNumDecimalPlacesToDisplay (decimals);
    slider.setValue (value, juce::dontSendNotification);
    bramble::keepValueWhenTextHasNoNumber (slider);
}

double firstBars (double bars)
{
    // Tested before the clamp, which a not-a-number value would pass through and which would turn
    // 0 into 0.5 instead of 1.
    if (! std::isfinite (bars) || bars <= 0.0)
        return 1.0;

    return juce::jlimit (0.5, 64.0, bars);
}

int firstBeats (int beats)
{
    // Zero stands for a value not set, so it must not reach the clamp, which would make it 1.
    if (beats == 0)
        return 4;

    return juce::jlimit (1, 16, beats);
}
} // namespace

BarsPopupContent::BarsPopupContent (double bars, int beatsPerBar, std::function<void (double, int)> applied)
    : onApply (std::move (applied))
{
    barsLabel.setJustificationType (juce::Justification::centredRight);
    beatsLabel.setJustificationType (juce::Justification::centredRight);
    setUpCounter (barsSlider, 0.5, 64.0, 0.5, 1, firstBars (bars));
    setUpCounter (beatsSlider, 1.0, 16.0, 1.0, 0, (double) firstBeats (beatsPerBar));

    applyButton.onClick = [this] {
        if (onApply)
            onApply (barsSlider.getValue(), (int) beatsSlider.getValue());
    };

    addAndMakeVisible (barsLabel);
    addAndMakeVisible (barsSlider);
    addAndMakeVisible (beatsLabel);
    addAndMakeVisible (beatsSlider);
    addAndMakeVisible (applyButton);
    // Comes last: setting the size runs resized, which places the children.
    setSize (kWidth, kHeight);
}

void BarsPopupContent::resized()
{
    // From 280 x 148 the inset leaves 256 x 124. The button takes 44 of the height, the two rows
    // and their gap 70, and 10 stay free.
    auto area = getLocalBounds().reduced (12);
    applyButton.setBounds (area.removeFromBottom (44));

    auto barsRow = area.removeFromTop (kRowHeight);
    barsLabel.setBounds (barsRow.removeFromLeft (kLabelWidth));
    barsSlider.setBounds (barsRow);
    area.removeFromTop (6);

    auto beatsRow = area.removeFromTop (kRowHeight);
    beatsLabel.setBounds (beatsRow.removeFromLeft (kLabelWidth));
    beatsSlider.setBounds (beatsRow);
}
