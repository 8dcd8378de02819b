#pragma once

#include "GalleryPage.h"
#include "GalleryPanel.h"
#include "SectionTitle.h"

#include "ui/PanelPositionMenuItem.h"
#include "ui/SplitterBar.h"
#include "ui/TrackEditOverlay.h"
#include "ui/TracksGrid.h"

#include <memory>
#include <vector>

//==============================================================================
/** The layout widgets: a menu with the panel position item, whose pick places the pad panel of
    a small split that the splitter bar divides, and the track edit overlay over six tiles in
    a scrolling grid. Message thread. */
class LayoutPage : public GalleryPage
{
public:
    LayoutPage();
    ~LayoutPage() override;

    /** "menu" opens the panel position menu, "edit" shows the track edit overlay. */
    bool open (const juce::String& what) override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The menu of the menu button: the position item, whose pick moves the pad panel. */
    juce::PopupMenu buildPositionMenu();

private:
    struct Tile
    {
        juce::String name;
        bool empty;
        std::unique_ptr<GalleryPanel> panel;
    };

    void showPositionMenu();
    void setSide (PanelPositionMenuItem::Side side);
    void layoutSplit();
    void layoutTiles();
    void refillTiles();
    void setEditMode (bool on);

    SectionTitle menuTitle { "Panel position menu" };
    juce::TextButton menuButton { "Pad panel position" };
    juce::Label sideLabel;
    SectionTitle splitTitle { "Splitter" };
    juce::Component splitArea;
    GalleryPanel tracksPanel { "Tracks", juce::Colours::transparentBlack, false };
    GalleryPanel padPanel { "Pad panel", juce::Colour (0xffe3a55f).withAlpha (0.05f), false };
    SplitterBar splitter;
    PanelPositionMenuItem::Side side = PanelPositionMenuItem::Side::bottom;
    double padFraction = 0.4;

    SectionTitle overlayTitle { "Track edit overlay" };
    juce::TextButton editButton { "Edit tracks" };
    juce::Label overlayLog;
    juce::Viewport viewport;
    TracksGrid grid;
    std::vector<Tile> tiles;
    GalleryPanel addTrackSlot { "+ Add track", juce::Colours::transparentBlack, false };
    TrackEditOverlay overlay;
};
