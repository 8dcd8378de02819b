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

    // Devices
    static juce::ComboBox& driverBox (MainComponent& c) { return c.driverBox; }
    static juce::ComboBox& outputBox (MainComponent& c) { return c.outputBox; }
    static juce::ComboBox& inputBox (MainComponent& c) { return c.inputBox; }
    static juce::TextButton& rescanButton (MainComponent& c) { return c.rescanButton; }
    static juce::ToggleButton& lowLatencyToggle (MainComponent& c) { return c.lowLatencyToggle; }
    static juce::TextButton& calibrateButton (MainComponent& c) { return c.calibrateButton; }
    static juce::Label& calibrationHint (MainComponent& c) { return c.calibrationHintLabel; }
    static auto& settingsWindow (MainComponent& c) { return c.settingsWindow; }
    static bramble::UiClock*& audioSwitchClock (MainComponent& c) { return c.audioSwitchClock; }
    static void populateAudioSettingsBoxes (MainComponent& c) { c.populateAudioSettingsBoxes(); }
    static void populateOutputDeviceBox (MainComponent& c) { c.populateOutputDeviceBox(); }
    static void populateInputDeviceBox (MainComponent& c) { c.populateInputDeviceBox(); }
    static void suspend (MainComponent& c) { c.handleAppSuspended(); }
    static void resume (MainComponent& c) { c.handleAppResumed(); }
    static juce::String deviceListSnapshot (MainComponent& c) { return c.buildDeviceListSnapshot(); }
    static void checkDeviceList (MainComponent& c) { c.checkDeviceListChangedSinceLastRun(); }
    static void startCalibration (MainComponent& c) { c.startLatencyCalibration(); }
    static void finishCalibration (MainComponent& c) { c.finishLatencyCalibration(); }
};
