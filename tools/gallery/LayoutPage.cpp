/*
 * Shows a split that a menu and a draggable bar control, beside a scrolling grid of tiles with an
 * edit overlay on top. A menu pick goes through setSide and a drag writes padFraction; both end in
 * layoutSplit, which works the split out from side and padFraction. The tiles vector decides order
 * and captions: the overlay reads it through callbacks, and its delete and move callbacks change
 * it and then call refillTiles, which rebuilds the panels and ends in layoutTiles. The tiles start
 * without a panel, so refillTiles has to run before a tile's bounds are asked for.
 */
#include "LayoutPage.h"

namespace
{
constexpr int kSplitterThickness = 10;
// The limits leave room for both panels at either end of a drag. At a length of 348 the pad panel
// gets 47 to 291 pixels, and the tracks panel gets what the bar's 10 leave, 291 down to 47.
constexpr double kMinFraction = 0.15;
constexpr double kMaxFraction = 0.85;
constexpr int kTileHeight = 180;
constexpr int kTileGap = 10;
constexpr int kColumns = 2;

const char* sideName (PanelPositionMenuItem::Side side)
{
    using Side = PanelPositionMenuItem::Side;

    switch (side)
    {
        case Side::hidden: return "hidden";
        case Side::left: return "left";
        case Side::top: return "top";
        case Side::bottom: return "bottom";
        case Side::right: return "right";
    }

    return "";
}
} // namespace

//==============================================================================
LayoutPage::LayoutPage()
{
    for (auto* c : std::initializer_list<juce::Component*> { &menuTitle, &menuButton, &sideLabel, &splitTitle,
                                                             &splitArea, &overlayTitle, &editButton, &overlayLog,
                                                             &viewport })
        addAndMakeVisible (c);

    menuButton.onClick = [this] { showPositionMenu(); };
    sideLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd7d8e2));
    overlayLog.setColour (juce::Label::textColourId, juce::Colour (0xffd7d8e2));

    splitArea.addAndMakeVisible (tracksPanel);
    splitArea.addChildComponent (padPanel);
    splitArea.addChildComponent (splitter);
    splitter.onDrag = [this] (juce::Point<int> p) {
        using Side = PanelPositionMenuItem::Side;
        const auto w = (double) splitArea.getWidth();
        const auto h = (double) splitArea.getHeight();

        if (w <= 0.0 || h <= 0.0)
            return;

        // The fraction is measured from the edge the pad panel sits on, so bottom and right count
        // backwards. With a height of 348 and p.y at 200, bottom gives 148 / 348, about 0.43, and
        // top gives 200 / 348, about 0.57.
        const auto f = side == Side::bottom  ? (h - p.y) / h
                       : side == Side::right ? (w - p.x) / w
                       : side == Side::top   ? p.y / h
                                             : p.x / w;
        padFraction = juce::jlimit (kMinFraction, kMaxFraction, f);
        layoutSplit();
    };

    const std::pair<const char*, bool> loops[] = { { "Loop A, playing", false }, { "Loop B, playing", false }, { "Loop C, empty", true }, { "Loop D, stopped", false }, { "Loop E, playing", false }, { "Loop F, empty", true } };

    for (const auto& [name, empty] : loops)
        tiles.push_back ({ name, empty, nullptr });

    viewport.setScrollBarsShown (true, false);
    viewport.setViewedComponent (&grid, false);
    grid.addAndMakeVisible (addTrackSlot);
    grid.addChildComponent (overlay);

    overlay.getTrackCount = [this] { return (int) tiles.size(); };
    overlay.getTrackBounds = [this] (int i) {
        return juce::isPositiveAndBelow (i, tiles.size()) ? tiles[(size_t) i].panel->getBounds() : juce::Rectangle<int>();
    };
    overlay.getDoneBounds = [this] { return addTrackSlot.getBounds(); };
    overlay.isTrackDeletable = [this] (int i) {
        // Only an empty track can go, and the last remaining tile stays. onDeleteTrack tests the
        // same conditions before it erases, so the two have to change together.
        return tiles.size() > 1 && juce::isPositiveAndBelow (i, tiles.size()) && tiles[(size_t) i].empty;
    };
    overlay.onDeleteTrack = [this] (int i) {
        if (tiles.size() <= 1 || ! juce::isPositiveAndBelow (i, tiles.size()) || ! tiles[(size_t) i].empty)
            return;

        overlayLog.setText ("Deleted track " + juce::String (i + 1), juce::dontSendNotification);
        tiles.erase (tiles.begin() + i);
        refillTiles();
    };
    overlay.onMoveTrack = [this] (int from, int to) {
        // Both indices have to be below tiles.size(). The target counts in the list after the tile
        // was taken out: moving 0 to 2 turns A, B, C, D into B, C, A, D.
        auto tile = std::move (tiles[(size_t) from]);
        tiles.erase (tiles.begin() + from);
        tiles.insert (tiles.begin() + to, std::move (tile));
        overlayLog.setText ("Moved track " + juce::String (from + 1) + " to " + juce::String (to + 1),
                            juce::dontSendNotification);
        refillTiles();
    };
    overlay.onDone = [this] { setEditMode (false); };
    overlay.viewport = &viewport;

    editButton.setClickingTogglesState (true);
    editButton.onClick = [this] { setEditMode (editButton.getToggleState()); };

    refillTiles();
    setSide (side);
}

