/*
 * Gathers the layout choices in one box and passes them on through callbacks. The side picker and
 * the two sliders report directly while the box stays open; the edit button closes the box first
 * and reports afterwards. Starting values are set without notification and before the change
 * handlers are assigned.
 */
#include "panels/GridDensityPopupContent.h"

#include "panels/PopupSliderText.h"

namespace
{
constexpr int kLabelWidth = 90;
constexpr int kRowHeight = 32;
constexpr int kGap = 12;
} // namespace

GridDensityPopupContent::GridDensityPopupContent (int panelCell, std::function<void (int)> onPick,
                                                  std::function<void()> editTracksCallback, int rowHeight,
                                                  int rowHeightMin, int rowHeightMax, int rowHeightStep, int perRow,
                                                  int perRowMin, int perRowMax, bool showPerRow,
                                                  std::function<void (int)> rowHeightCallback,
                                                  std::function<void (int)> perRowCallback)
    : sidePicker (panelCell, std::move (onPick)),
      onEditTracks (std::move (editTracksCallback)),
      onRowHeight (std::move (rowHeightCallback)),
      onPerRow (std::move (perRowCallback))
{
    panelLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (panelLabel);
    addAndMakeVisible (sidePicker);

    editTracksButton.onClick = [this] { editTracks(); };
    addAndMakeVisible (editTracksButton);

    rowHeightLabel.setJustificationType (juce::Justification::centredLeft);
    rowHeightSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 26);
    // Range before value, since the slider fits the value to the range it has when it is set.
    rowHeightSlider.setRange (rowHeightMin, rowHeightMax, rowHeightStep);
    rowHeightSlider.setValue (rowHeight, juce::dontSendNotification);
    bramble::keepValueWhenTextHasNoNumber (rowHeightSlider);
    // The handler runs on value changes during a drag too, so the receiver has to cope with a
    // quick series of calls.
    rowHeightSlider.onValueChange = [this] {
        if (onRowHeight)
            onRowHeight ((int) rowHeightSlider.getValue());
    };
    addAndMakeVisible (rowHeightLabel);
    addAndMakeVisible (rowHeightSlider);

    perRowLabel.setJustificationType (juce::Justification::centredLeft);
    perRowSlider.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    perRowSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 56, 26);
    perRowSlider.setRange (perRowMin, perRowMax, 1.0);
    perRowSlider.setNumDecimalPlacesToDisplay (0);
    perRowSlider.setValue (juce::jlimit (perRowMin, perRowMax, perRow), juce::dontSendNotification);
    bramble::keepValueWhenTextHasNoNumber (perRowSlider);
    perRowSlider.onValueChange = [this] {
        if (onPerRow)
            onPerRow ((int) perRowSlider.getValue());
    };
    // Added hidden at first; showPerRow then decides whether the row appears. Its place in the
    // layout is kept either way, so the box has one height.
    addChildComponent (perRowLabel);
    addChildComponent (perRowSlider);
    perRowLabel.setVisible (showPerRow);
    perRowSlider.setVisible (showPerRow);

    // Done after the children are set up, because it runs resized at once.
    setSize (kWidth, kHeight);
}

void GridDensityPopupContent::editTracks()
{
    // The box only posts its dismissal, so the callback is posted after it: the box is gone
    // before the track edit mode starts.
    auto callback = onEditTracks;

    // Without an enclosing box there is nothing to dismiss, and the callback is still posted.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();

    juce::MessageManager::callAsync ([callback] {
        if (callback)
            callback();
    });
}

void GridDensityPopupContent::resized()
{
    // From 300 x 208 the inset leaves 276 x 184. The picker row with its gap takes 52, the button
    // with its gap 52, the two slider rows and the gap between them 76, so 4 stay free. A taller
    // row needs a larger kHeight.
    auto area = getLocalBounds().reduced (kGap);

    auto panelRow = area.removeFromTop (40);
    panelLabel.setBounds (panelRow.removeFromLeft (kLabelWidth));
    sidePicker.setBounds (panelRow);
    area.removeFromTop (kGap);

    // The button is cut from the bottom before the slider rows are placed, so it keeps its full
    // height and a shortage would fall on the rows.
    editTracksButton.setBounds (area.removeFromBottom (40));
    area.removeFromBottom (kGap);

    auto heightRow = area.removeFromTop (kRowHeight);
    rowHeightLabel.setBounds (heightRow.removeFromLeft (kLabelWidth));
    rowHeightSlider.setBounds (heightRow);
    area.removeFromTop (kGap);

    auto perRowRow = area.removeFromTop (kRowHeight);
    perRowLabel.setBounds (perRowRow.removeFromLeft (kLabelWidth));
    perRowSlider.setBounds (perRowRow);
}
