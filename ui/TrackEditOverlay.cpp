/*
 * Lays a card over each track tile and turns mouse gestures on those cards into requests to move a
 * track, delete one or leave the mode. The tile count and bounds are asked from the owner's
 * callbacks at each use, so no layout is kept here. A press on a target picks one mode (Done,
 * badge or drag), mouseDrag and the timer carry a drag on, and mouseUp decides the outcome; the
 * owner is told only on release. Painting reads the same press fields and geometry helpers as the
 * hit tests, so a change to either shows in both.
 */
#include "ui/TrackEditOverlay.h"

namespace
{
constexpr int kCardInset = 6;
constexpr int kUncoveredStrip = 28;
constexpr int kBadgeSize = 40;
constexpr int kBadgeInset = 8;
// Equal to kBadgeInset, so the tap area ends exactly at the card's top and right edges.
constexpr int kBadgeTapMargin = 8;

constexpr float kCorner = 18.0f;
constexpr juce::uint32 kAccent = 0xff4a8cff;
constexpr juce::uint32 kBadgeRed = 0xffe5484d;
constexpr float kCardAlpha = 0.42f;
constexpr float kDraggedCardAlpha = 0.62f;
constexpr float kTargetWashAlpha = 0.22f;
constexpr float kOutlineAlpha = 0.18f;
constexpr float kOutline = 1.5f;
constexpr float kTargetOutline = 3.0f;
constexpr float kAccentOutline = 2.0f;
constexpr float kWhiteAlpha = 0.85f;
constexpr float kHeldBadgeBrightness = 0.75f;
constexpr float kDoneAlpha = 0.28f;
constexpr float kDonePressedAlpha = 0.45f;
constexpr float kFloatingAlpha = 0.30f;

constexpr float kGripDot = 5.0f;
constexpr float kGripSpacing = 11.0f;
constexpr float kGripAboveCentre = 14.0f;
// The lowest grip dot ends 0.5 px above the card's centre (-14 + 11 + 2.5), so a label starting 8
// px below it stays clear of the dots.
constexpr float kLabelBelowCentre = 8.0f;
constexpr float kLabelHeight = 20.0f;
constexpr float kLabelFont = 14.0f;
constexpr float kDoneFont = 16.0f;
constexpr float kFloatingFont = 18.0f;
constexpr float kCrossReach = 8.0f;
constexpr float kCrossStroke = 3.0f;

/** r inset by d on every side, width and height not below 0. */
juce::Rectangle<float> inset (juce::Rectangle<float> r, float d)
{
    return { r.getX() + d, r.getY() + d, juce::jmax (r.getWidth() - 2.0f * d, 0.0f),
             juce::jmax (r.getHeight() - 2.0f * d, 0.0f) };
}

// The stroke is centred on a path 1 px inside the card: outlines up to 2 px thick stay within the
// card, while the 3 px target outline reaches half a pixel past it.
void drawOutline (juce::Graphics& g, juce::Rectangle<int> card, juce::Colour outline, float thickness)
{
    g.setColour (outline);
    g.drawRoundedRectangle (inset (card.toFloat(), 1.0f), kCorner, thickness);
}
} // namespace

//==============================================================================
TrackEditOverlay::TrackEditOverlay()
{
    setInterceptsMouseClicks (true, false);
    setVisible (false);
}

// A 200 x 300 tile at (0, 0) gives a card at (6, 6) of 188 x 266, which leaves the tile's bottom
// 28 px uncovered. A tile too small for the margins gives a zero width or height, not a negative
// one.
juce::Rectangle<int> TrackEditOverlay::getCardBounds (juce::Rectangle<int> tile)
{
    return { tile.getX() + kCardInset, tile.getY() + kCardInset, juce::jmax (tile.getWidth() - 2 * kCardInset, 0),
             juce::jmax (tile.getHeight() - kCardInset - kUncoveredStrip, 0) };
}

juce::Rectangle<int> TrackEditOverlay::getBadgeBounds (juce::Rectangle<int> card)
{
    return { card.getRight() - kBadgeInset - kBadgeSize, card.getY() + kBadgeInset, kBadgeSize, kBadgeSize };
}

