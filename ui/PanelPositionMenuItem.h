#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    A popup-menu row of five cells, one per place of the pad panel (none, left, top, bottom,
    right), each drawn as a miniature screen. A click on a cell closes every open menu and then
    reports the cell. The item lives only as long as its menu. Message thread only.
*/
class PanelPositionMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    /** The place of the pad panel; also the index of its cell from left to right. */
    enum class Side : int
    {
        hidden = 0,
        left = 1,
        top = 2,
        bottom = 3,
        right = 4
    };

    static constexpr int kCellCount = 5;
    static constexpr int kIdealWidth = 230;
    static constexpr int kIdealHeight = 52;

    /** onPick is called after the menus have been dismissed, when the item is already gone. */
    PanelPositionMenuItem (Side currentSide, std::function<void (Side)> onPick);

    /** Cell index (0..4) of an item of size width x height; may be empty for a small item. */
    static juce::Rectangle<int> getCellBounds (int index, int width, int height);

    /** The first cell containing point (local coordinates), or -1. */
    int getCellAt (juce::Point<int> point) const;

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    const Side currentSide;
    int hoveredCell = -1;
    std::function<void (Side)> onPick;

private:
    void setHoveredCell (int cell);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelPositionMenuItem)
};
