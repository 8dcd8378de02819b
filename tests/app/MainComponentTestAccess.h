#pragma once

#include "app/MainComponent.h"

//==============================================================================
/** The main component's private parts, for its tests. */
struct MainComponentTestAccess
{
    using Lamps = MainComponent::TrackLamps;

    static void tick (MainComponent& c) { c.timerCallback(); }
    static bool isTicking (MainComponent& c) { return c.isTimerRunning(); }
    static MidiActionDispatcher& dispatcher (MainComponent& c) { return c.dispatcher; }
    static auto& tiles (MainComponent& c) { return c.trackControls; }
    static juce::Label& statusLabel (MainComponent& c) { return c.statusLabel; }
    static juce::Label& latencyLabel (MainComponent& c) { return c.latencyLabel; }
    static juce::Label& projectLabel (MainComponent& c) { return c.projectLabel; }
    static juce::ComboBox& bufferBox (MainComponent& c) { return c.bufferBox; }
    static juce::TextButton& learnBanner (MainComponent& c) { return c.learnBanner; }
    static bool immersiveMode (MainComponent& c) { return c.immersiveMode; }
    static juce::ToggleButton& syncRecordToggle (MainComponent& c) { return c.syncRecordToggle; }
    static TracksGrid& grid (MainComponent& c) { return c.tracksGrid; }
    static juce::Viewport& viewport (MainComponent& c) { return c.tracksViewport; }
    static AddTrackPanel& addTrackTile (MainComponent& c) { return c.addTrackTile; }
    static void setLearnModeActive (MainComponent& c, bool on) { c.setLearnModeActive (on); }
    static void armOrFire (MainComponent& c, const juce::String& id, std::function<void()> fire) { c.armOrFire (id, fire); }
    static void keyBound (MainComponent& c, const juce::String& id, KeyTrigger key) { c.handleKeyBound (id, key); }
    static void removeLastTrackControl (MainComponent& c) { c.removeLastTrackControl(); }
    static bramble::MidiDeviceListWatcher& midiWatcher (MainComponent& c) { return c.midiDeviceListConnection; }

    static auto& microphoneRequest (MainComponent& c) { return c.requestMicrophonePermission; }

    static TrackViewState view (const LoopTrack& t, int index, double rate, const juce::String& countdown = {})
    {
        return MainComponent::buildTrackView (t, index, rate, countdown, 4);
    }

    static Lamps lamps (const LoopTrack& t, juce::uint32 now) { return MainComponent::lampsFor (t, now); }

    // Tracks
    using LoopsOnRemoval = MainComponent::LoopsOnRemoval;

    static void setLoopTrackCount (MainComponent& c, int n, LoopsOnRemoval loops = LoopsOnRemoval::keep) { c.setLoopTrackCount (n, loops); }
    static void removeLastLoopTrack (MainComponent& c, LoopsOnRemoval loops = LoopsOnRemoval::keep) { c.removeLastLoopTrack (loops); }
    static void addLoopTrack (MainComponent& c) { c.addLoopTrack(); }
    static void syncTrackControlsToEngine (MainComponent& c) { c.syncTrackControlsToEngine(); }
    static void engineStateRestored (MainComponent& c) { c.engineStateRestored(); }
    static void reconcileHarmoniesTracks (MainComponent& c) { c.reconcileHarmoniesTracks(); }
    static void deleteEmptyTrack (MainComponent& c, int index) { c.deleteEmptyTrack (index); }
    static void moveLoopTrack (MainComponent& c, int from, int to) { c.moveLoopTrack (from, to); }
    static void keepHarmoniesTracksBesideLeaders (MainComponent& c) { c.keepHarmoniesTracksBesideLeaders(); }
    static bool sessionHasLoops (MainComponent& c) { return c.sessionHasLoops(); }
    static bool& reconcilingHarmonies (MainComponent& c) { return c.reconcilingHarmonies; }
    static bool& populatingSources (MainComponent& c) { return c.populatingSources; }
    static TrackEditOverlay& trackEditOverlay (MainComponent& c) { return c.trackEditOverlay; }
    static auto& wantedTrackSources (MainComponent& c) { return c.wantedTrackSources; }
    static float padSplitFraction (MainComponent& c) { return c.padSplitFraction; }
    static int padPanelMode (MainComponent& c) { return (int) c.padPanelMode; }
    static int padSplit (MainComponent& c) { return (int) c.padSplit; }
    static bool padGridVisible (MainComponent& c) { return c.padGridVisible; }
    static PadGridComponent& padGrid (MainComponent& c) { return c.padGrid; }
    static IconButton& padsButton (MainComponent& c) { return c.padsButton; }
    static FpsOverlay& fpsOverlay (MainComponent& c) { return c.fpsOverlay; }
    static std::vector<float>& screenshotInputLevels (MainComponent& c) { return c.screenshotInputLevels; }
    static juce::Slider& tracksPerRowSlider (MainComponent& c) { return c.tracksPerRowSlider; }
    static juce::Slider& rowHeightSlider (MainComponent& c) { return c.rowHeightSlider; }
    static int tracksPerRowCompact (MainComponent& c) { return c.tracksPerRowCompact; }
    static LoopEngine& engine (MainComponent& c) { return c.engine; }
};
