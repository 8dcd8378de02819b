#include "panels/PopupSliderText.h"

namespace bramble
{
std::optional<double> leadingNumber (const juce::String& text)
{
    auto t = text.trim();

    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();

    const auto number = t.initialSectionContainingOnly ("0123456789.,-");

    if (! number.containsAnyOf ("0123456789"))
        return std::nullopt;

    return number.getDoubleValue();
}

void keepValueWhenTextHasNoNumber (juce::Slider& slider)
{
    slider.valueFromTextFunction = [&slider] (const juce::String& text) {
        return leadingNumber (text).value_or (slider.getValue());
    };
}
} // namespace bramble
