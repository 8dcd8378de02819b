/*
 * Draws a row of icons and tracks which one the mouse is over and which one is selected. Moves and
 * releases turn their position into a cell index with cellAt, where -1 stands for none; leaving
 * the component clears the hover directly. Painting uses the same whole-number cell width as the
 * hit test, so icons and click areas line up.
 */
#include "panels/PanelSidePicker.h"

#include "ui/PadPanelStyle.h"

namespace
{
constexpr juce::uint32 kPlainColour = 0xffd7d8e2;
constexpr float kFrameWidth = 26.0f;
constexpr float kFrameHeight = 20.0f;
constexpr float kFrameInset = 2.5f;
// The frame less its inset on both sides, 26 - 2 * 2.5 = 21 by 20 - 2 * 2.5 = 15, so a change to
// either needs new values here.
constexpr float kInnerWidth = 21.0f;
constexpr float kInnerHeight = 15.0f;
constexpr float kSideWidth = 8.82f;
constexpr float kEdgeHeight = 6.3f;
} // namespace

PanelSidePicker::PanelSidePicker (int selectedCell, std::function<void (int)> picked)
    : onPick (std::move (picked)),
      selected (juce::jlimit (0, kCells - 1, selectedCell))
{
}

int PanelSidePicker::cellAt (juce::Point<float> point) const noexcept
{
    const auto cellWidth = getWidth() / kCells;

    if (point.y < 0.0f || point.y >= (float) getHeight())
        return -1;

    // Each range leaves out its right edge, so a border point belongs to one cell: at width 203
    // cells are 40 wide, x = 40 gives cell 1 and x = 201 gives -1.
    for (int i = 0; i < kCells; ++i)
        if ((float) (i * cellWidth) <= point.x && point.x < (float) ((i + 1) * cellWidth))
            return i;

    return -1;
}

void PanelSidePicker::setHovered (int cell)
{
    if (cell != hovered)
    {
        hovered = cell;
        repaint();
    }
}

void PanelSidePicker::mouseMove (const juce::MouseEvent& e)
{
    setHovered (cellAt (e.position));
}

void PanelSidePicker::mouseExit (const juce::MouseEvent&)
{
    setHovered (-1);
}

void PanelSidePicker::mouseUp (const juce::MouseEvent& e)
{
    // The release point decides: a press dragged to another cell picks that one.
    const auto cell = cellAt (e.position);

    if (cell < 0)
        return;

    // Set before the callback, so getSelected already gives the new cell there. Picking the
    // selected cell again reports it again.
    selected = cell;
    repaint();

    if (onPick)
        onPick (cell);
}

void PanelSidePicker::paint (juce::Graphics& g)
{
    const auto cellWidth = (float) (getWidth() / kCells);
    const auto boxHeight = juce::jmax (0.0f, (float) getHeight() - 6.0f);

    for (int j = 0; j < kCells; ++j)
    {
        const juce::Rectangle<float> box ((float) j * cellWidth + 3.0f, 3.0f, juce::jmax (0.0f, cellWidth - 6.0f),
                                          boxHeight);
        const auto isSelected = j == selected;
        const auto isHovered = j == hovered;
        const auto colour = isSelected ? PadPanelStyle::warm : juce::Colour (kPlainColour).withAlpha (0.75f);

        if (isSelected || isHovered)
        {
            g.setColour (colour.withAlpha (isHovered ? 0.16f : 0.1f));
            g.fillRoundedRectangle (box, 8.0f);
        }

        const juce::Rectangle<float> frame (box.getX() + (box.getWidth() - kFrameWidth) / 2.0f,
                                            3.0f + (box.getHeight() - kFrameHeight) / 2.0f, kFrameWidth, kFrameHeight);
        juce::Path outline;
        outline.addRoundedRectangle (frame, 4.0f);
        const juce::PathStrokeType stroke (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        // The hidden choice has no panel to draw; without the continue it would reach the switch,
        // whose default draws the right-hand panel.
        if (j == 0)
        {
            const float dashes[] = { 2.5f, 3.0f };
            juce::Path dashed;
            stroke.createDashedStroke (dashed, outline, dashes, 2);
            g.setColour (colour.withMultipliedAlpha (0.8f));
            g.fillPath (dashed);
            continue;
        }

        g.setColour (colour);
        g.strokePath (outline, stroke);

        const juce::Rectangle<float> inner (frame.getX() + kFrameInset, frame.getY() + kFrameInset, kInnerWidth,
                                            kInnerHeight);
        juce::Rectangle<float> panel;

        switch (j)
        {
            case 1: panel = inner.withWidth (kSideWidth); break;
            case 2: panel = inner.withHeight (kEdgeHeight); break;
            // Trimming 15 - 6.3 = 8.7 off the top leaves a 6.3 high strip at the bottom.
            case 3: panel = inner.withTrimmedTop (kInnerHeight - kEdgeHeight); break;
            default: panel = inner.withTrimmedLeft (kInnerWidth - kSideWidth); break;
        }

        g.fillRoundedRectangle (panel, 2.0f);
    }
}
