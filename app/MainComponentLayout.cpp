#include "app/MainComponent.h"

namespace
{
constexpr int kTileInset = 3;
constexpr int kDefaultTracksPerRow = 4;
constexpr int kDefaultRowHeight = 400;
} // namespace

//==============================================================================
int MainComponent::getTracksPerRow() const
{
    // The slider that sets it belongs to the settings page: its default until that exists.
    const auto perRow = isCompactLayout() ? tracksPerRowCompact : kDefaultTracksPerRow;
    return juce::jlimit (1, 12, perRow);
}

int MainComponent::getRowHeight() const
{
    return juce::jlimit (230, 600, kDefaultRowHeight);
}

void MainComponent::resized()
{
    const auto compact = isCompactLayout();
    const auto margin = compact ? 8 : 12;
    const auto gap = compact ? 6 : 8;

    auto area = getLocalBounds().reduced (margin);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

    tracksViewport.setBounds (area);

    const auto n = juce::jmin ((int) trackControls.size(), engine.getNumTracks());
    const auto perRow = getTracksPerRow();
    const auto rowHeight = getRowHeight();
    const auto rows = (n + perRow) / perRow;
    const auto contentHeight = rows * rowHeight + (rows - 1) * gap;
    const auto contentWidth = tracksViewport.getWidth() - (contentHeight > tracksViewport.getHeight() ? tracksViewport.getScrollBarThickness() : 0);
    const auto cellWidth = (contentWidth - (perRow - 1) * gap) / perRow;

    tracksGrid.setSize (contentWidth, contentHeight);

    for (int i = 0; i < n; ++i)
        trackControls[(size_t) i]->setBounds ((i % perRow) * (cellWidth + gap),
                                              (i / perRow) * (rowHeight + gap) + kTileInset,
                                              juce::jmax (0, cellWidth),
                                              rowHeight - 2 * kTileInset);

    addTrackTile.setBounds ((n % perRow) * (cellWidth + gap), (n / perRow) * (rowHeight + gap) + kTileInset, juce::jmax (0, cellWidth),
                            rowHeight - 2 * kTileInset);
    trackEditOverlay.setBounds (tracksGrid.getLocalBounds());

    if (trackEditMode)
        trackEditOverlay.toFront (false);
}