LayoutPage::~LayoutPage()
{
    // grid is declared after viewport and so is destroyed first; the viewport lets go of it here
    // while both still exist.
    viewport.setViewedComponent (nullptr, false);
}

bool LayoutPage::open (const juce::String& what)
{
    if (what == "menu")
    {
        showPositionMenu();
        return true;
    }

    if (what == "edit")
    {
        setEditMode (true);
        return true;
    }

    return false;
}

juce::PopupMenu LayoutPage::buildPositionMenu()
{
    // The menu is shown asynchronously, so a pick could arrive after the page is gone. The
    // SafePointer is null by then and the pick is dropped.
    juce::Component::SafePointer<LayoutPage> page (this);
    juce::PopupMenu menu;
    menu.addSectionHeader ("Pad panel");
    menu.addCustomItem (1, std::make_unique<PanelPositionMenuItem> (side, [page] (PanelPositionMenuItem::Side picked) {
                            if (page != nullptr)
                                page->setSide (picked);
                        }),
                        nullptr, "Panel position");
    return menu;
}

void LayoutPage::showPositionMenu()
{
    buildPositionMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton));
}

void LayoutPage::setSide (PanelPositionMenuItem::Side newSide)
{
    side = newSide;
    sideLabel.setText (juce::String ("Pad panel: ") + sideName (side), juce::dontSendNotification);
    layoutSplit();
}

void LayoutPage::setEditMode (bool on)
{
    // Keeps the button in step when the mode changes from elsewhere, such as open or the overlay's
    // onDone. Without a notification the button's onClick does not call back into this method.
    editButton.setToggleState (on, juce::dontSendNotification);
    overlay.setVisible (on);

    if (on)
        overlay.toFront (false);

    overlayLog.setText (on ? "Drag a card onto another tile; tap a red badge to delete an empty track"
                           : "Edit mode off",
                        juce::dontSendNotification);
}

//==============================================================================
void LayoutPage::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.04f));

    for (auto* c : std::initializer_list<juce::Component*> { &splitArea, &viewport })
        g.fillRoundedRectangle (c->getBounds().expanded (6).toFloat(), 10.0f);
}

void LayoutPage::resized()
{
    auto area = getLocalBounds().reduced (16);
    auto left = area.removeFromLeft (360);
    area.removeFromLeft (24);

    menuTitle.setBounds (left.removeFromTop (26));
    menuButton.setBounds (left.removeFromTop (30).removeFromLeft (200));
    left.removeFromTop (4);
    sideLabel.setBounds (left.removeFromTop (24));
    left.removeFromTop (16);
    splitTitle.setBounds (left.removeFromTop (26));
    splitArea.setBounds (left.removeFromTop (juce::jmin (left.getHeight(), 360)).reduced (6));
    // splitArea is a plain Component that does not place its children, so its new size has to be
    // applied here.
    layoutSplit();

    overlayTitle.setBounds (area.removeFromTop (26));
    auto row = area.removeFromTop (30);
    editButton.setBounds (row.removeFromLeft (140));
    row.removeFromLeft (12);
    overlayLog.setBounds (row);
    area.removeFromTop (12);
    viewport.setBounds (area.reduced (6));
    layoutTiles();
}

