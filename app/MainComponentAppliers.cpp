#include "app/MainComponent.h"

#include "core/AppSettings.h"

//==============================================================================
void MainComponent::applyGridSettings()
{
    auto& settings = AppSettings::get();
    settings.setValue ("tracksPerRow", (int) tracksPerRowSlider.getValue());
    settings.setValue ("tracksPerRowCompact", tracksPerRowCompact);
    settings.setValue ("rowHeight", juce::jlimit (230, 600, (int) rowHeightSlider.getValue()));
    appendLog ("Grid: " + juce::String (getTracksPerRow()) + " per row, " + juce::String (getRowHeight()) + " px tall");
    resized();
    repaint();
}
