/*
 * Tests how the standalone host opens, reports and closes devices and MIDI inputs without any real
 * hardware. One fixture cuts the process off from JACK; where a device is needed, a scripted
 * driver is added to the host's device manager, with cards that can refuse to open. The choice of
 * driver and card travels through the shared AppSettings, so a test writes it before it opens the
 * host. For MIDI, a subclass of the host replaces the system calls with lists the test edits
 * between steps.
 */
#include "AllocationCounter.h"
#include "FakeAudioDevice.h"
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
        // A random name keeps a JACK server that happens to run on this machine from being found,
        // and the second variable stops the client library from launching one. Both stay set for
        // the rest of the process.
        const auto server = "bramble-absent-" + juce::String (juce::Random::getSystemRandom().nextInt64());
        setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        host.onLog = [this] (const juce::String& line) { lines.add (line); };
    }

    LoopEngine engine;
    LatencyCalibrator calibrator;
    // Declared after the engine and the calibrator it is built on, so it is destroyed before them.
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
    // A request for one channel is raised to 2, and with no device open the change logs nothing.
    EXPECT_EQ (host.getRequestedOutputChannels(), 2);
    EXPECT_TRUE (lines.isEmpty());

    // Nothing was ever opened, so there is nothing to restart.
    host.restartDevice();
    host.registerCallback();
    host.rescanDevices();
    // Being the first line, this also shows that the two calls before it logged nothing.
    EXPECT_EQ (lines[0], "Rescanning audio + MIDI devices");
    EXPECT_EQ (lines[1], "MIDI inputs enabled: 0 of 0");
    EXPECT_TRUE (lines[2].startsWith ("Selected audio driver: "));
    // The rescan line, the MIDI line and the seven lines of the setup report.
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

    // Nothing saved means nothing to report. ALSA is a driver the host knows but has no outputs
    // here, and the last name is not known at all; both read as unavailable.
    const Case cases[] = { { "", nullptr },
                           { "ALSA", "Saved audio driver unavailable: ALSA" },
                           { "NoSuchDriver", "Saved audio driver unavailable: NoSuchDriver" } };

    for (const auto& c : cases)
    {
        // A new engine and host for each case, so no driver choice carries over from the one
        // before.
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
    // With no sink set, each of these operations must get past its own logging.
    host.onLog = nullptr;
    EXPECT_EQ (host.openAudioDevice (0), "no audio device");
    host.logAvailableDeviceTypes();
    host.logCurrentSetup();
    host.setupMidiInputs();
    host.teardownMidiInputs();
    host.rescanDevices();
    // False because no input was found busy, so there was nothing to retry.
    EXPECT_FALSE (host.retryBusyMidiInputs());
}

//==============================================================================
/** A device of the scripted driver: a busy one refuses to open. */
class ScriptedDevice : public bramble::test::FakeAudioDevice
{
public:
    ScriptedDevice (const juce::String& deviceName, bool isBusy, double rate, int block)
        : FakeAudioDevice (rate, block), busy (isBusy)
    {
        // The driver's index lookup goes by this name, and so does the name the host reports as
        // current.
        name = deviceName;
    }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int block) override
    {
        // An open reports failure through a nonempty text; an empty string means success.
        return busy ? juce::String ("Device or resource busy") : FakeAudioDevice::open (ins, outs, rate, block);
    }

private:
    bool busy;
};

/** A driver with three devices, the first its default; the names in busy will not open. */
class ScriptedDeviceType : public juce::AudioIODeviceType
{
public:
    // The low default rate keeps loop buffers small: 30 seconds are just 30000 samples.
    ScriptedDeviceType (juce::StringArray busyNames, double rate = 1000.0, int block = 16)
        : juce::AudioIODeviceType ("Scripted"), busy (std::move (busyNames)), sampleRate (rate), blockSize (block)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return names; }
    // Index 0 is Default Card, the one the host falls back to.
    int getDefaultDeviceIndex (bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? names.indexOf (device->getName()) : -1;
    }

    // Either side being busy makes the whole device refuse. The caller owns the returned object,
    // as the JUCE interface demands.
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
    {
        const bool isBusy = busy.contains (output) || busy.contains (input);
        return new ScriptedDevice (output.isNotEmpty() ? output : input, isBusy, sampleRate, blockSize);
    }

    const juce::StringArray names { "Default Card", "Busy Card", "Other Card" };

private:
    juce::StringArray busy;
    double sampleRate;
    int blockSize;
};

