/*
 * Draws a dashed tile with a plus and a label, and runs onClick for a plain click on it. The mouse
 * methods keep two flags: hovered picks the set of colours and asks for a repaint, pressed ties a
 * release to a press that began here. paint() and getLabelText() both measure from innerBounds(),
 * so the parts keep their places relative to each other at any size.
 */
#include "ui/AddTrackPanel.h"

namespace
{
// The inner bounds of a rounded panel: its margins for the shadow.
constexpr int kMarginSide = 6;
constexpr int kMarginBottom = 28;
constexpr float kCornerRadius = 18.0f;
constexpr float kOutlineWidth = 1.5f;
// Six units drawn, then five left open.
constexpr float kDashes[] = { 6.0f, 5.0f };
// Half the length of the plus, as a share of the shorter inner side.
constexpr float kPlusFraction = 0.11f;
constexpr float kPlusCentreFraction = 0.42f;
constexpr float kBarThickness = 3.0f;
constexpr float kLabelGap = 8.0f;
constexpr float kLabelHeight = 20.0f;

struct TileColours
{
    juce::Colour fill, outline, glyph;
};

const TileColours kIdle { juce::Colour (0x09ffffff), juce::Colour (0xff3a4252), juce::Colour (0xffabb2bd) };
const TileColours kHovered { juce::Colour (0x16ffffff), juce::Colour (0xff5b6678), juce::Colour (0xffc9d0db) };
} // namespace

//==============================================================================
AddTrackPanel::AddTrackPanel()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void AddTrackPanel::paint (juce::Graphics& g)
{
    const auto inner = innerBounds();

    // The margins use up 12 pixels of width and 34 of height, so a tile no larger than that in
    // either direction draws nothing.
    if (inner.getWidth() <= 0 || inner.getHeight() <= 0)
        return;

    const auto& colours = hovered ? kHovered : kIdle;
    const auto area = inner.toFloat();

    juce::Path shape;
    shape.addRoundedRectangle (area, kCornerRadius);
    g.setColour (colours.fill);
    g.fillPath (shape);

    juce::Path dashed;
    // The dashed stroke comes back as a closed outline of the dashes, which is why it is filled
    // below and not stroked.
    juce::PathStrokeType (kOutlineWidth).createDashedStroke (dashed, shape, kDashes, (int) std::size (kDashes));
    g.setColour (colours.outline);
    g.fillPath (dashed);

    // A tile of 240 by 220 has an inner area of 228 by 186, so s is about 20.5 and the plus about
    // 41 across.
    const auto s = juce::jmin (area.getWidth(), area.getHeight()) * kPlusFraction;
    const auto centreX = area.getX() + area.getWidth() * 0.5f;
    const auto centreY = area.getY() + area.getHeight() * kPlusCentreFraction;
    const auto halfBar = kBarThickness * 0.5f;
    g.setColour (colours.glyph);
    // A corner radius of half the thickness gives the bars round ends.
    g.fillRoundedRectangle (centreX - s, centreY - halfBar, 2.0f * s, kBarThickness, halfBar);
    g.fillRoundedRectangle (centreX - halfBar, centreY - s, kBarThickness, 2.0f * s, halfBar);

    const auto line = getLabelText();
    g.setFont (line.font);
    g.drawText (line.text, line.area, line.justification, true);
}

// Repeats the measures of the plus from paint(), so a change to them has to be made in both. The
// label starts 8 units below the plus.
DrawnText AddTrackPanel::getLabelText() const
{
    const auto area = innerBounds().toFloat();
    const auto s = juce::jmin (area.getWidth(), area.getHeight()) * kPlusFraction;
    const auto centreY = area.getY() + area.getHeight() * kPlusCentreFraction;
    return { "Add Track", juce::Font (14.0f, juce::Font::bold), { area.getX(), centreY + s + kLabelGap, area.getWidth(), kLabelHeight }, juce::Justification::centredTop, (hovered ? kHovered : kIdle).glyph };
}

juce::Rectangle<int> AddTrackPanel::innerBounds() const
{
    return getLocalBounds().withTrimmedLeft (kMarginSide).withTrimmedTop (kMarginSide).withTrimmedRight (kMarginSide).withTrimmedBottom (kMarginBottom);
}

void AddTrackPanel::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void AddTrackPanel::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void AddTrackPanel::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
}

void AddTrackPanel::mouseUp (const juce::MouseEvent& e)
{
    // The flag is cleared before any return, so a press counts for one release at most.
    const auto pressStartedHere = pressed;
    pressed = false;

    if (onClick == nullptr || ! pressStartedHere || e.mouseWasDraggedSinceMouseDown())
        return;

    const auto position = e.getEventRelativeTo (this).position;

    // The right and bottom edges are outside: at a width of 240, x may go up to just below 240.
    if (position.x < 0.0f || position.y < 0.0f || position.x >= (float) getWidth() || position.y >= (float) getHeight())
        return;

    // Comes last, so no member is touched after the owner's callback has run.
    onClick();
}
