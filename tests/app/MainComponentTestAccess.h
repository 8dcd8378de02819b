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

    // Learn
    static bool armLearnFor (MainComponent& c, const juce::String& id) { return c.armLearnFor (id); }
    static PopupLearn makePopupLearn (MainComponent* c, const juce::String& prefix) { return MainComponent::makePopupLearn (c, prefix); }
    static bool learnModeActive (MainComponent& c) { return c.learnModeActive; }
    static void setTrackEditModeFlag (MainComponent& c, bool on)
    {
        c.trackEditMode = on;
        c.trackEditOverlay.setVisible (on);
    }
    static bool isTrackEditMode (MainComponent& c) { return c.trackEditMode; }
    static TrackEditOverlay& trackEditOverlay (MainComponent& c) { return c.trackEditOverlay; }
    static IconButton& stopAllButton (MainComponent& c) { return c.stopAllButton; }
    static IconButton& playAllButton (MainComponent& c) { return c.playAllButton; }
    static IconButton& fullscreenButton (MainComponent& c) { return c.fullscreenButton; }
    static IconButton& cogButton (MainComponent& c) { return c.cogButton; }
    static PadGridComponent& padGrid (MainComponent& c) { return c.padGrid; }
    static HarmonyKeysComponent& harmonyKeys (MainComponent& c) { return c.harmonyKeys; }
    static void flash (MainComponent& c, const juce::String& id) { c.flashControlForAction (id); }
    static std::vector<bramble::Announcement>& announcements (MainComponent& c) { return c.announcements; }
    static MainComponent::CogMenu cogMenu (MainComponent& c) { return c.buildCogMenu(); }

    // Background
    static std::vector<ShaderBackground::Circle> shaderCircles (MainComponent& c) { return c.collectShaderCircles(); }
};
