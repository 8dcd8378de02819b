/*
 * Keeps the track tiles in step with the engine's list of tracks while tracks are added, deleted,
 * moved or paired with harmonies tracks, and lays the tiles out. A tile and its dispatcher actions
 * belong to a position, not to a track: when a track in the middle goes, the engine closes the gap
 * and the last tile is dropped. The engine is therefore changed first and the tiles follow.
 * Structural changes then need refreshAfterTrackChange, which refills the boxes and saves the
 * routing by position. The flag reconcilingHarmonies keeps the pairing from running inside itself.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"

namespace
{
constexpr juce::uint32 kLabelColour = 0xffc9d1d9;
constexpr juce::uint32 kDirtyLabelColour = 0xffe3b341;
constexpr int kTileInset = 3;
// The add-track tile is never shortened below this row height, even if that means scrolling.
constexpr int kMinAddTrackRow = 160;
constexpr int kMinTileWidth = 220;

// Must list every action that buildTrackControlForIndex registers by name. removeLastTrackControl
// unregisters by this list, so an action left out would stay registered after its tile is gone.
// The effect actions have their own pair of functions.
const char* const kTrackActionSuffixes[] = { ".tap", ".stop", ".clear", ".muteToggle", ".undo", ".gain" };

using State = LoopStateMachine::State;

const juce::String kTrackCapMessage = "At most " + juce::String (LoopEngine::kMaxTracks) + " loop tracks";

// An imported binding of any track the engine can have must count as known.
static_assert (LoopEngine::kMaxTracks <= MidiActionDispatcher::kMaxTrackNumber);
} // namespace

//==============================================================================
void MainComponent::buildFirstTrackControls()
{
    // An engine that already has tracks keeps them, and only the tiles are added or dropped to
    // match. Only an empty engine is given two new tracks.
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
    if (refuseTrackBeyondCap())
        return;

    const auto index = engine.getNumTracks();
    engine.addTrack();
    buildTrackControlForIndex (index);
    populateTrackSourceBoxes (true);
    populateTrackMidiBoxes (true);
    // Has to come before the scrolling below, which reads the positions that this layout gives the
    // new tile and the add-track tile.
    resized();
    trackControls.back()->playAddedGlow();

    // Scroll down far enough to show the add-track tile, never past the new tile's top.
    const auto visibleTop = tracksViewport.getViewPositionY();
    const auto visibleHeight = tracksViewport.getViewHeight();
    const auto bottom = addTrackTile.getBottom();

    if (bottom - visibleTop - visibleHeight > 0)
    {
        // With the add-track tile's bottom at 1210 and the new tile's top at 803, a view 600 high
        // scrolls to min (610, 800) = 610. A view 300 high stops at min (910, 800) = 800, so the
        // new tile's top stays in sight.
        const auto target = juce::jmax (0, juce::jmin (bottom - visibleHeight, trackControls.back()->getY() - 3));

        // Scrolls only downwards; a view already further down is left alone.
        if (target > visibleTop)
            tracksViewport.setViewPosition (0, target);
    }

    repaint();
    markProjectDirty();
}

// Returns true, with a log entry, when the engine is full. Callers must ask before they change
// anything, since nothing is undone here.
bool MainComponent::refuseTrackBeyondCap()
{
    if (engine.getNumTracks() < LoopEngine::kMaxTracks)
        return false;

    appendLog (kTrackCapMessage);
    return true;
}

void MainComponent::initTrackEditOverlay()
{
    // The overlay's requests count only while tiles and tracks agree and no reconcile runs.
    const auto settled = [this] { return ! reconcilingHarmonies && (int) trackControls.size() == engine.getNumTracks(); };

    // The smaller count, so that while the two lists differ the overlay sees only positions that
    // have both a tile and a track.
    trackEditOverlay.getTrackCount = [this] { return juce::jmin ((int) trackControls.size(), engine.getNumTracks()); };
    trackEditOverlay.getTrackBounds = [this] (int index) {
        return juce::isPositiveAndBelow (index, (int) trackControls.size()) ? trackControls[(size_t) index]->getBounds()
                                                                            : juce::Rectangle<int>();
    };
    // The last remaining track can never be deleted, and a track in any state but Empty has to be
    // cleared first.
    trackEditOverlay.isTrackDeletable = [this] (int index) {
        const auto* track = engine.getTrack (index);
        return engine.getNumTracks() > 1 && track != nullptr && track->state.load() == State::Empty;
    };
    trackEditOverlay.getDoneBounds = [this] { return addTrackTile.getBounds(); };
    // The index is checked again here, because the track list may have changed since the overlay
    // took it.
    trackEditOverlay.onDeleteTrack = [this, settled] (int index) {
        if (settled() && juce::isPositiveAndBelow (index, engine.getNumTracks()))
            deleteEmptyTrack (index);
    };
    trackEditOverlay.onMoveTrack = [this, settled] (int from, int to) {
        if (from != to && settled() && juce::isPositiveAndBelow (from, engine.getNumTracks()) && juce::isPositiveAndBelow (to, engine.getNumTracks()))
            moveLoopTrack (from, to);
    };
    trackEditOverlay.onDone = [this] { setTrackEditMode (false); };
    trackEditOverlay.viewport = &tracksViewport;
    // Added without being made visible. The overlay also keeps the viewport's address, so the
    // viewport must live as long as the overlay uses it.
    tracksGrid.addChildComponent (trackEditOverlay);
}

// Builds the tile and the dispatcher actions for one position. The index must be the next free
// one, because the tile is appended to trackControls. The handlers capture the index and not a
// track pointer, so they stay valid when tracks are moved or deleted, and they do nothing when no
// track stands there.
void MainComponent::buildTrackControlForIndex (int index)
{
    jassert (index == (int) trackControls.size());

    // Action names count from 1: index 2 gives "track.3.tap". Stored bindings refer to these
    // names, so the numbering must not change.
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

    // Makes a handler that only raises the given flag of the track. The loop itself is not changed
    // here, which is why one helper can serve tap, stop, clear and undo.
    const auto request = [onTrack] (std::atomic<bool> LoopTrack::*flag, bool marksDirty) { return [onTrack, flag, marksDirty] { onTrack ([flag] (LoopTrack& t) { (t.*flag).exchange (true); }, marksDirty); }; };

    const auto loop = "Loop " + juce::String (index + 1) + " ";
    const auto tap = unlessDeviceLost (loop + "tap", request (&LoopTrack::pressRequest, true));
    const auto stop = unlessDeviceLost (loop + "stop", request (&LoopTrack::stopRequest, false));
    const auto clear = unlessDeviceLost (loop + "clear", request (&LoopTrack::clearRequest, true));
    const auto undo = unlessDeviceLost (loop + "undo", request (&LoopTrack::undoRequest, true));
    // Writes the value directly instead of leaving a request, and is not wrapped in
    // unlessDeviceLost like the four above.
    const auto muteToggle = [onTrack] { onTrack ([] (LoopTrack& t) { t.muted.exchange (! t.muted.load()); }, true); };

    auto tile = std::make_unique<TrackControlComponent> (
        index,
        [this, prefix, tap] { armOrFire (prefix + ".tap", tap); },
        [this, prefix, stop] { armOrFire (prefix + ".stop", stop); },
        [this, prefix, clear] { armOrFire (prefix + ".clear", clear); },
        [this, index] {
            // Filling the boxes can change their selection too. That is no choice of the user's
            // and must neither be applied nor mark the project as changed.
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
    // The vector owns the tile, while the grid only refers to it. The pointer is empty after this
    // move, so all the set-up on it has to come before.
    trackControls.push_back (std::move (tile));

    // The dispatcher gets the bare handlers, while the tile's buttons go through armOrFire with
    // the action's name. Both end in the same change to the track.
    dispatcher.registerTrigger (prefix + ".tap", tap);
    dispatcher.registerTrigger (prefix + ".stop", stop);
    dispatcher.registerTrigger (prefix + ".clear", clear);
    dispatcher.registerTrigger (prefix + ".muteToggle", muteToggle);
    dispatcher.registerTrigger (prefix + ".undo", undo);
    // A controller value of 0..1 becomes a gain of 0..2: 0.5 gives 1.0, and anything above 1 is
    // held at 2.0. The tile's own callback passes a gain that is already scaled.
    dispatcher.registerContinuous (prefix + ".gain",
                                   [onTrack] (float value) { onTrack ([value] (LoopTrack& t) { t.gain.exchange (juce::jlimit (0.0f, 2.0f, 2.0f * value)); }, true); });

    // The effects are looked up anew at each call, as a stored pointer could outlive its track.
    registerEffectActions (
        prefix + ".",
        [this, index]() -> TrackEffects* {
            auto* track = index < engine.getNumTracks() ? engine.getTrack (index) : nullptr;
            return track != nullptr ? &track->effects : nullptr;
        },
        [this] { markProjectDirty(); });

    appendLog ("Added loop track " + juce::String (index + 1));
}

// Drops the last tile and its actions without touching the engine. It is right for a deletion at
// any position: the tracks behind the gap move up, so the last position is the one left without a
// track.
void MainComponent::removeLastTrackControl()
{
    if (trackControls.empty())
        return;

    // Read before the tile is removed: with 4 tiles this is "track.4", the name its actions were
    // registered under.
    const auto prefix = "track." + juce::String ((int) trackControls.size());

    // A popup of the track that goes, or of one that moves up, must not write to another.
    closeProjectPopups();
    tracksGrid.removeChildComponent (trackControls.back().get());
    trackControls.pop_back();

    for (auto* suffix : kTrackActionSuffixes)
        dispatcher.unregister (prefix + suffix);

    unregisterEffectActions (prefix + ".");
}

//==============================================================================
void MainComponent::removeLastLoopTrack (LoopsOnRemoval loops)
{
    const auto n = engine.getNumTracks();

    // The last track cannot be removed this way, so later code can count on at least one.
    if (n <= 1)
        return;

    // With keep, a track in any state but Empty stays. setLoopTrackCount notices the unchanged
    // count and stops there.
    if (loops == LoopsOnRemoval::keep && engine.getTrack (n - 1)->state.load() != State::Empty)
    {
        appendLog ("Kept loop track " + juce::String (n) + ": it holds a loop");
        return;
    }

    engine.removeLastTrack();
    removeLastTrackControl();
    appendLog ("Removed loop track " + juce::String (n));
}

// Adds only the track and its tile. Filling the boxes, the layout and marking the project are left
// to the caller.
void MainComponent::addLoopTrack()
{
    if (refuseTrackBeyondCap())
        return;

    const auto index = engine.getNumTracks();
    engine.addTrack();
    buildTrackControlForIndex (index);
}

// Brings the engine to count tracks, held within 1..kMaxTracks, and the tiles with it. Lowering
// can end early with keep: going from 6 tracks to 3 while track 5 holds a loop removes track 6 and
// stays at 5.
void MainComponent::setLoopTrackCount (int count, LoopsOnRemoval loops)
{
    if (count > LoopEngine::kMaxTracks)
    {
        appendLog (kTrackCapMessage);
        count = LoopEngine::kMaxTracks;
    }

    count = juce::jmax (1, count);

    // Only a project load or a fresh project discards loops: its popups belong to the old one.
    if (loops == LoopsOnRemoval::discard)
        closeProjectPopups();

    // One change of the engine's list for all the tracks added, then their tiles.
    if (engine.getNumTracks() < count)
        engine.addTracks (count - engine.getNumTracks());

    // Counts by tiles rather than by the tracks just added, so tiles that were missing before the
    // call are built too.
    while ((int) trackControls.size() < engine.getNumTracks())
        buildTrackControlForIndex ((int) trackControls.size());

    // Only the last track can go: one that stays ends the lowering.
    while (engine.getNumTracks() > count)
    {
        const auto before = engine.getNumTracks();
        removeLastLoopTrack (loops);

        // Without this check a track that is kept would make the loop run for ever.
        if (engine.getNumTracks() == before)
            break;
    }
}

// Changes only the tiles; the engine's list is taken as it is.
void MainComponent::syncTrackControlsToEngine()
{
    while ((int) trackControls.size() < engine.getNumTracks())
        buildTrackControlForIndex ((int) trackControls.size());

    while ((int) trackControls.size() > engine.getNumTracks())
        removeLastTrackControl();
}

void MainComponent::engineStateRestored()
{
    // The tiles must match the tracks before their boxes are filled and the layout counts them.
    syncTrackControlsToEngine();
    populateTrackSourceBoxes (false);
    populateTrackMidiBoxes (false);
    resized();
    repaint();
}

void MainComponent::refreshAfterTrackChange()
{
    populateTrackSourceBoxes (false);
    populateTrackMidiBoxes (false);
    // The routing is stored by position, so a move or a deletion changes what belongs under the
    // keys of other tracks as well, and all of them are written again.
    saveTrackRoutingByPosition();
    updateLoopUi();
    resized();
    repaint();
    markProjectDirty();
}

//==============================================================================
void MainComponent::reconcileHarmoniesTracks()
{
    // Pairs each voice-input track with a harmonies track, removes harmonies tracks whose leader
    // no longer takes the voice input, then labels the tiles. A call made during a run returns at
    // once, because the walk below must not have the list changed by a second one.
    if (reconcilingHarmonies)
        return;

    // Puts the old value back on every way out of the function. The edit overlay's requests are
    // ignored for as long as this is set.
    const juce::ScopedValueSetter<bool> reconciling (reconcilingHarmonies, true);
    auto changed = false;

    // The count is read again at every step: the walk sees the tracks it adds and removes.
    for (int j = 0; j < engine.getNumTracks(); ++j)
    {
        // A track that follows another is not counted as a voice track, so a follower never gets a
        // harmonies track of its own.
        const auto voice = engine.getTrack (j)->inputSource.load() == LoopEngine::kSourceVoiceInput && engine.getHarmoniesLeaderIndex (j) == -1;
        const auto harmonies = engine.getHarmoniesTrackIndex (j);

        if (voice && harmonies == -1)
        {
            // May be null when j is the last track.
            const auto* next = engine.getTrack (j + 1);

            // A neighbour already set to harmonies is taken as the partner, and no track is added.
            // Nothing counts as changed then, so neither the settings nor the project are touched.
            if (next != nullptr && next->inputSource.load() == LoopEngine::kSourceHarmonies && engine.linkHarmoniesTrack (j, j + 1))
                continue;

            // At the cap the voice track stays without a partner, but the walk goes on, as later
            // tracks may still have something to link or remove.
            if (refuseTrackBeyondCap())
                continue;

            if (engine.addHarmoniesTrack (j) < 0)
                continue;

            // The tile is appended at the end although the glow goes to position j + 1: tiles
            // stand for positions, and the ones behind simply show other tracks from now on.
            buildTrackControlForIndex (engine.getNumTracks() - 1);

            if (juce::isPositiveAndBelow (j + 1, (int) trackControls.size()))
                trackControls[(size_t) j + 1]->playAddedGlow();

            changed = true;
        }
        else if (! voice && harmonies != -1)
        {
            // The link is undone before the track goes. The tile is dropped only if the engine
            // really removed the track; otherwise there would be one tile too few.
            if (engine.unlinkHarmoniesTrack (j) && engine.removeTrack (harmonies))
            {
                wantedTrackSources.clear();
                removeLastTrackControl();
            }

            changed = true;
        }
    }

    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        auto* track = engine.getTrack (i);

        // A harmonies source without a leader has nothing to follow, so it falls back to no
        // source. This runs after the pairing, which may still have linked the track.
        if (track->inputSource.load() == LoopEngine::kSourceHarmonies && engine.getHarmoniesLeaderIndex (i) == -1)
        {
            track->inputSource.exchange (LoopEngine::kSourceNone);
            changed = true;
        }
    }

    // Skipped when nothing changed, because the refresh writes settings and marks the project as
    // changed.
    if (changed)
        refreshAfterTrackChange();

    const auto count = juce::jmin ((int) trackControls.size(), engine.getNumTracks());

    for (int i = 0; i < count; ++i)
    {
        const auto leader = engine.getHarmoniesLeaderIndex (i);
        const auto follower = engine.getHarmoniesTrackIndex (i);
        auto& tile = *trackControls[(size_t) i];

        // The role is set on each run, changed or not, since it belongs to the track now standing
        // at this position. The partner's number counts from 1, as on the tiles.
        if (leader != -1)
            tile.setHarmonyRole (TrackControlComponent::HarmonyRole::follower, leader + 1);
        else if (follower != -1)
            tile.setHarmonyRole (TrackControlComponent::HarmonyRole::leader, follower + 1);
        else
            tile.setHarmonyRole (TrackControlComponent::HarmonyRole::none, 0);
    }
}

// Deletes one track and first takes apart the pair it may belong to. Deleting a harmonies track
// removes just that one and leaves its voice track without a source. Deleting a voice track
// removes the harmonies track first and then the voice track itself.
void MainComponent::deleteEmptyTrack (int index)
{
    if (! juce::isPositiveAndBelow (index, engine.getNumTracks()))
        return;

    const auto leader = engine.getHarmoniesLeaderIndex (index);
    // For a voice track at 2 with its harmonies track at 3, both index 2 and index 3 give 2. An
    // unpaired track gives -1.
    const auto voiceIndex = leader != -1 ? leader : (engine.getHarmoniesTrackIndex (index) != -1 ? index : -1);

    if (voiceIndex != -1)
    {
        auto* voiceTrack = engine.getTrack (voiceIndex);

        // A voice track that holds something keeps the whole pair in place.
        if (voiceTrack->state.load() != State::Empty)
            return;

        // Without the voice input the reconcile drops the harmonies track.
        voiceTrack->inputSource.exchange (LoopEngine::kSourceNone);
        reconcileHarmoniesTracks();
        refreshAfterTrackChange();

        // The index named the harmonies track, which the reconcile has dealt with. Going on would
        // delete the track that has since moved up to this index.
        if (leader != -1)
            return;
    }

    // The engine can refuse, and then the tile must stay as well.
    if (! engine.removeTrack (index))
        return;

    wantedTrackSources.clear();
    removeLastTrackControl();
    refreshAfterTrackChange();
    appendLog ("Deleted empty loop track " + juce::String (index + 1));
}

//==============================================================================
void MainComponent::moveLoopTrack (int from, int to)
{
    const auto n = engine.getNumTracks();

    if (from == to || ! juce::isPositiveAndBelow (from, n) || ! juce::isPositiveAndBelow (to, n))
        return;

    // Only the engine's order changes; the tiles stay where they are and show other tracks after
    // the refresh.
    engine.moveTrack (from, to);
    keepHarmoniesTracksBesideLeaders();
    refreshAfterTrackChange();
    appendLog ("Moved loop track " + juce::String (from + 1) + " to position " + juce::String (to + 1));
}

// Each pass moves at most one track and then starts the search again, since a move shifts the
// indices of others. The number of passes is bounded by the number of tracks, so the function ends
// even if the order never settles.
void MainComponent::keepHarmoniesTracksBesideLeaders()
{
    for (int pass = 0; pass < engine.getNumTracks(); ++pass)
    {
        auto moved = false;

        for (int k = 0; k < engine.getNumTracks() && ! moved; ++k)
        {
            const auto harmonies = engine.getHarmoniesTrackIndex (k);

            // A leader at 1 with its harmonies track at 4 moves that one to 2. With the leader at
            // 3 and the harmonies track at 0, taking 0 out shifts the leader to 2, so the target
            // is 3.
            if (harmonies < 0 || harmonies == k + 1)
                continue;

            // Taking a track from before the leader shifts the leader down to k - 1.
            engine.moveTrack (harmonies, harmonies > k ? k + 1 : k);
            moved = true;
        }

        if (! moved)
            return;
    }
}

void MainComponent::saveTrackRoutingByPosition()
{
    wantedTrackSources.clear();

    // When the host keeps the state, the sources are left out of the settings file; the MIDI
    // routing is still written.
    const auto hostKeepsSources = backend.hostOwnsPersistence();

    // One write of the settings file for every track.
    juce::StringPairArray values;

    for (int i = 0; i < engine.getNumTracks(); ++i)
    {
        const auto* track = engine.getTrack (i);
        // The keys count differently: the first track is "track1Source" but "trackMidiIn_0".
        // Whatever reads them has to keep to the same numbering.
        const juce::String index (i);

        if (! hostKeepsSources)
            values.set ("track" + juce::String (i + 1) + "Source", juce::String (track->inputSource.load()));

        values.set ("trackMidiIn_" + index, track->getMidiInDeviceId());
        values.set ("trackMidiInChannel_" + index, juce::String (track->midiInChannel.load()));
        values.set ("trackMidiOut_" + index, track->getMidiOutDeviceId());
        values.set ("trackMidiOutChannel_" + index, juce::String (track->midiOutChannel.load()));
    }

    AppSettings::setValues (values);
}

bool MainComponent::sessionHasLoops() const
{
    return engine.anyTrackHoldsLoop();
}

void MainComponent::markProjectDirty()
{
    projectSession.markProjectDirty();
}

void MainComponent::updateProjectLabel()
{
    const juce::String saving (projectSession.isSaving() ? " (saving...)" : "");

    // In the scratch context the label carries no star and no warning colour, whatever the dirty
    // mark says.
    if (projectSession.inScratchContext())
    {
        projectLabel.setText ((projectSession.ownsSharedFolders() ? "scratch (autosaves)" : "scratch, second copy (autosaves)") + saving,
                              juce::dontSendNotification);
        projectLabel.setColour (juce::Label::textColourId, juce::Colour (kLabelColour));
        return;
    }

    const auto& currentProjectFile = projectSession.getCurrentProjectFile();
    const juce::String suffix (projectSession.isMarkedDirty() ? " *" : "");
    // A project goes by the name of the folder its file lies in, not by the name of the file.
    const auto name = currentProjectFile == juce::File() ? juce::String ("Unsaved loop") : currentProjectFile.getParentDirectory().getFileName();

    projectLabel.setText (name + suffix + saving, juce::dontSendNotification);
    projectLabel.setColour (juce::Label::textColourId, juce::Colour (projectSession.isMarkedDirty() ? kDirtyLabelColour : kLabelColour));
}

//==============================================================================
void MainComponent::layoutTracksArea (juce::Rectangle<int> area)
{
    const auto gap = isCompactLayout() ? 6 : 8;

    tracksViewport.setBounds (area);

    const auto n = juce::jmin ((int) trackControls.size(), engine.getNumTracks());
    // No more tiles in a row than the width holds at their smallest.
    const auto perRow = juce::jmin (getTracksPerRow(), juce::jmax (1, (area.getWidth() + gap) / (kMinTileWidth + gap)));
    const auto rowHeight = getRowHeight();
    // Counts the add-track tile as one more cell and rounds up: with 4 in a row, 7 tracks give 11
    // / 4 = 2 rows, and 8 tracks give 12 / 4 = 3, the third holding only the add-track tile.
    const auto rows = (n + perRow) / perRow;
    auto contentHeight = rows * rowHeight + (rows - 1) * gap;

    // An add-track tile alone in the last row gives up up to a quarter of its height rather
    // than leave a sliver of the grid to scroll.
    auto addTrackHeight = rowHeight;

    // With rows of 400 an overflow of 60 is within the quarter, and the tile shrinks to 340. With
    // rows of 200 an overflow of 50 would leave 150, below the minimum, so the grid scrolls
    // instead.
    if (const auto overflow = contentHeight - tracksViewport.getHeight(); n % perRow == 0 && overflow > 0 && overflow <= rowHeight / 4 && rowHeight - overflow >= kMinAddTrackRow)
    {
        addTrackHeight = rowHeight - overflow;
        contentHeight -= overflow;
    }
    // Has to follow the shortening above: room for the scroll bar is taken only if the content is
    // still higher than the view.
    const auto contentWidth = tracksViewport.getWidth() - (contentHeight > tracksViewport.getHeight() ? tracksViewport.getScrollBarThickness() : 0);
    // Whole pixels only; what the division leaves over stays free at the right edge.
    const auto cellWidth = (contentWidth - (perRow - 1) * gap) / perRow;

    tracksGrid.setSize (juce::jmax (0, contentWidth), contentHeight);

    // Fills row by row: with 4 in a row, track index 5 stands in column 1 of row 1. The inset
    // trims top and bottom only, as the gap already parts the columns.
    for (int i = 0; i < n; ++i)
        trackControls[(size_t) i]->setBounds ((i % perRow) * (cellWidth + gap),
                                              (i / perRow) * (rowHeight + gap) + kTileInset,
                                              juce::jmax (0, cellWidth),
                                              rowHeight - 2 * kTileInset);

    // Takes the cell after the last track. Its bounds are set even when it is hidden, because the
    // overlay places its Done card by them.
    addTrackTile.setBounds ((n % perRow) * (cellWidth + gap), (n / perRow) * (rowHeight + gap) + kTileInset, juce::jmax (0, cellWidth),
                            addTrackHeight - 2 * kTileInset);

    // In edit mode the overlay's Done card takes the add-track tile's place.
    addTrackTile.setVisible (! trackEditMode);
    trackEditOverlay.setBounds (tracksGrid.getLocalBounds());

    // Tiles added after the overlay would otherwise lie above it. The argument false leaves the
    // keyboard focus where it is.
    if (trackEditMode)
        trackEditOverlay.toFront (false);
}
