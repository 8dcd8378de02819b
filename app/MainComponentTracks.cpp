#include "app/MainComponent.h"

#include "core/DevLog.h"

namespace
{
constexpr juce::uint32 kLabelColour = 0xffc9d1d9;
constexpr juce::uint32 kDirtyLabelColour = 0xffe3b341;
constexpr int kTileInset = 3;
constexpr int kDefaultTracksPerRow = 4;
constexpr int kDefaultRowHeight = 400;

const char* const kTrackActionSuffixes[] = { ".tap", ".stop", ".clear", ".muteToggle", ".undo", ".gain" };
} // namespace

//==============================================================================
void MainComponent::buildFirstTrackControls()
{
    if (engine.getNumTracks() > 0)
    {
        for (auto i = (int) trackControls.size(); i < engine.getNumTracks(); ++i)
            buildTrackControlForIndex (i);

        while ((int) trackControls.size() > engine.getNumTracks())
            removeLastTrackControl();

        return;
    }

    for (int k = 0; k < 2; ++k)
    {
        engine.addTrack();
        buildTrackControlForIndex (engine.getNumTracks() - 1);
    }
}

void MainComponent::addTrackBelow()
{
    const auto index = engine.getNumTracks();
    engine.addTrack();
    buildTrackControlForIndex (index);
    populateTrackSourceBoxes (true);
    populateTrackMidiBoxes (true);
    resized();
    trackControls.back()->playAddedGlow();

    // Scroll down far enough to show the add-track tile, never past the new tile's top.
    const auto visibleTop = tracksViewport.getViewPositionY();
    const auto visibleHeight = tracksViewport.getViewHeight();
    const auto bottom = addTrackTile.getBottom();

    if (bottom - visibleTop - visibleHeight > 0)
    {
        const auto target = juce::jmax (0, juce::jmin (bottom - visibleHeight, trackControls.back()->getY() - 3));

        if (target > visibleTop)
            tracksViewport.setViewPosition (0, target);
    }

    repaint();
    markProjectDirty();
}

void MainComponent::buildTrackControlForIndex (int index)
{
    jassert (index == (int) trackControls.size());

    const auto prefix = "track." + juce::String (index + 1);

    // Runs the change on track index while it exists; the tile serves whatever track stands there.
    const auto onTrack = [this, index] (auto&& change, bool marksDirty) {
        if (auto* track = index < engine.getNumTracks() ? engine.getTrack (index) : nullptr)
        {
            change (*track);

            if (marksDirty)
                markProjectDirty();
        }
    };

    const auto request = [onTrack] (std::atomic<bool> LoopTrack::*flag, bool marksDirty) { return [onTrack, flag, marksDirty] { onTrack ([flag] (LoopTrack& t) { (t.*flag).exchange (true); }, marksDirty); }; };

    const auto tap = request (&LoopTrack::pressRequest, true);
    const auto stop = request (&LoopTrack::stopRequest, false);
    const auto clear = request (&LoopTrack::clearRequest, true);
    const auto undo = request (&LoopTrack::undoRequest, true);
    const auto muteToggle = [onTrack] { onTrack ([] (LoopTrack& t) { t.muted.exchange (! t.muted.load()); }, true); };

    auto tile = std::make_unique<TrackControlComponent> (
        index,
        [this, prefix, tap] { armOrFire (prefix + ".tap", tap); },
        [this, prefix, stop] { armOrFire (prefix + ".stop", stop); },
        [this, prefix, clear] { armOrFire (prefix + ".clear", clear); },
        [this, index] {
            if (populatingSources)
                return;

            applyTrackSourceSelection (index);
            markProjectDirty();
        },
        [onTrack] (float gain) { onTrack ([gain] (LoopTrack& t) { t.gain.exchange (gain); }, true); },
        [this, prefix, muteToggle] { armOrFire (prefix + ".muteToggle", muteToggle); },
        [this, prefix, undo] { armOrFire (prefix + ".undo", undo); });

    tile->setOnMidiInDeviceChanged ([this, index] (juce::String identifier, int channel) {
        applyTrackMidiInSelection (index, identifier, channel);
        markProjectDirty();
    });
    tile->setOnMidiOutDeviceChanged ([this, index] (juce::String identifier, int channel) {
        applyTrackMidiOutSelection (index, identifier, channel);
        markProjectDirty();
    });
    tile->setOnBarsBadgeClicked ([this, index] { showBarsPopupForTrack (index); });
    tile->setOnFxClicked ([this, index] { showTrackEffectsPopup (index); });

    tracksGrid.addAndMakeVisible (*tile);
    tile->setShaderCutout (true);
    trackControls.push_back (std::move (tile));

    dispatcher.registerTrigger (prefix + ".tap", tap);
    dispatcher.registerTrigger (prefix + ".stop", stop);
    dispatcher.registerTrigger (prefix + ".clear", clear);
    dispatcher.registerTrigger (prefix + ".muteToggle", muteToggle);
    dispatcher.registerTrigger (prefix + ".undo", undo);
    dispatcher.registerContinuous (prefix + ".gain",
                                   [onTrack] (float value) { onTrack ([value] (LoopTrack& t) { t.gain.exchange (juce::jlimit (0.0f, 2.0f, 2.0f * value)); }, true); });

    registerEffectActions (
        prefix + ".",
        [this, index]() -> TrackEffects* {
            auto* track = index < engine.getNumTracks() ? engine.getTrack (index) : nullptr;
            return track != nullptr ? &track->effects : nullptr;
        },
        [this] { markProjectDirty(); });

    appendLog ("Added loop track " + juce::String (index + 1));
}

void MainComponent::removeLastTrackControl()
{
    if (trackControls.empty())
        return;

    const auto prefix = "track." + juce::String ((int) trackControls.size());

    tracksGrid.removeChildComponent (trackControls.back().get());
    trackControls.pop_back();

    for (auto* suffix : kTrackActionSuffixes)
        dispatcher.unregister (prefix + suffix);

    unregisterEffectActions (prefix + ".");
}

//==============================================================================
void MainComponent::markProjectDirty()
{
    if (projectDirty)
        return;

    projectDirty = true;
    updateProjectLabel();
}

void MainComponent::updateProjectLabel()
{
    if (inScratchContext())
    {
        projectLabel.setText ("scratch (autosaves)", juce::dontSendNotification);
        projectLabel.setColour (juce::Label::textColourId, juce::Colour (kLabelColour));
        return;
    }

    const juce::String suffix (projectDirty ? " *" : "");
    const auto name = currentProjectFile == juce::File() ? juce::String ("Unsaved loop") : currentProjectFile.getParentDirectory().getFileName();

    projectLabel.setText (name + suffix, juce::dontSendNotification);
    projectLabel.setColour (juce::Label::textColourId, juce::Colour (projectDirty ? kDirtyLabelColour : kLabelColour));
}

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
    const auto margin = isCompactLayout() ? 8 : 12;

    auto area = getLocalBounds().reduced (margin);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));

    layoutTracksArea (area);
}

void MainComponent::layoutTracksArea (juce::Rectangle<int> area)
{
    const auto gap = isCompactLayout() ? 6 : 8;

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
