/*
 * Draws a row of equal cells in a popup menu and turns a mouse release over one of them into a
 * Side. Painting and hit testing share getCellBounds, so the cell that looks hovered is the one
 * that is picked. Cell indices are cast to and from Side, which ties the enum's values to the
 * order on screen. Mouse moves update hoveredCell, and a release dismisses the menus before it
 * calls the callback.
 */
#include "ui/PanelPositionMenuItem.h"

#include "ui/PadPanelStyle.h"

namespace
{
constexpr int kSideMargin = 8;
constexpr int kTopMargin = 2;
constexpr int kCellInset = 4;
constexpr float kCellCorner = 8.0f;
constexpr float kCurrentFillAlpha = 0.10f;
constexpr float kHoverFillAlpha = 0.16f;
constexpr juce::uint32 kOtherColour = 0xffd7d8e2;
constexpr float kOtherAlpha = 0.75f;

constexpr float kScreenWidth = 26.0f;
constexpr float kScreenHeight = 20.0f;
constexpr float kScreenCorner = 4.0f;
constexpr float kScreenLine = 1.5f;
constexpr float kHiddenFillAlpha = 0.8f;
constexpr float kDash = 2.5f;
constexpr float kDashGap = 3.0f;

constexpr float kPanelInset = 2.5f;
constexpr float kPanelCorner = 2.0f;
// The inner size is the screen less kPanelInset on both sides, 26 - 5 and 20 - 5, so these values
// have to change together.
constexpr float kInnerWidth = 21.0f;
constexpr float kInnerHeight = 15.0f;
// Both strips take 42% of the inner size: 8.82 of 21 across and 6.3 of 15 down.
constexpr float kSidePanelWidth = 8.82f;
constexpr float kEdgePanelHeight = 6.3f;

/** The panel's strip inside a miniature screen whose top left corner is origin. */
juce::Rectangle<float> panelStrip (PanelPositionMenuItem::Side side, juce::Point<float> origin)
{
    using Side = PanelPositionMenuItem::Side;
    const auto inner = origin + juce::Point<float> (kPanelInset, kPanelInset);

    switch (side)
    {
        case Side::left: return { inner.x, inner.y, kSidePanelWidth, kInnerHeight };
        // Right and bottom strips are placed back from the far edge, here 12.18 from the inner
        // left.
        case Side::right: return { inner.x + kInnerWidth - kSidePanelWidth, inner.y, kSidePanelWidth, kInnerHeight };
        case Side::top: return { inner.x, inner.y, kInnerWidth, kEdgePanelHeight };
        case Side::bottom: return { inner.x, inner.y + kInnerHeight - kEdgePanelHeight, kInnerWidth, kEdgePanelHeight };
        case Side::hidden: break;
    }

    return {};
}
} // namespace

//==============================================================================
PanelPositionMenuItem::PanelPositionMenuItem (Side current, std::function<void (Side)> pick)
    : juce::PopupMenu::CustomComponent (false),
      currentSide (current),
      onPick (std::move (pick))
{
}

juce::Rectangle<int> PanelPositionMenuItem::getCellBounds (int index, int width, int height)
{
    // Whole-number division: at width 230 the cells are 42 wide, and the 4 px left over at the
    // right belong to no cell.
    const auto cellWidth = juce::jmax (width - 2 * kSideMargin, 0) / kCellCount;
    return { kSideMargin + index * cellWidth, kTopMargin, cellWidth, juce::jmax (height - 2 * kTopMargin, 0) };
}

int PanelPositionMenuItem::getCellAt (juce::Point<int> point) const
{
    // A rectangle excludes its right edge, so a point on the border of two cells belongs to the
    // right-hand one.
    for (int i = 0; i < kCellCount; ++i)
        if (getCellBounds (i, getWidth(), getHeight()).contains (point))
            return i;

    return -1;
}

void PanelPositionMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = kIdealWidth;
    idealHeight = kIdealHeight;
}

void PanelPositionMenuItem::paint (juce::Graphics& g)
{
    for (int i = 0; i < kCellCount; ++i)
    {
        const auto cell = getCellBounds (i, getWidth(), getHeight());
        const auto box = cell.withSizeKeepingCentre (juce::jmax (cell.getWidth() - 2 * kCellInset, 0),
                                                     juce::jmax (cell.getHeight() - 2 * kCellInset, 0))
                             .toFloat();
        const auto isCurrent = i == (int) currentSide;
        const auto isHovered = i == hoveredCell;
        const auto colour = isCurrent ? PadPanelStyle::warm : juce::Colour (kOtherColour).withAlpha (kOtherAlpha);

        if (isCurrent || isHovered)
        {
            // withAlpha replaces the alpha already in the colour, so the fill is equally faint for
            // both colours. Hover wins when the current cell is also hovered.
            g.setColour (colour.withAlpha (isHovered ? kHoverFillAlpha : kCurrentFillAlpha));
            g.fillRoundedRectangle (box, kCellCorner);
        }

        const auto screen = juce::Rectangle<float> (kScreenWidth, kScreenHeight).withCentre (box.getCentre());
        const juce::PathStrokeType line (kScreenLine, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        juce::Path outline;
        outline.addRoundedRectangle (screen, kScreenCorner);

        if (i == (int) Side::hidden)
        {
            // Multiplying keeps the colour's own alpha: 0.6 for another cell, 0.8 for the current
            // one.
            g.setColour (colour.withMultipliedAlpha (kHiddenFillAlpha));
            const float dashes[] = { kDash, kDashGap };
            juce::Path dashed;
            line.createDashedStroke (dashed, outline, dashes, 2);
            g.fillPath (dashed);
            // With no panel on show, this cell gets neither the solid outline nor a strip.
            continue;
        }

        g.setColour (colour);
        g.strokePath (outline, line);
        g.fillRoundedRectangle (panelStrip ((Side) i, screen.getTopLeft()), kPanelCorner);
    }
}

void PanelPositionMenuItem::mouseMove (const juce::MouseEvent& e)
{
    setHoveredCell (getCellAt (e.getPosition()));
}

void PanelPositionMenuItem::mouseExit (const juce::MouseEvent&)
{
    setHoveredCell (-1);
}

// The item is built with automatic triggering off, so a click does not close the menu by itself
// and this handler has to.
void PanelPositionMenuItem::mouseUp (const juce::MouseEvent& e)
{
    const auto cell = getCellAt (e.getPosition());

    // A release in the margins or outside the item leaves the menus open and reports nothing.
    if (cell < 0)
        return;

    // Dismissing the menus deletes this item: only the copies on the stack are used after it.
    auto pick = onPick;
    juce::PopupMenu::dismissAllActiveMenus();

    if (pick != nullptr)
        pick ((Side) cell);
}

void PanelPositionMenuItem::setHoveredCell (int cell)
{
    // Mouse moves arrive constantly, so repainting waits until the pointer enters another cell or
    // leaves them.
    if (cell == hoveredCell)
        return;

    hoveredCell = cell;
    repaint();
}