juce::Rectangle<int> TrackEditOverlay::getBadgeTapArea (juce::Rectangle<int> card)
{
    return getBadgeBounds (card).expanded (kBadgeTapMargin);
}

// Returns 0 when either callback is missing, so code that loops up to this count may call
// getTrackBounds without testing it.
int TrackEditOverlay::getNumTiles() const
{
    if (getTrackCount == nullptr || getTrackBounds == nullptr)
        return 0;

    return juce::jmax (getTrackCount(), 0);
}

// The checked way to a tile's bounds, for an index remembered from an earlier event: the track
// count may have dropped since, and the result is then empty.
juce::Rectangle<int> TrackEditOverlay::getTileBounds (int index) const
{
    if (index < 0 || index >= getNumTiles())
        return {};

    return getTrackBounds (index);
}

// Returns -1 between tiles; where tiles overlap, the lowest index wins. The bounds must be in this
// component's coordinates, since they are compared with its mouse positions.
int TrackEditOverlay::getTileAt (juce::Point<int> point) const
{
    const auto count = getNumTiles();

    for (int i = 0; i < count; ++i)
        if (getTrackBounds (i).contains (point))
            return i;

    return -1;
}

// An empty slot means there is no Done button: it contains no point and is not painted.
juce::Rectangle<int> TrackEditOverlay::getDoneSlot() const
{
    return getDoneBounds != nullptr ? getDoneBounds() : juce::Rectangle<int>();
}

bool TrackEditOverlay::isDeletable (int index) const
{
    return isTrackDeletable != nullptr && isTrackDeletable (index);
}

// Also stops the scroll timer. The drag positions may keep old values because they are read only
// while dragIndex is set, and mouseDown sets them along with it.
void TrackEditOverlay::resetPress()
{
    stopTimer();
    deleteIndex = -1;
    dragIndex = -1;
    hoverIndex = -1;
    donePressed = false;
    dragging = false;
}

//==============================================================================
void TrackEditOverlay::mouseDown (const juce::MouseEvent& e)
{
    resetPress();
    const auto point = e.getPosition();

    // Tested before the tiles, so Done wins wherever its slot overlaps one.
    if (getDoneSlot().contains (point))
    {
        donePressed = true;
        repaint();
        return;
    }

    const auto tile = getTileAt (point);

    if (tile < 0)
        return;

    const auto bounds = getTrackBounds (tile);

    if (isDeletable (tile) && getBadgeTapArea (getCardBounds (bounds)).contains (point))
    {
        // Leaves dragIndex at -1, so a press that starts on a badge can't turn into a drag.
        deleteIndex = tile;
        repaint();
        return;
    }

    // Only a candidate so far: dragging stays false until the pointer passes the threshold, and a
    // plain click on a card therefore moves nothing.
    dragIndex = tile;
    hoverIndex = tile;
    dragPos = point;
    dragScreenPos = e.getScreenPosition();
    grabOffset = point - bounds.getTopLeft();
    // Runs from the press on because a pointer held still at the viewport's edge sends no
    // mouseDrag, yet the scrolling must go on.
    startTimerHz (kTimerHz);
}

void TrackEditOverlay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;

    // The framework's getDistanceFromDragStart rounds: 6.4 px must count as beyond 6.
    if (e.mouseDownPosition.getDistanceFrom (e.position) > (float) kDragThreshold)
        dragging = true;

    // From here dragging stays set until the press ends, even if the pointer returns to where it
    // started.
    dragPos = e.getPosition();
    dragScreenPos = e.getScreenPosition();

    // Over a gap the last tile stays the target, so a release there still drops on it.
    if (const auto tile = getTileAt (dragPos); tile >= 0)
        hoverIndex = tile;

    repaint();
}