TEST_F (NoDeviceHost, ASavedDeviceThatWillNotOpenFallsBackToTheDefaultAndStaysSaved)
{
    struct Case
    {
        const char* output;
        const char* input;
        juce::StringArray busy;
        const char* error;
        const char* opened;
        const char* fallbackLine;
    };

    const char* const busyLine = "Audio device Busy Card could not be opened (Device or resource busy); using Default Card";

    // An empty name stands for the driver's default. One busy card on either side moves the host
    // to Default Card. If that is busy too, the fallback line is still logged but the opening ends
    // with the error. In the last case the default was the first choice, so there is no fallback
    // to announce.
    const Case cases[] = {
        { "Busy Card", "", { "Busy Card" }, "", "Default Card", busyLine },
        { "", "Busy Card", { "Busy Card" }, "", "Default Card", busyLine },
        { "Other Card", "Other Card", { "Busy Card" }, "", "Other Card", nullptr },
        { "Busy Card", "Busy Card", { "Busy Card", "Default Card" }, "Device or resource busy", "", busyLine },
        { "", "", { "Default Card" }, "Device or resource busy", "", nullptr },
    };

    auto& settings = AppSettings::get();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.output) + "/" + c.input + " busy " + c.busy.joinIntoString (","));
        settings.setValue ("audioDriver", "Scripted");
        settings.setValue ("outputDevice", juce::String (c.output));
        settings.setValue ("inputDevice", juce::String (c.input));

        LoopEngine otherEngine;
        StandaloneAudioHost other (otherEngine, calibrator);
        juce::StringArray otherLines;
        other.onLog = [&] (const juce::String& line) { otherLines.add (line); };
        // The driver has to be registered before the opening, which looks up the saved name among
        // the known types.
        other.getDeviceManager().addAudioDeviceType (std::make_unique<ScriptedDeviceType> (c.busy));

        EXPECT_EQ (other.openAudioDevice (2), c.error);
        EXPECT_EQ (other.getCurrentDeviceName(), c.opened);

        juce::StringArray expected ("Restoring audio driver: Scripted");

        if (c.fallbackLine != nullptr)
            expected.add (c.fallbackLine);

        // The whole log is compared: an opening by itself writes no device start lines.
        EXPECT_EQ (otherLines, expected);

        // The saved choice is tried again at the next start.
        EXPECT_EQ (settings.getValue ("outputDevice"), c.output);
        EXPECT_EQ (settings.getValue ("inputDevice"), c.input);
        // Closed while the string array that the log sink refers to still exists.
        other.closeDevice();
    }
}

TEST_F (NoDeviceHost, LoopBuffersThatCannotBeAllocatedFailTheOpening)
{
    if (! bramble::test::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not available under the sanitizers";

    AppSettings::get().setValue ("audioDriver", "Scripted");
    AppSettings::get().setValue ("outputDevice", "Other Card");
    host.getDeviceManager().addAudioDeviceType (std::make_unique<ScriptedDeviceType> (juce::StringArray()));

    // Buffers sized for another rate, and the kits already built at the device's rate.
    engine.addTrack();
    // The order matters. Preparing at 2000 Hz and building the buffers gives them the wrong size
    // for the device; preparing again at 1000 Hz changes the rate but leaves those buffers, so the
    // opening has to allocate new ones.
    engine.prepare (2000.0, 16, 2);
    ASSERT_TRUE (engine.prepareLoopBuffer (false));
    engine.prepare (1000.0, 16, 2);

    {
        // The failure is limited to this block, so that the second opening below can succeed.
        const bramble::test::ScopedAllocationFailure failure (200000);
        EXPECT_EQ (host.openAudioDevice (2), "out of memory for the loop buffers");
    }

    // The failed opening left the old buffer in place: 60000 samples, 30 seconds at 2000 Hz. After
    // the successful one it is 30000, the same 30 seconds at 1000 Hz.
    EXPECT_EQ (engine.getTrack (0)->getCapacity(), 60000);
    EXPECT_EQ (host.openAudioDevice (2), "");
    EXPECT_EQ (engine.getTrack (0)->getCapacity(), 30000);
    host.closeDevice();
}

//==============================================================================
/** A host whose MIDI inputs are a list the test controls; held inputs will not open. */
class ScriptedMidiHost : public StandaloneAudioHost
{
public:
    using StandaloneAudioHost::StandaloneAudioHost;

    juce::Array<juce::MidiDeviceInfo> system;
    // Identifiers in held refuse to open; the other two sets record what the host achieved.
    std::set<juce::String> held, enabled, attached;
    juce::StringArray detachCalls;

protected:
    juce::Array<juce::MidiDeviceInfo> getAvailableMidiInputs() override { return system; }

    void enableMidiInput (const juce::String& id) override
    {
        // A refusal is silent, as there is no return value. The host can learn of it just by
        // asking isMidiInputEnabled afterwards.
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
        // Recorded even when the input was not attached, so a needless detach would be seen.
        detachCalls.add (id);
    }
};

// Follows one host through the life of its inputs: setup with none, setup with one held by another
// program, a retry that fails, a retry that works, and teardown. The steps build on each other,
// because the host remembers which inputs were busy and which it attached.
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
    // Still held: the retry reports no change and stays quiet, so repeated attempts do not fill
    // the log.
    EXPECT_FALSE (host.retryBusyMidiInputs());
    EXPECT_TRUE (lines.isEmpty());

    host.held.clear();
    EXPECT_TRUE (host.retryBusyMidiInputs());
    EXPECT_EQ (lines, juce::StringArray ("MIDI input opened on retry: id-b"));
    EXPECT_TRUE (host.getBusyMidiInputIdentifiers().isEmpty());
    // Opening alone is not enough: the retry also has to attach the input, or its messages would
    // go nowhere.
    EXPECT_EQ (host.attached.count ("id-b"), 1u);

    // Two inputs leave the system's list; the engine must still come off all three.
    host.system = { juce::MidiDeviceInfo ("Synth B", "id-b") };
    // The teardown has to work from the host's own record of attached inputs; going by the
    // system's list would detach id-b and leave the other two attached.
    host.teardownMidiInputs();
    EXPECT_TRUE (host.attached.empty());
    // Sorted because the order of detaching does not matter here.
    host.detachCalls.sort (false);
    EXPECT_EQ (host.detachCalls, juce::StringArray ({ "id-a", "id-b", "id-c" }));

    host.detachCalls.clear();
    host.teardownMidiInputs();
    // The first teardown emptied the record, so a second one has nothing to detach.
    EXPECT_TRUE (host.detachCalls.isEmpty());
}

} // namespace
