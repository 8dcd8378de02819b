/*
 * Runs calibration against a real JACK server: MainComponent on a StandaloneAudioHost opens a
 * client on a private dummy server, whose ports the tests list and wire together. The fixture
 * opens the audio, and the tests then drive widgets or start a measurement. Results arrive through
 * the audio thread and the message loop, so the tests wait with pumpUntil and read the outcome
 * from the log, the engine and AppSettings.
 */
#include "MainComponentFixture.h"
#include "TestEnvironment.h"
#include "host/JackDummyServer.h"

#include "core/AppSettings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::JackDummyServer;
using bramble::test::LogMark;

constexpr const char* kKey = "latencyCalMs_system";

//==============================================================================
/** The main component on the program's own audio host over a private JACK dummy server, its
    UI tick running on the message loop.
*/
class JackEndToEndCalibration : public ::testing::Test
{
protected:
    // Host and component are rebuilt for every attempt, and a failed open is recognised only by
    // its log line. After five failures main is null; the fatal check on the sample rate then
    // keeps the test body from running.
    void SetUp() override
    {
        BRAMBLE_SKIP_WITHOUT_JACKD();

        server = std::make_unique<JackDummyServer>();
        ASSERT_TRUE (server->isRunning()) << server->getOutput();
        AppSettings::get().removeValue (kKey);

        // A client can miss a server that another run is starting or ending: try again.
        for (int attempt = 1; attempt <= kOpenAttempts; ++attempt)
        {
            host = std::make_unique<StandaloneAudioHost> (engine, calibrator);
            main = std::make_unique<MainComponent> (engine, *host, calibrator, false);
            Access::microphoneRequest (*main) = [] (std::function<void (bool)> answer) { answer (true); };
            const LogMark mark;
            main->startAudioInitialisation ({});

            if (! mark.lines().joinIntoString ("\n").contains ("Audio init failed"))
                break;

            // The component was given the host by reference, so it has to go first.
            main = nullptr;
            host = nullptr;
            juce::Thread::sleep (200);
        }

        ASSERT_TRUE (pumpUntil ([this] { return engine.getSampleRate() > 0.0; }, 3000));
    }

    void TearDown() override
    {
        main = nullptr;
        host = nullptr;
    }

    // Runs the message loop 5 ms at a time between checks, as the UI tick and asynchronous
    // callbacks run only while messages are being dispatched.
    static bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
    {
        return bramble::test::waitUntil (
            [&] {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
                return done();
            },
            timeoutMs);
    }

    static constexpr int kOpenAttempts = 5;

    // Members are destroyed in reverse order, so the server outlives its client unless a test
    // resets it itself.
    std::unique_ptr<JackDummyServer> server;
    LoopEngine engine;
    LatencyCalibrator calibrator;
    std::unique_ptr<StandaloneAudioHost> host;
    std::unique_ptr<MainComponent> main;
};

//==============================================================================
TEST_F (JackEndToEndCalibration, ABufferSizeTheServerKeepsIsSaidOnTheAudioPage)
{
    Access::bufferBox (*main).setText ("512", juce::sendNotificationSync);
    // The box may go back to the server's 256 only after messages have run, so this waits.
    ASSERT_TRUE (pumpUntil ([this] { return Access::bufferBox (*main).getText() == "256"; }, 3000)) << Access::bufferBox (*main).getText();

    EXPECT_EQ (host->getCurrentBufferSize(), 256);
    EXPECT_EQ (Access::buildSettingsPanel (*main)->audioNoteLabel.getText(),
               "The JACK server keeps its own buffer size: 256 samples at 48000 Hz, not 512.");
}

TEST_F (JackEndToEndCalibration, TheClientAndItsPortsCarryTheProgramsName)
{
    const auto ports = server->listPorts();

    for (const auto* port : { "Brambletune:in_1", "Brambletune:in_2", "Brambletune:out_1", "Brambletune:out_2" })
        EXPECT_TRUE (ports.contains (port)) << port << " in " << ports.joinIntoString (" ");

    for (const auto& port : ports)
        EXPECT_TRUE (port.startsWith ("system:") || port.startsWith ("Brambletune:")) << port;
}

TEST_F (JackEndToEndCalibration, ALoopbackIsMeasuredWithConfidenceAndStoredForTheDevice)
{
    // Wiring outputs to inputs lets the capture hear the stimulus with no speaker or microphone.
    ASSERT_TRUE (server->connect ("Brambletune:out_1", "Brambletune:in_1")) << server->listPorts().joinIntoString (" ");
    ASSERT_TRUE (server->connect ("Brambletune:out_2", "Brambletune:in_2"));
    const LogMark mark;

    Access::calibrateButton (*main).triggerClick();
    // Matches success, failure and abandonment alike, so a measurement that goes wrong ends the
    // wait early; the colon checked below marks success.
    ASSERT_TRUE (pumpUntil ([&] { return mark.lines().joinIntoString ("\n").contains ("Latency calibration"); }, 5000));

    const auto lines = mark.lines();
    juce::String found;

    for (const auto& line : lines)
        if (line.startsWith ("Latency calibration"))
            found = line;

    ASSERT_TRUE (found.startsWith ("Latency calibration: ")) << lines.joinIntoString ("\n");
    EXPECT_GE (found.fromLastOccurrenceOf ("confidence ", false, false).getDoubleValue(), 0.90) << found;

    const auto lag = engine.getRecordLatencySamples();
    EXPECT_GT (lag, 0);
    // The setting holds milliseconds: a lag of 480 samples would be stored as 480 * 1000 / 48000 =
    // 10.0.
    EXPECT_NEAR (AppSettings::get().getDoubleValue (kKey), lag * 1000.0 / 48000.0, 1.0e-9);
    EXPECT_TRUE (Access::calibrateButton (*main).isEnabled());
}

TEST_F (JackEndToEndCalibration, AServerKilledDuringAMeasurementEndsItAfterTwoSeconds)
{
    const LogMark mark;

    Access::startCalibration (*main);
    server.reset();

    // Two seconds without audio must pass before the measurement is given up; the 6 s limit leaves
    // room for slow ticks.
    ASSERT_TRUE (pumpUntil ([&] { return mark.contains ("Latency calibration abandoned: no audio for 2 s"); }, 6000))
        << mark.lines().joinIntoString ("\n");
    EXPECT_EQ (calibrator.measureState.load(), LatencyCalibrator::kIdle);
    EXPECT_TRUE (Access::calibrateButton (*main).isEnabled());
    EXPECT_EQ (Access::calibrationHint (*main).getText(), "Calibration stopped - the audio device stopped during the measurement.");
    EXPECT_FALSE (AppSettings::get().containsKey (kKey));
}

} // namespace
