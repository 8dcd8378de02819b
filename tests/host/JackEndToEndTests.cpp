/*
 * Runs StandaloneAudioHost and LoopEngine against a real jackd process on its dummy driver, from
 * opening the device to recording a loop. The fixture starts the server, then builds a host whose
 * log lines land in an array the tests compare. Each test opens the device first and registers the
 * callback only when it needs audio. Audio runs on JACK's own thread, so results are awaited with
 * timeouts, and the message loop is run while waiting for log lines.
 */
#include "JackDummyServer.h"
#include "TestEnvironment.h"

#include "core/AppSettings.h"
#include "engine/LoopEngine.h"
#include "host/StandaloneAudioHost.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{

using bramble::test::JackDummyServer;

//==============================================================================
/** A host on a private JACK dummy server; the server goes last, whatever the test did. */
class JackEndToEnd : public ::testing::Test
{
protected:
    // A skip or a failed assertion returns from here at once and the test body does not run, but
    // TearDown still does, with host left null.
    void SetUp() override
    {
        BRAMBLE_SKIP_WITHOUT_JACKD();

        server = std::make_unique<JackDummyServer>();
        ASSERT_TRUE (server->isRunning()) << server->getOutput();
        host = makeHost (engine, lines);
    }

    void TearDown() override
    {
        if (host != nullptr)
        {
            // The callback is taken off before the device closes, and the host is gone before the
            // fixture's members, the server among them, are destroyed.
            host->unregisterCallback();
            host->teardownMidiInputs();
            host->closeDevice();
            host.reset();
        }
    }

    std::unique_ptr<StandaloneAudioHost> makeHost (LoopEngine& e, juce::StringArray& sink)
    {
        auto h = std::make_unique<StandaloneAudioHost> (e, calibrator);
        // The sink is captured by reference, as the engine is passed by reference, so a caller
        // must declare both before the host that uses them. All hosts made here share the
        // fixture's one calibrator.
        h->onLog = [&sink] (const juce::String& line) { sink.add (line); };
        return h;
    }

    /** Opens h's device. A client that cannot reach the running server (another run's server
        starting or ending at that moment) tries again, its lines of the failed try dropped.
    */
    juce::String openDevice (StandaloneAudioHost& h, int numInputs, juce::StringArray& sink)
    {
        for (int attempt = 1;; ++attempt)
        {
            const auto error = h.openAudioDevice (numInputs);

            // Success is an empty error and leaves here too, like any error other than the missing
            // client. A retry also needs the server to list its ports, since waiting cannot help
            // when it is down. At most five opens are made, with four pauses of 200 ms between
            // them.
            if (error != kNoClientError || attempt >= kOpenAttempts || ! server->listPorts().contains ("system:playback_1"))
                return error;

            // The half-opened device is closed before the next try. The whole sink is cleared, so
            // lines a caller wants to keep must be read before openDevice.
            h.closeDevice();
            sink.clear();
            juce::Thread::sleep (200);
        }
    }

    // Compared with the framework's error text as a whole; if that wording differs, the first
    // failure is returned without a retry.
    static constexpr const char* kNoClientError = "No JACK client running";
    static constexpr int kOpenAttempts = 5;

    /** Runs the message loop until line (a prefix) has been logged. */
    bool waitForLine (const juce::String& prefix, int timeoutMs = 3000, int count = 1)
    {
        return bramble::test::waitUntil (
            [&] {
                // The test runs on the message thread, so anything posted to it would stay
                // undelivered if this only slept. Each poll dispatches for 5 ms, then counts the
                // matches logged since lines was last cleared.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
                return linesStartingWith (prefix).size() >= count;
            },
            timeoutMs);
    }

    juce::StringArray linesStartingWith (const juce::String& prefix) const
    {
        juce::StringArray result;

        for (const auto& line : lines)
            if (line.startsWith (prefix))
                result.add (line);

        return result;
    }

    // Members are destroyed in reverse order: the host before the lines, calibrator and engine it
    // refers to, and the server after them all.
    std::unique_ptr<JackDummyServer> server;
    LoopEngine engine;
    LatencyCalibrator calibrator;
    juce::StringArray lines;
    std::unique_ptr<StandaloneAudioHost> host;
};

