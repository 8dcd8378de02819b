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

    // Background
    static std::vector<ShaderBackground::Circle> shaderCircles (MainComponent& c) { return c.collectShaderCircles(); }

    // Routing
    using WantedTrackSource = MainComponent::WantedTrackSource;
    static void populateSources (MainComponent& c, bool restore) { c.populateTrackSourceBoxes (restore); }
    static void populateMidi (MainComponent& c, bool restore) { c.populateTrackMidiBoxes (restore); }
    static void applySource (MainComponent& c, int index) { c.applyTrackSourceSelection (index); }
    static void applyMidiIn (MainComponent& c, int index, const juce::String& id, int channel) { c.applyTrackMidiInSelection (index, id, channel); }
    static void applyMidiOut (MainComponent& c, int index, const juce::String& id, int channel) { c.applyTrackMidiOutSelection (index, id, channel); }
    static juce::String sourceName (MainComponent& c, int value) { return c.sourceName (value); }
    static int sourceValueToItemId (int value) { return MainComponent::sourceValueToItemId (value); }
    static int itemIdToSourceValue (int id) { return MainComponent::itemIdToSourceValue (id); }
    static auto& wantedSources (MainComponent& c) { return c.wantedTrackSources; }
    static InputActivityStrip& inputStrip (MainComponent& c) { return c.inputStrip; }
    static bramble::MidiDeviceListProvider& midiDevices (MainComponent& c) { return c.midiDeviceList; }
    static void wirePortsTab (MainComponent& c, PortVisibilityPanel& panel) { c.wirePortsTab (panel); }
};
