/*
 * Paints a button as a rounded body with a downward chevron near its right edge, looking up both
 * colours at each paint rather than keeping copies.
 */
#include "ui/ProjectPanel.h"

namespace
{
constexpr float kCornerRadius = 6.0f;
constexpr float kChevronZone = 30.0f;
constexpr float kChevronWidth = 9.0f;
constexpr float kChevronHeight = 5.0f;
constexpr float kChevronStroke = 2.0f;
} // namespace

ProjectPanel::ProjectPanel()
    : juce::Button ("Loop menu")
{
}

void ProjectPanel::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    auto body = findColour (juce::ComboBox::backgroundColourId);

    // Pressed is tested first because a held button is normally highlighted as well; the press
    // darkens the body and the hover tint is skipped.
    if (down)
        body = body.darker (0.12f);
    else if (highlighted)
        body = body.brighter (0.06f);

    g.setColour (body);
    g.fillRoundedRectangle (bounds, kCornerRadius);

    // The chevron sits in the rightmost 30 px, or in the whole width of a narrower button.
    const auto zone = bounds.getWidth() < kChevronZone ? bounds : bounds.withLeft (bounds.getRight() - kChevronZone);
    // In a button 200 px wide the zone runs from 170 to 200, so the chevron spans 185 - 4.5 =
    // 180.5 to 189.5.
    const auto left = zone.getCentreX() - kChevronWidth * 0.5f;
    const auto top = zone.getCentreY() - kChevronHeight * 0.5f;

    juce::Path chevron;
    chevron.startNewSubPath (left, top);
    chevron.lineTo (left + kChevronWidth * 0.5f, top + kChevronHeight);
    chevron.lineTo (left + kChevronWidth, top);

    g.setColour (findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron, juce::PathStrokeType (kChevronStroke, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}