void TrackEditOverlay::timerCallback()
{
    if (dragIndex < 0 || ! dragging || viewport == nullptr)
        return;

    // Converted from the screen position, which stays true when scrolling shifts components under
    // a still pointer.
    const auto inViewport = viewport->getLocalPoint (nullptr, dragScreenPos);
    const auto before = viewport->getViewPosition();
    int step = 0;

    // Inclusive, and also met by a pointer beyond the viewport's edge, so dragging outside it
    // keeps scrolling.
    if (inViewport.y <= kScrollZone)
        step = -kScrollStep;
    else if (inViewport.y >= viewport->getViewHeight() - kScrollZone)
        step = kScrollStep;

    if (step == 0)
        return;

    viewport->setViewPosition (before.x, before.y + step);

    // The viewport limits the position to its content, so an unchanged one means the end is
    // reached and there is nothing to update.
    if (viewport->getViewPosition() == before)
        return;

    // After a scroll the same screen point can lie over another tile, so the local position and
    // the target are worked out again without a mouse event.
    dragPos = getLocalPoint (nullptr, dragScreenPos);

    if (const auto tile = getTileAt (dragPos); tile >= 0)
        hoverIndex = tile;

    repaint();
}

void TrackEditOverlay::mouseUp (const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    // The press is copied before resetPress clears it, so that the owner's callbacks run with no
    // press left over.
    const auto source = dragIndex;
    const auto target = dragging ? hoverIndex : -1;
    const auto wasDonePressed = donePressed;
    const auto pressedBadge = deleteIndex;

    resetPress();
    repaint();

    if (wasDonePressed)
    {
        // Sliding off Done before the release cancels it; the badge below works the same way.
        if (getDoneSlot().contains (point) && onDone != nullptr)
            onDone();
    }
    else if (pressedBadge >= 0)
    {
        // Deletability is not asked again: the owner's delete checks the track itself.
        const auto tile = getTileBounds (pressedBadge);

        if (! tile.isEmpty() && getBadgeTapArea (getCardBounds (tile)).contains (point) && onDeleteTrack != nullptr)
            onDeleteTrack (pressedBadge);
    }
    else if (source >= 0 && target >= 0 && source != target && onMoveTrack != nullptr)
    {
        // Both are indices in the order before the move: tile 0 dropped on tile 2 reports (0, 2).
        onMoveTrack (source, target);
    }
}

