/*
 * Paints the look-and-feel's button background, then shares the width between a centred label and
 * a stroked chevron.
 */
#include "ui/ModeMenuButton.h"

namespace
{
constexpr int kSidePadding = 5;
constexpr int kChevronSlot = 9;
constexpr int kTextGap = 3;
constexpr float kChevronWidth = 8.0f;
constexpr float kChevronHeight = 4.5f;
constexpr float kChevronStroke = 1.6f;
constexpr float kMinimumHorizontalScale = 0.7f;
} // namespace

void ModeMenuButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (buttonColourId), highlighted, down);

    auto content = getLocalBounds().withTrimmedLeft (kSidePadding).withTrimmedRight (kSidePadding);
    // The chevron's slot is taken first and the label gets the rest: a 100-pixel button leaves 90
    // inside the padding, then 9 for the slot, 3 for the gap and 78 for text. The jmin calls stop
    // a narrow button from giving more than it has.
    const auto slot = content.removeFromRight (juce::jmin (kChevronSlot, content.getWidth()));
    content.removeFromRight (juce::jmin (kTextGap, content.getWidth()));

    const auto colour = findColour (textColourOffId);
    g.setColour (colour);
    g.setFont (lf.getTextButtonFont (*this, getHeight()));
    // One line, squeezed to no less than 70 percent width before it is shortened.
    g.drawFittedText (getButtonText(), content, juce::Justification::centred, 1, kMinimumHorizontalScale);

    const auto left = (float) slot.getX() + ((float) slot.getWidth() - kChevronWidth) * 0.5f;
    const auto top = (float) getHeight() * 0.5f - kChevronHeight * 0.5f;

    juce::Path chevron;
    chevron.startNewSubPath (left, top);
    chevron.lineTo (left + kChevronWidth * 0.5f, top + kChevronHeight);
    chevron.lineTo (left + kChevronWidth, top);
    g.strokePath (chevron, juce::PathStrokeType (kChevronStroke, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}
