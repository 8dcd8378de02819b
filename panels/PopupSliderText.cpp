/*
 * Replaces the slider's text parser with one that can fall back on the slider's current value.
 */
#include "panels/PopupSliderText.h"

namespace bramble
{
void keepValueWhenTextHasNoNumber (juce::Slider& slider)
{
    slider.valueFromTextFunction = [&slider] (const juce::String& text) {
        auto t = text.trim();

        while (t.startsWithChar ('+'))
            t = t.substring (1).trimStart();

        const auto number = t.initialSectionContainingOnly ("0123456789.,-");

        // A lone "-" or "." passes the filter yet holds no digit.
        if (! number.containsAnyOf ("0123456789"))
            return slider.getValue();

        return number.getDoubleValue();
    };
}
} // namespace bramble
