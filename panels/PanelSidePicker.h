#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    Five cells, each a small screen icon, that pick where the pad panel sits: 0 hidden, 1 left,
    2 top, 3 bottom, 4 right. The selected cell shows in the warm colour; a click selects a
    cell and reports it. Message thread.
*/
class PanelSidePicker : public juce::Component
{
public:
    static constexpr int kCells = 5;

    /** Starts with selectedCell (clamped to 0..4) selected. */
    PanelSidePicker (int selectedCell, std::function<void (int)> onPick);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** The cell at a point, or -1: cells are width / 5 wide, the pixels right of the fifth in none. */
    int cellAt (juce::Point<float> point) const noexcept;

    int getSelected() const noexcept { return selected; }
    int getHovered() const noexcept { return hovered; }

    std::function<void (int)> onPick;

private:
    void setHovered (int cell);

    int selected = 0;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelSidePicker)
};