void LayoutPage::layoutSplit()
{
    using Side = PanelPositionMenuItem::Side;
    auto area = splitArea.getLocalBounds();
    const auto shown = side != Side::hidden;
    padPanel.setVisible (shown);
    splitter.setVisible (shown);

    if (! shown)
    {
        tracksPanel.setBounds (area);
        return;
    }

    const auto across = side == Side::top || side == Side::bottom;
    splitter.vertical = ! across;
    splitter.setMouseCursor (across ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::LeftRightResizeCursor);

    const auto length = across ? area.getHeight() : area.getWidth();
    // padFraction marks the middle of the bar, so half the bar's thickness comes off the panel.
    // With 0.4 of 348 that is 139 - 5 = 134 for the pad panel, the bar from 134 to 144, and 204
    // left for the tracks.
    const auto pad = juce::roundToInt (padFraction * length) - kSplitterThickness / 2;
    juce::Rectangle<int> padArea;

    // The order of the cuts matters: first the pad panel at the outer edge, then the bar next to
    // it; what is left in area becomes the tracks panel.
    switch (side)
    {
        case Side::bottom:
            padArea = area.removeFromBottom (pad);
            splitter.setBounds (area.removeFromBottom (kSplitterThickness));
            break;
        case Side::top:
            padArea = area.removeFromTop (pad);
            splitter.setBounds (area.removeFromTop (kSplitterThickness));
            break;
        case Side::left:
            padArea = area.removeFromLeft (pad);
            splitter.setBounds (area.removeFromLeft (kSplitterThickness));
            break;
        case Side::right:
            padArea = area.removeFromRight (pad);
            splitter.setBounds (area.removeFromRight (kSplitterThickness));
            break;
        case Side::hidden: break;
    }

    padPanel.setBounds (padArea);
    tracksPanel.setBounds (area);
    splitter.repaint();
}

void LayoutPage::layoutTiles()
{
    const auto width = viewport.getMaximumVisibleWidth() - viewport.getScrollBarThickness();
    const auto cellWidth = (width - kTileGap * (kColumns + 1)) / kColumns;
    const auto cells = (int) tiles.size() + 1;
    // Rounds up, with the add slot counted as a cell: 6 tiles make 7 cells and (7 + 1) / 2 = 4
    // rows, for a grid height of 10 + 4 * 190 = 770.
    const auto rows = (cells + kColumns - 1) / kColumns;
    grid.setSize (width, kTileGap + rows * (kTileHeight + kTileGap));

    const auto cell = [&] (int i) {
        // Fills row by row. With cells 300 wide, cell 3 is in column 1 and row 1, at x 10 + 310 =
        // 320 and y 10 + 190 = 200.
        return juce::Rectangle<int> (kTileGap + (i % kColumns) * (cellWidth + kTileGap),
                                     kTileGap + (i / kColumns) * (kTileHeight + kTileGap), cellWidth, kTileHeight);
    };

    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i].panel->setBounds (cell ((int) i));

    addTrackSlot.setBounds (cell ((int) tiles.size()));
    overlay.setBounds (grid.getLocalBounds());
    overlay.repaint();
}

void LayoutPage::refillTiles()
{
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        auto& tile = tiles[i];
        const auto tint = tile.empty ? juce::Colours::transparentBlack : juce::Colour (0xff3fb950).withAlpha (0.055f);
        // Replacing the pointer deletes the old panel, which leaves grid as it is destroyed. The
        // caption is made anew because the track number is the position in the vector, which a
        // delete or move shifts.
        tile.panel = std::make_unique<GalleryPanel> ("Track " + juce::String ((int) i + 1) + ": " + tile.name, tint, false);
        grid.addAndMakeVisible (*tile.panel);
    }

    // The new panels were added above the overlay, which has to lie on top to draw over them and
    // get the mouse.
    overlay.toFront (false);
    layoutTiles();
}