//==============================================================================
TEST_F (JackEndToEnd, WithoutSettingsTheServersDeviceOpensAndTheSetupIsLogged)
{
    // 32 inputs are asked for although the server has two; the checks below expect just the two
    // that exist.
    ASSERT_EQ (openDevice (*host, 32, lines), "");

    EXPECT_EQ (host->getCurrentDriverName(), "JACK");
    EXPECT_EQ (host->getCurrentDeviceName(), "system");
    EXPECT_EQ (host->getCurrentOutputDeviceName(), "system");
    EXPECT_EQ (host->getCurrentInputDeviceName(), "system");
    EXPECT_EQ (host->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (host->getCurrentBufferSize(), 256);
    EXPECT_EQ (host->getActiveInputChannelNames(), juce::StringArray ({ "capture_1", "capture_2" }));
    EXPECT_EQ (host->getNumDeviceOutputChannels(), 2);
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
    EXPECT_EQ (engine.getBlockSize(), 256);
    EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");

    host->logCurrentSetup();
    host->logAvailableDeviceTypes();
    // Prefixes, so that the x-run count may vary. The callback latency is one period: 256 / 48000
    // s is 5.33 ms.
    const juce::StringArray expected = {
        "Selected audio driver: JACK",
        "Selected output device: system",
        "Selected input device: system",
        "Selected sample rate: 48000 Hz",
        "Selected buffer size: 256 samples",
        "Selected callback latency: 5.33 ms",
        "Selected channel mode: input default, output default",
        "Open device: system, active inputs 2, active outputs 2, callback latency 5.33 ms, x-runs ",
        "Available audio drivers: ALSA, JACK",
        "Driver ALSA outputs: (none)",
        "Driver ALSA inputs: (none)",
        "Driver JACK outputs: system",
        "Driver JACK inputs: system",
    };

    // An assertion rather than an expectation, because the loop below indexes lines by the
    // expected size.
    ASSERT_EQ (lines.size(), expected.size()) << lines.joinIntoString ("\n");

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE (lines[i].startsWith (expected[i])) << lines[i];

    // Cleared so that the start lines sit at index 0 to 2. They are read without running the
    // message loop, so registerCallback must log them before it returns.
    lines.clear();
    host->registerCallback();
    // The framework takes the latencies from the server's ports: the period and more.
    const int latency = engine.getRecordLatencySamples();
    EXPECT_GE (latency, 3 * 256);
    // The text is built from the latency the engine reports, so both must agree: 768 samples, for
    // example, would read 16.0 ms.
    EXPECT_EQ (lines[0], "Audio device starting: system, 48000 Hz, block 256, round-trip latency " + juce::String (latency) + " samples ("
                             + juce::String (latency * 1000.0 / 48000.0, 1) + " ms)");
    EXPECT_EQ (lines[1], "Device inputs: 2 active of 2 (capture_1, capture_2)");
    EXPECT_EQ (lines[2], "Device outputs: 2 active of 2 (playback_1, playback_2)");

    ASSERT_TRUE (waitForLine ("First audio callback: "));
    // Comparing with a one-element array also proves that the line was logged once, not for every
    // block.
    EXPECT_EQ (linesStartingWith ("First audio callback: "), juce::StringArray ("First audio callback: 2 input ch, 2 output ch, 256 samples/block"));

    // The dummy driver captures silence.
    ASSERT_TRUE (waitForLine ("Input 1/2 check: ", 5000));
    // 96000 samples are two seconds at 48000 Hz, which is why the wait above is longer than the
    // default.
    EXPECT_EQ (linesStartingWith ("Input 1/2 check: ")[0],
               "Input 1/2 check: both silent, can't tell, 0 of 96000 samples differ, level 1 -120.0 dB, 2 -120.0 dB");
}

TEST_F (JackEndToEnd, TheSavedDriverDevicesAndBufferSizeAreRestored)
{
    struct Case
    {
        const char* driver;
        const char* output;
        const char* input;
        int bufferSize;
        const char* driverLine;
    };

    // Missing devices and a buffer size of 0 fall back to "system" and 256 without a line of their
    // own. An unavailable driver falls back to JACK and is named in the log.
    const Case cases[] = {
        { "JACK", "system", "system", 256, "Restoring audio driver: JACK" },
        { "JACK", "gone", "gone too", 0, "Restoring audio driver: JACK" },
        { "ALSA", "system", "system", 256, "Saved audio driver unavailable: ALSA" },
        { "NoSuchDriver", "", "", 0, "Saved audio driver unavailable: NoSuchDriver" },
    };

    for (const auto& c : cases)
    {
        // These settings outlive a single case, so every case writes all four keys and inherits
        // nothing from the one before.
        auto& settings = AppSettings::get();
        settings.setValue ("audioDriver", juce::String (c.driver));
        settings.setValue ("outputDevice", juce::String (c.output));
        settings.setValue ("inputDevice", juce::String (c.input));
        settings.setValue ("bufferSize", c.bufferSize);

        // Declared before the host so that they outlive it. A fresh host is needed for each case,
        // since the saved values are applied when its device is opened.
        LoopEngine otherEngine;
        juce::StringArray otherLines;
        auto other = makeHost (otherEngine, otherLines);

        EXPECT_EQ (openDevice (*other, 2, otherLines), "") << c.driver;
        EXPECT_EQ (otherLines, juce::StringArray (c.driverLine));
        EXPECT_EQ (other->getCurrentDriverName(), "JACK") << c.driver;
        EXPECT_EQ (other->getCurrentOutputDeviceName(), "system") << c.output;
        EXPECT_EQ (other->getCurrentInputDeviceName(), "system") << c.input;
        EXPECT_EQ (other->getCurrentBufferSize(), 256);
        // No callback was registered on this host, so closing the device is all it needs before
        // the next case opens its own.
        other->closeDevice();
    }
}

TEST_F (JackEndToEnd, RescanStartsTheDeviceAgainWithTheCallbackStillRegistered)
{
    ASSERT_EQ (openDevice (*host, 2, lines), "");
    host->registerCallback();
    ASSERT_TRUE (waitForLine ("First audio callback: "));

    // Cleared after the first start, so the lines below, including the second "First audio
    // callback: ", can only come from the rescan.
    lines.clear();
    host->rescanDevices();

    EXPECT_EQ (lines[0], "Rescanning audio + MIDI devices");
    // The order matters: the running device stops, the MIDI inputs are set up again, and only then
    // does audio start.
    EXPECT_EQ (lines[1], "Audio device stopped");
    EXPECT_EQ (lines[2], "MIDI inputs enabled: 0 of 0");
    EXPECT_TRUE (lines[3].startsWith ("Audio device starting: system, 48000 Hz, block 256")) << lines[3];
    // Index 3 to 5 hold the three start lines (device, inputs, outputs), so the setup report
    // begins at 6 and ends with the "Open device: " line.
    EXPECT_EQ (lines[6], "Selected audio driver: JACK");
    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("Open device: system")) << lines.joinIntoString ("\n");
    EXPECT_EQ (host->getCurrentDeviceName(), "system");

    ASSERT_TRUE (waitForLine ("First audio callback: "));
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
}

