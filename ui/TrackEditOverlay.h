#pragma once

#include "ui/DrawnText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The layer over the track grid in edit mode: a card over each tile that can be dragged onto
    another tile to move the track, a delete badge on the tiles that may be deleted and a Done
    card. While a card is dragged near the top or bottom of the viewport it scrolls the view.
    It knows no tracks: it asks its owner through the providers and reports through the
    callbacks, all of them optional (an unset provider means no tile or no Done card). Starts
    hidden. Message thread only.
*/
class TrackEditOverlay : public juce::Component,
                         private juce::Timer
{
public:
    TrackEditOverlay();

    static constexpr int kTimerHz = 30;
    static constexpr int kDragThreshold = 6;
    static constexpr int kScrollZone = 55;
    static constexpr int kScrollStep = 16;

    //==============================================================================
    /** A tile's card: the tile inset by 6 px, less a 28 px strip at the bottom (not below 0). */
    static juce::Rectangle<int> getCardBounds (juce::Rectangle<int> tile);
    /** The 40 px delete badge in the top right corner of a card. */
    static juce::Rectangle<int> getBadgeBounds (juce::Rectangle<int> card);
    /** The badge grown by 8 px on every side: where a press or release counts as on it. */
    static juce::Rectangle<int> getBadgeTapArea (juce::Rectangle<int> card);

    /** Number of tiles the providers give (0 when unset or negative). */
    int getNumTiles() const;
    /** Bounds of tile index, empty when there is no such tile. */
    juce::Rectangle<int> getTileBounds (int index) const;
    /** The first tile whose bounds contain point, or -1. */
    int getTileAt (juce::Point<int> point) const;

    /** The cards' labels and the Done card's text, as paint draws them when nothing is dragged. */
    std::vector<DrawnText> getDrawnTexts() const;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** One step of the 30 Hz auto-scroll; public so that a test can step it. */
    void timerCallback() override;
    /** Whether the auto-scroll timer runs (from a press on a card to the release). */
    bool isAutoScrollRunning() const noexcept { return isTimerRunning(); }

    //==============================================================================
    std::function<int()> getTrackCount;
    std::function<juce::Rectangle<int> (int index)> getTrackBounds;
    std::function<juce::Rectangle<int>()> getDoneBounds;
    std::function<bool (int index)> isTrackDeletable;
    std::function<void (int index)> onDeleteTrack;
    std::function<void (int from, int to)> onMoveTrack;
    std::function<void()> onDone;

    /** The viewport that scrolls the track grid; not owned. */
    juce::Viewport* viewport = nullptr;

    int dragIndex = -1;
    int hoverIndex = -1;
    int deleteIndex = -1;
    bool donePressed = false;
    bool dragging = false;
    juce::Point<int> dragPos;
    juce::Point<int> grabOffset;

private:
    void resetPress();
    juce::Rectangle<int> getDoneSlot() const;
    bool isDeletable (int index) const;
    void paintCard (juce::Graphics& g, int index, juce::Rectangle<int> card) const;
    DrawnText cardText (int index, juce::Rectangle<int> card) const;
    static DrawnText doneText (juce::Rectangle<int> card);

    // The last mouse position of a drag, kept on the screen: auto-scroll moves the overlay
    // under a mouse that stays put.
    juce::Point<int> dragScreenPos;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackEditOverlay)
};
