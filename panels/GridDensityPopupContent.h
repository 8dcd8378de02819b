#pragma once

#include "panels/PanelSidePicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/**
    The call-out content of the main window's layout button: where the pad panel sits, the
    track edit mode, the track rows' height and the tracks per row. Every change is reported at
    once; nothing is reported at opening. Message thread.
*/
class GridDensityPopupContent : public juce::Component
{
public:
    /** panelCell as PanelSidePicker's cells; the row height within its range and step, the
        tracks per row clamped to theirs; showPerRow shows the "Per row" row. Sets its size. */
    GridDensityPopupContent (int panelCell, std::function<void (int)> onPick, std::function<void()> onEditTracks,
                             int rowHeight, int rowHeightMin, int rowHeightMax, int rowHeightStep, int perRow,
                             int perRowMin, int perRowMax, bool showPerRow, std::function<void (int)> onRowHeight,
                             std::function<void (int)> onPerRow);

    static constexpr int kWidth = 300;
    static constexpr int kHeight = 208;

    void resized() override;

    juce::Label panelLabel { {}, "Panel" };
    PanelSidePicker sidePicker;
    juce::TextButton editTracksButton { "Edit tracks (reorder, delete)" };
    /** Called after the enclosing call-out box has been dismissed, on a later turn of the
        message loop, whether or not this content still exists. */
    std::function<void()> onEditTracks;
    juce::Label rowHeightLabel { {}, "Row height" };
    juce::Slider rowHeightSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::Label perRowLabel { {}, "Per row" };
    juce::Slider perRowSlider { juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft };
    std::function<void (int)> onRowHeight;
    std::function<void (int)> onPerRow;

private:
    void editTracks();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GridDensityPopupContent)
};