TEST_F (JackEndToEnd, WhenTheServerGoesAwayTheDeviceStopsAndTheHostStillClosesAndGoes)
{
    ASSERT_EQ (openDevice (*host, 2, lines), "");
    host->registerCallback();
    ASSERT_TRUE (waitForLine ("First audio callback: "));

    lines.clear();
    // Destroying the server object ends jackd and waits for it, while the host still has its
    // device open and its callback registered.
    server.reset();

    ASSERT_TRUE (waitForLine ("Audio device stopped", 5000)) << lines.joinIntoString ("\n");
    // A lost server must be reported once, even if the loss is noticed in more than one place.
    EXPECT_EQ (linesStartingWith ("Audio device stopped").size(), 1);
    EXPECT_EQ (engine.getSampleRate(), 0.0);

    // Done here and not left to TearDown, so that closing without a server is part of the test;
    // the reset leaves host null and TearDown then skips it.
    host->unregisterCallback();
    host->closeDevice();
    host.reset();
}

TEST_F (JackEndToEnd, ALatencyMeasurementThroughALoopbackSeesExactlyOnePeriod)
{
    ASSERT_EQ (openDevice (*host, 2, lines), "");
    host->registerCallback();
    ASSERT_TRUE (waitForLine ("First audio callback: "));
    // Joins the host's first output to its first input inside the server, so a sample played in
    // one period is captured in the next.
    ASSERT_TRUE (server->connect ("Brambletune:out_1", "Brambletune:in_1")) << server->listPorts().joinIntoString (" ");

    // The second round shows that a measurement can be repeated on a running device once the
    // positions and the state are set back.
    for (int round = 0; round < 2; ++round)
    {
        calibrator.sampleRate = 48000.0;
        calibrator.stimulus.setSize (1, 1920);
        calibrator.stimulus.clear();
        // A single sample of 0.9 in 1920 samples (40 ms) of silence, so its place in the capture
        // is the delay itself. The capture of 28800 samples lasts 0.6 s.
        calibrator.stimulus.setSample (0, 0, 0.9f);
        calibrator.capture.setSize (1, 28800);
        calibrator.capture.clear();
        calibrator.stimulusPos = 0;
        calibrator.capturePos = 0;
        // Set last: the running audio callback may use the buffers and positions from this moment,
        // so they must be complete. The test reads the capture only after the state has become
        // kCaptured.
        calibrator.measureState = LatencyCalibrator::kMeasuring;

        ASSERT_TRUE (bramble::test::waitUntil ([&] { return calibrator.measureState.load() == LatencyCalibrator::kCaptured; }, 3000));

        int lag = -1;

        // Stops at the first sample above 0.5, well under the 0.9 pulse and well over the silence
        // around it.
        for (int i = 0; i < calibrator.capture.getNumSamples() && lag < 0; ++i)
            if (std::abs (calibrator.capture.getSample (0, i)) > 0.5f)
                lag = i;

        EXPECT_EQ (lag, JackDummyServer::kPeriod);
        EXPECT_FLOAT_EQ (calibrator.capture.getSample (0, lag), 0.9f);
        // With a lag of 256 this covers the 28543 samples from 257 on. If the host passed its
        // input on to its output, the cable would bring the pulse back at 512 and fail this.
        EXPECT_EQ (calibrator.capture.getMagnitude (0, lag + 1, 28800 - lag - 1), 0.0f);
        calibrator.measureState = LatencyCalibrator::kIdle;
    }
}