//==============================================================================
void TrackEditOverlay::paint (juce::Graphics& g)
{
    const auto count = getNumTiles();
    // A drag hides the badges of all cards, not just of the dragged one.
    const auto showBadges = ! (dragIndex >= 0 && dragging);

    for (int i = 0; i < count; ++i)
    {
        const auto tile = getTrackBounds (i);

        if (tile.isEmpty())
            continue;

        const auto card = getCardBounds (tile);
        paintCard (g, i, card);

        if (! showBadges || ! isDeletable (i))
            continue;

        const auto badge = getBadgeBounds (card).toFloat();
        const juce::Colour red (kBadgeRed);
        g.setColour (i == deleteIndex ? red.withMultipliedBrightness (kHeldBadgeBrightness) : red);
        g.fillEllipse (badge);

        const auto c = badge.getCentre();
        juce::Path cross;
        cross.startNewSubPath (c.x - kCrossReach, c.y - kCrossReach);
        cross.lineTo (c.x + kCrossReach, c.y + kCrossReach);
        cross.startNewSubPath (c.x + kCrossReach, c.y - kCrossReach);
        cross.lineTo (c.x - kCrossReach, c.y + kCrossReach);
        g.setColour (juce::Colours::white);
        g.strokePath (cross, juce::PathStrokeType (kCrossStroke, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    }

    const juce::Colour accent (kAccent);

    if (const auto slot = getDoneSlot(); ! slot.isEmpty())
    {
        // Only the card part of the slot is drawn, but the press and release tests take the whole
        // slot.
        const auto card = getCardBounds (slot);
        g.setColour (accent.withAlpha (donePressed ? kDonePressedAlpha : kDoneAlpha));
        g.fillRoundedRectangle (card.toFloat(), kCorner);
        drawOutline (g, card, accent, kAccentOutline);
        const auto line = doneText (card);
        g.setColour (line.colour);
        g.setFont (line.font);
        g.drawText (line.text, line.area, line.justification, false);
    }

    // Painted last so that the floating card lies over the other cards and Done.
    if (dragIndex >= 0 && dragging)
    {
        const auto tile = getTileBounds (dragIndex);
        // The grab offset keeps the card under the same spot of the pointer. For a tile at (10,
        // 20) pressed at (50, 40) the offset is (40, 20); at (150, 90) the tile's corner is (110,
        // 70) and the card's (116, 76).
        const auto card = getCardBounds (tile).withPosition (dragPos - grabOffset
                                                             + juce::Point<int> (kCardInset, kCardInset));
        g.setColour (accent.withAlpha (kFloatingAlpha));
        g.fillRoundedRectangle (card.toFloat(), kCorner);
        drawOutline (g, card, accent, kAccentOutline);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (kFloatingFont, juce::Font::bold));
        g.drawText ("Track " + juce::String (dragIndex + 1), card, juce::Justification::centred, false);
    }
}

// The dragged track's own card stays in its place, darkened, and is never marked as the target.
void TrackEditOverlay::paintCard (juce::Graphics& g, int index, juce::Rectangle<int> card) const
{
    const auto isDragged = index == dragIndex;
    const auto isTarget = dragging && index == hoverIndex && ! isDragged;
    const auto area = card.toFloat();

    g.setColour (juce::Colours::black.withAlpha (isDragged && dragging ? kDraggedCardAlpha : kCardAlpha));
    g.fillRoundedRectangle (area, kCorner);

    if (isTarget)
    {
        g.setColour (juce::Colour (kAccent).withAlpha (kTargetWashAlpha));
        g.fillRoundedRectangle (area, kCorner);
        drawOutline (g, card, juce::Colour (kAccent), kTargetOutline);
    }
    else
    {
        drawOutline (g, card, juce::Colours::white.withAlpha (kOutlineAlpha), kOutline);
    }

    const auto white = juce::Colours::white.withAlpha (kWhiteAlpha);
    const auto grip = area.getCentre() - juce::Point<float> (0.0f, kGripAboveCentre);
    g.setColour (white);

    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 3; ++row)
        {
            // Two columns 5.5 px either side of the grip's centre and three rows at -11, 0 and +11
            // px.
            const juce::Point<float> centre (grip.x + ((float) column - 0.5f) * kGripSpacing,
                                             grip.y + (float) (row - 1) * kGripSpacing);
            g.fillEllipse (juce::Rectangle<float> (kGripDot, kGripDot).withCentre (centre));
        }

    const auto line = cardText (index, card);
    g.setFont (line.font);
    g.drawText (line.text, line.area, line.justification, false);
}

// Shared by paintCard and getDrawnTexts, so the reported label is the painted one. The target test
// repeats paintCard's and must change with it.
DrawnText TrackEditOverlay::cardText (int index, juce::Rectangle<int> card) const
{
    const auto isTarget = dragging && index == hoverIndex && index != dragIndex;
    const auto area = card.toFloat();
    return { isTarget ? "Move here" : "Drag to move", juce::Font (kLabelFont, juce::Font::bold),
             area.withY (area.getCentreY() + kLabelBelowCentre).withHeight (kLabelHeight), juce::Justification::centredTop,
             juce::Colours::white.withAlpha (kWhiteAlpha) };
}

DrawnText TrackEditOverlay::doneText (juce::Rectangle<int> card)
{
    return { "Done", juce::Font (kDoneFont, juce::Font::bold), card.toFloat(), juce::Justification::centred, juce::Colours::white };
}

// Cards come in track order and Done last; the floating card's "Track n" is not included.
std::vector<DrawnText> TrackEditOverlay::getDrawnTexts() const
{
    std::vector<DrawnText> lines;

    for (int i = 0; i < getNumTiles(); ++i)
        if (const auto card = getCardBounds (getTileBounds (i)); ! card.isEmpty())
            lines.push_back (cardText (i, card));

    if (const auto slot = getDoneSlot(); ! slot.isEmpty())
        lines.push_back (doneText (getCardBounds (slot)));

    return lines;
}
