#include "ui/SplitterBar.h"

namespace
{
constexpr float kGripCorner = 1.5f;
constexpr juce::uint32 kGripColour = 0xff32405c;
constexpr juce::uint32 kGripLitColour = 0xff6f7bd0;
constexpr float kLitBlend = 0.6f;
constexpr float kRestAlpha = 0.55f;
constexpr float kLitAlpha = 0.95f;
} // namespace

//==============================================================================
SplitterBar::SplitterBar()
{
    setRepaintsOnMouseActivity (true);
}

juce::Rectangle<float> SplitterBar::getGripBounds (juce::Rectangle<int> bounds, bool isVertical)
{
    const auto size = isVertical ? juce::Point<float> (kGripThickness, kGripLength)
                                 : juce::Point<float> (kGripLength, kGripThickness);
    return juce::Rectangle<float> (size.x, size.y).withCentre (bounds.toFloat().getCentre());
}

juce::Colour SplitterBar::getGripColour (bool active)
{
    const juce::Colour rest (kGripColour);

    if (! active)
        return rest.withAlpha (kRestAlpha);

    return rest.interpolatedWith (juce::Colour (kGripLitColour), kLitBlend).withAlpha (kLitAlpha);
}

void SplitterBar::paint (juce::Graphics& g)
{
    paintGrip (g, isMouseOverOrDragging());
}

void SplitterBar::paintGrip (juce::Graphics& g, bool active) const
{
    g.setColour (getGripColour (active));
    g.fillRoundedRectangle (getGripBounds (getLocalBounds(), vertical), kGripCorner);
}

void SplitterBar::mouseDrag (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();

    if (parent == nullptr || onDrag == nullptr)
        return;

    onDrag (e.getEventRelativeTo (parent).getPosition());
}
