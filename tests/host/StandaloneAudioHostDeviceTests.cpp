#include "TestEnvironment.h"

#include "core/AppSettings.h"
#include "engine/LoopEngine.h"
#include "host/StandaloneAudioHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace
{

//==============================================================================
/** A host on a machine without any sound device: no ALSA device and no JACK server to reach. */
class NoDeviceHost : public ::testing::Test
{
protected:
    NoDeviceHost()
    {
        const auto server = "bramble-absent-" + juce::String (juce::Random::getSystemRandom().nextInt64());
        setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        host.onLog = [this] (const juce::String& line) { lines.add (line); };
    }

    LoopEngine engine;
    LatencyCalibrator calibrator;
    StandaloneAudioHost host { engine, calibrator };
    juce::StringArray lines;
};

TEST_F (NoDeviceHost, OpeningWithoutAnyDeviceIsAnErrorAndTheQueriesAreEmpty)
{
    EXPECT_EQ (host.openAudioDevice (32), "no audio device");
    EXPECT_EQ (host.getDriverNames()[0], "ALSA");
    EXPECT_TRUE (host.getDriverNames().contains ("JACK"));

    EXPECT_TRUE (host.getCurrentDeviceName().isEmpty());
    EXPECT_TRUE (host.getActiveInputChannelNames().isEmpty());
    EXPECT_EQ (host.getNumDeviceOutputChannels(), 0);
    EXPECT_TRUE (host.getOutputDeviceNames().isEmpty());

    lines.clear();
    host.logCurrentSetup();
    EXPECT_EQ (lines.size(), 7);
    EXPECT_EQ (lines[4], "Selected buffer size: default");
    EXPECT_EQ (lines[5], "Selected callback latency: unknown");

    lines.clear();
    host.setNumOutputChannels (1);
    EXPECT_EQ (host.getRequestedOutputChannels(), 2);
    EXPECT_TRUE (lines.isEmpty());

    // Nothing was ever opened, so there is nothing to restart.
    host.restartDevice();
    host.registerCallback();
    host.rescanDevices();
    EXPECT_EQ (lines[0], "Rescanning audio + MIDI devices");
    EXPECT_EQ (lines[1], "MIDI inputs enabled: 0 of 0");
    EXPECT_TRUE (lines[2].startsWith ("Selected audio driver: "));
    EXPECT_EQ (lines.size(), 9);
    EXPECT_TRUE (host.getBusyMidiInputIdentifiers().isEmpty());
    host.unregisterCallback();
    host.closeDevice();
}

TEST_F (NoDeviceHost, ASavedDriverWithoutOutputsIsReportedUnavailable)
{
    struct Case
    {
        const char* saved;
        const char* expected;
    };

    const Case cases[] = { { "", nullptr },
                           { "ALSA", "Saved audio driver unavailable: ALSA" },
                           { "NoSuchDriver", "Saved audio driver unavailable: NoSuchDriver" } };

    for (const auto& c : cases)
    {
        LoopEngine otherEngine;
        StandaloneAudioHost other (otherEngine, calibrator);
        juce::StringArray otherLines;
        other.onLog = [&] (const juce::String& line) { otherLines.add (line); };

        AppSettings::get().setValue ("audioDriver", juce::String (c.saved));
        EXPECT_EQ (other.openAudioDevice (2), "no audio device");

        if (c.expected == nullptr)
            EXPECT_TRUE (otherLines.isEmpty()) << otherLines.joinIntoString ("|");
        else
            EXPECT_EQ (otherLines, juce::StringArray (c.expected));
    }
}

TEST_F (NoDeviceHost, WithoutALogSinkEveryOperationStillWorks)
{
    host.onLog = nullptr;
    EXPECT_EQ (host.openAudioDevice (0), "no audio device");
    host.logAvailableDeviceTypes();
    host.logCurrentSetup();
    host.setupMidiInputs();
    host.teardownMidiInputs();
    host.rescanDevices();
    EXPECT_FALSE (host.retryBusyMidiInputs());
}

//==============================================================================
/** A host whose MIDI inputs are a list the test controls; held inputs will not open. */
class ScriptedMidiHost : public StandaloneAudioHost
{
public:
    using StandaloneAudioHost::StandaloneAudioHost;

    juce::Array<juce::MidiDeviceInfo> system;
    std::set<juce::String> held, enabled, attached;
    juce::StringArray detachCalls;

protected:
    juce::Array<juce::MidiDeviceInfo> getAvailableMidiInputs() override { return system; }

    void enableMidiInput (const juce::String& id) override
    {
        if (held.count (id) == 0)
            enabled.insert (id);
    }

    bool isMidiInputEnabled (const juce::String& id) override { return enabled.count (id) > 0; }

    // Like the framework: a callback sticks only to an enabled input.
    void attachMidiInput (const juce::String& id) override
    {
        if (enabled.count (id) > 0)
            attached.insert (id);
    }

    void detachMidiInput (const juce::String& id) override
    {
        attached.erase (id);
        detachCalls.add (id);
    }
};

TEST (StandaloneAudioHostMidi, BusyInputsAreReportedRetriedAndEveryAttachedInputIsDetached)
{
    LoopEngine engine;
    LatencyCalibrator calibrator;
    ScriptedMidiHost host (engine, calibrator);
    juce::StringArray lines;
    host.onLog = [&] (const juce::String& line) { lines.add (line); };

    host.setupMidiInputs();
    EXPECT_EQ (lines, juce::StringArray ("MIDI inputs enabled: 0 of 0"));

    host.system = { juce::MidiDeviceInfo ("Keys A", "id-a"), juce::MidiDeviceInfo ("Synth B", "id-b"), juce::MidiDeviceInfo ("Pads C", "id-c") };
    host.held = { "id-b" };
    lines.clear();
    host.setupMidiInputs();

    EXPECT_EQ (lines, juce::StringArray ("MIDI inputs enabled: 2 of 3 (would not open, probably in use by another app: Synth B)"));
    EXPECT_EQ (host.getBusyMidiInputIdentifiers(), juce::StringArray ("id-b"));
    EXPECT_EQ (host.attached, (std::set<juce::String> { "id-a", "id-c" }));

    lines.clear();
    EXPECT_FALSE (host.retryBusyMidiInputs());
    EXPECT_TRUE (lines.isEmpty());

    host.held.clear();
    EXPECT_TRUE (host.retryBusyMidiInputs());
    EXPECT_EQ (lines, juce::StringArray ("MIDI input opened on retry: id-b"));
    EXPECT_TRUE (host.getBusyMidiInputIdentifiers().isEmpty());
    EXPECT_EQ (host.attached.count ("id-b"), 1u);

    // Two inputs leave the system's list; the engine must still come off all three.
    host.system = { juce::MidiDeviceInfo ("Synth B", "id-b") };
    host.teardownMidiInputs();
    EXPECT_TRUE (host.attached.empty());
    host.detachCalls.sort (false);
    EXPECT_EQ (host.detachCalls, juce::StringArray ({ "id-a", "id-b", "id-c" }));

    host.detachCalls.clear();
    host.teardownMidiInputs();
    EXPECT_TRUE (host.detachCalls.isEmpty());
}

} // namespace