TEST_F (JackEndToEnd, TheEngineRecordsALoopFromTheDeviceInputAndPlaysItBack)
{
    ASSERT_EQ (openDevice (*host, 2, lines), "");
    engine.syncRecord = false;
    engine.addTrack();
    host->registerCallback();
    ASSERT_TRUE (waitForLine ("First audio callback: "));

    // The test tone leaves the outputs and comes back at the inputs.
    ASSERT_TRUE (server->connect ("Brambletune:out_1", "Brambletune:in_1"));
    ASSERT_TRUE (server->connect ("Brambletune:out_2", "Brambletune:in_2"));
    host->setToneEnabled (true);
    // 100 ms is about 18 periods, enough for the tone to go round through the server, so the
    // recording does not begin with silence.
    juce::Thread::sleep (100);

    auto& track = *engine.getTrack (0);
    // The press is only a request that the audio side picks up later, so the test waits for the
    // state to change before it goes on.
    track.pressRequest = true;
    ASSERT_TRUE (bramble::test::waitUntil ([&] { return track.state.load() == LoopStateMachine::State::Recording; }, 1000));
    // The exchange also clears the event, so the check after the second press cannot be met by
    // this one.
    EXPECT_EQ (track.pendingEvent.exchange (0), (int) LoopStateMachine::Event::RecordingStarted);

    // Half a second of recording, however late this thread wakes.
    ASSERT_TRUE (bramble::test::waitUntil ([&] { return track.getRecordedLength() >= 48000 / 2; }, 3000));
    track.pressRequest = true;
    ASSERT_TRUE (bramble::test::waitUntil ([&] { return track.state.load() == LoopStateMachine::State::Playing; }, 1000));
    EXPECT_EQ (track.pendingEvent.exchange (0), (int) LoopStateMachine::Event::PlaybackStarted);
    host->setToneEnabled (false);

    // About half a second of the tone went into the loop.
    const int length = track.length.load();
    // The wait above ends at 24000 samples or more. The limits of 19200 and 38400 (0.4 s and 0.8
    // s) leave room for polling and for the time the second press takes to act.
    EXPECT_GT (length, 48000 * 4 / 10);
    EXPECT_LT (length, 48000 * 8 / 10);

    {
        engine.runWithAudioHeldOff ([&] {
            // The callback is still playing this track, so its buffer is read with audio held off.
            // The tone's peak of 0.12 must be found in both channels, which needs both cables.
            EXPECT_NEAR (track.loopBuffer.getMagnitude (0, 0, length), 0.12f, 0.005f);
            EXPECT_NEAR (track.loopBuffer.getMagnitude (1, 0, length), 0.12f, 0.005f);
        });
    }

    // And it plays back through the device.
    track.outputPeak = 0.0f;
    // The peak was zeroed just before, so only a block played after that can raise it. The limit
    // of 0.1 lies a little under the recorded 0.12.
    ASSERT_TRUE (bramble::test::waitUntil ([&] { return track.outputPeak.load() > 0.1f; }, 1000));
    EXPECT_EQ (track.state.load(), LoopStateMachine::State::Playing);
}

} // namespace
