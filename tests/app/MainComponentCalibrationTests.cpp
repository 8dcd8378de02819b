/*
 * Tests the latency calibration without audio hardware: starting, analysing, storing and giving
 * up. The usual path is startCalibration, which fills the stimulus and sets the state to
 * kMeasuring; capture, which plays the audio thread's part and sets kCaptured; then a tick or
 * finishCalibration, which analyses the capture and returns the state to kIdle. That order
 * matters, as echo reads the stimulus that the start has made. Results are seen in the engine's
 * record latency, the hint, the button, the log and the AppSettings entry for the device.
 */
#include "MainComponentFixture.h"

#include "core/AppSettings.h"
#include "host/LatencyMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using Access = MainComponentTestAccess;
using bramble::LatencyMeasurement;
using bramble::test::FakeDeviceBackend;
using bramble::test::LogMark;

constexpr const char* kDevice = "Fake Device";
constexpr const char* kKey = "latencyCalMs_Fake Device";
constexpr const char* kFailedHint = "Calibration failed - the mic couldn't hear the chirp.";
constexpr const char* kStoppedHint = "Calibration stopped - the audio device stopped during the measurement.";
constexpr const char* kAbandonedLine = "Latency calibration abandoned: no audio for 2 s";

// The tables run at a low rate: the analysis is a direct sum over every lag.
constexpr double kLowRate = 8000.0;

//==============================================================================
/** A main component on a running fake device; engines are shared by the cases of a table,
    as preparing one loads every drum sample.
*/
struct Calibration
{
    // Removes the stored value first, so that a case can tell whether its own measurement wrote
    // one. The engine is held by reference and has to outlive this object; its record latency
    // carries over from one case to the next.
    explicit Calibration (LoopEngine& engineToUse) : engine (engineToUse)
    {
        AppSettings::get().removeValue (kKey);
        backend.deviceName = kDevice;
        main = std::make_unique<MainComponent> (engine, backend, calibrator, true);
    }

    // Preparing the engine is what makes it count as a running device: its rate is the one a
    // measurement takes over.
    static std::unique_ptr<LoopEngine> running (double rate)
    {
        auto engine = std::make_unique<LoopEngine>();
        engine->prepare (rate, 256, 2);
        return engine;
    }

    /** What the audio thread does: the capture filled with fill (index to value) and ended. */
    void capture (const std::function<float (int)>& fill)
    {
        auto* samples = calibrator.capture.getWritePointer (0);

        for (int i = 0; i < calibrator.capture.getNumSamples(); ++i)
            samples[i] = fill (i);

        calibrator.capturePos = calibrator.capture.getNumSamples();
        calibrator.measureState = LatencyCalibrator::kCaptured;
    }

    /** The stimulus coming back after lag samples, at gain. */
    std::function<float (int)> echo (int lag, float gain = 1.0f)
    {
        // Shifts the stimulus right: with lag 480, capture index 480 gets stimulus sample 0, and
        // indexes before it or past the stimulus end get silence. The stimulus is read when the
        // function runs, not when it is made, so this object must still exist then.
        return [this, lag, gain] (int i) {
            const auto k = i - lag;
            return k >= 0 && k < calibrator.stimulus.getNumSamples() ? gain * calibrator.stimulus.getSample (0, k) : 0.0f;
        };
    }

    juce::String hint() { return Access::calibrationHint (*main).getText(); }

    LoopEngine& engine;
    LatencyCalibrator calibrator;
    FakeDeviceBackend backend;
    std::unique_ptr<MainComponent> main;
};

//==============================================================================
TEST (MainComponentCalibration, TheChirpStartsAndEndsSilentFadesAndRises)
{
    struct Case
    {
        double rate;
        int length, fade;
    };

    // The chirp lasts 40 ms and each fade 5 ms: at 44100 Hz that is 1764 samples and 220.5, cut to
    // 220. At 10 Hz, 40 ms is less than one sample, and the length stays at the minimum of 1.
    for (const auto& c : { Case { 48000.0, 1920, 240 }, Case { 44100.0, 1764, 220 }, Case { 96000.0, 3840, 480 }, Case { 10.0, 1, 1 } })
    {
        juce::AudioBuffer<float> chirp;
        LatencyMeasurement::fillChirp (chirp, c.rate);

        ASSERT_EQ (chirp.getNumChannels(), 1);
        ASSERT_EQ (chirp.getNumSamples(), c.length) << c.rate;
        const auto* x = chirp.getReadPointer (0);
        EXPECT_EQ (x[0], 0.0f) << c.rate;
        EXPECT_EQ (x[c.length - 1], 0.0f) << c.rate;
        EXPECT_LE (chirp.getMagnitude (0, 0, c.length), 0.5f) << c.rate;

        if (c.length < 4 * c.fade)
            continue;

        // Leaves out both fades, 240 + 240 of 1920 samples at 48000 Hz, so the peak near 0.5 has
        // to come from the middle.
        EXPECT_GT (chirp.getMagnitude (0, c.fade, c.length - 2 * c.fade), 0.49f) << c.rate;

        for (int i = 0; i < c.fade; ++i)
        {
            // Holds the fades under a straight ramp: at i = 120 of 240 the limit is 0.5 * 120 /
            // 240 = 0.25. The small addition allows for float rounding.
            ASSERT_LE (std::abs (x[i]), 0.5f * (float) i / (float) c.fade + 1.0e-6f) << c.rate << " in " << i;
            ASSERT_LE (std::abs (x[c.length - 1 - i]), 0.5f * (float) i / (float) c.fade + 1.0e-6f) << c.rate << " out " << i;
        }

        // From 500 to 5000 Hz: the second half crosses zero far more often than the first.
        const auto crossings = [x] (int from, int to) {
            int count = 0;

            for (int i = from + 1; i < to; ++i)
                count += (x[i - 1] < 0.0f) != (x[i] < 0.0f) ? 1 : 0;

            return count;
        };

        // Even a linear sweep averages 1625 Hz in the first half and 3875 Hz in the second, a
        // ratio of about 2.4, so the factor of 2 holds.
        EXPECT_GT (crossings (c.length / 2, c.length), 2 * crossings (0, c.length / 2)) << c.rate;
    }

    // Refilled at the same size, the buffer keeps its memory.
    juce::AudioBuffer<float> chirp;
    LatencyMeasurement::fillChirp (chirp, 48000.0);
    const auto* before = chirp.getReadPointer (0);
    LatencyMeasurement::fillChirp (chirp, 48000.0);
    EXPECT_EQ (chirp.getReadPointer (0), before);
}

TEST (MainComponentCalibration, APressStartsOneMeasurementAndASecondPressLeavesItAlone)
{
    const auto engine = Calibration::running (48000.0);
    Calibration c (*engine);

    Access::startCalibration (*c.main);

    EXPECT_EQ (c.calibrator.measureState.load(), LatencyCalibrator::kMeasuring);
    EXPECT_EQ (c.calibrator.sampleRate, 48000.0);
    EXPECT_EQ (c.calibrator.stimulus.getNumSamples(), 1920);
    // 28800 samples are 0.6 s at 48000 Hz, which leaves room after the 1920-sample chirp for a
    // late echo.
    EXPECT_EQ (c.calibrator.capture.getNumSamples(), 28800);
    EXPECT_FALSE (Access::calibrateButton (*c.main).isEnabled());
    EXPECT_EQ (c.hint(), "Measuring... keep the mic near the speaker.");

    // The audio thread has begun: a second press must not rewind or clear its capture.
    c.calibrator.capture.setSample (0, 3, 0.25f);
    c.calibrator.capturePos = 4;
    c.calibrator.stimulusPos = 4;
    Access::startCalibration (*c.main);

    EXPECT_EQ (c.calibrator.capturePos.load(), 4);
    EXPECT_EQ (c.calibrator.stimulusPos, 4);
    EXPECT_EQ (c.calibrator.capture.getSample (0, 3), 0.25f);

    // Without a running device nothing starts.
    LoopEngine stopped;
    Calibration idle (stopped);
    Access::startCalibration (*idle.main);
    EXPECT_EQ (idle.calibrator.measureState.load(), LatencyCalibrator::kIdle);
    EXPECT_EQ (idle.hint(), "No audio device running.");
    EXPECT_TRUE (Access::calibrateButton (*idle.main).isEnabled());
}

TEST (MainComponentCalibration, AnEchoAfter480SamplesIsTenMillisecondsStoredForTheDevice)
{
    const auto engine = Calibration::running (48000.0);
    Calibration c (*engine);
    Access::startCalibration (*c.main);
    // The gain of 0.7 must not show in the result: the confidence below is still 1.00, so it
    // depends on the shape of the echo and not on its level.
    c.capture (c.echo (480, 0.7f));
    const LogMark mark;

    Access::tick (*c.main);

    EXPECT_EQ (c.calibrator.measureState.load(), LatencyCalibrator::kIdle);
    EXPECT_TRUE (Access::calibrateButton (*c.main).isEnabled());
    EXPECT_EQ (c.hint(), "Measured latency: 10.0 ms (480 samples)");
    EXPECT_TRUE (mark.contains ("Latency calibration: 10.0 ms, confidence 1.00")) << mark.lines().joinIntoString ("\n");
    EXPECT_EQ (c.engine.getRecordLatencySamples(), 480);
    // The setting keeps the time, 480 * 1000 / 48000 = 10.0, so it can be turned into 441 samples
    // at 44100 Hz below.
    EXPECT_EQ (AppSettings::get().getDoubleValue (kKey), 10.0);

    // The next start of the device at another rate keeps the time.
    EXPECT_EQ (c.main->loadCalibratedLatencySamples (kDevice, 44100.0), 441);
    EXPECT_EQ (c.main->loadCalibratedLatencySamples ("Other Device", 44100.0), 0);
}

TEST (MainComponentCalibration, AMeasurementThatFindsNothingStoresNothingAndSaysWhy)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        std::function<void (Calibration&)> capture;
        // The exact figure expected in the log, or null where only an upper limit of 0.25 is
        // checked.
        const char* confidence;
    };

    // A good match is not enough: the undelayed copy scores 1.00 and is still refused, because a
    // lag of 0 is no result. The capture cut to the chirp's length leaves no later lag to try.
    const std::vector<Case> cases {
        { "silence", [] (Calibration& c) { c.capture ([] (int) { return 0.0f; }); }, "0.00" },
        { "no delay at all", [] (Calibration& c) { c.capture (c.echo (0)); }, "1.00" },
        { "noise", [] (Calibration& c) {
             juce::Random random (7);
             c.capture ([&random] (int) { return random.nextFloat() - 0.5f; });
         },
          nullptr },
        { "one value not a number", [] (Calibration& c) {
             // At 8000 Hz the echo covers indexes 480 to 799, so 4000 lies far behind it: one bad
             // value is enough even outside the echo.
             auto echo = c.echo (480);
             c.capture ([echo] (int i) { return i == 4000 ? nan : echo (i); });
         },
          "0.00" },
        { "an infinite value", [] (Calibration& c) {
             auto echo = c.echo (480);
             c.capture ([echo] (int i) { return i == 600 ? infinity : echo (i); });
         },
          "0.00" },
        { "a capture no longer than the chirp", [] (Calibration& c) {
             c.calibrator.capture.setSize (1, c.calibrator.stimulus.getNumSamples());
             c.capture (c.echo (0));
         },
          "0.00" },
        { "no rate", [] (Calibration& c) {
             // The rate is cleared only after the capture, since startCalibration sets it.
             c.capture (c.echo (480));
             c.calibrator.sampleRate = 0.0;
         },
          "0.00" },
    };

    const auto engine = Calibration::running (kLowRate);

    for (const auto& test : cases)
    {
        Calibration c (*engine);
        // A marker value: the engine is shared, and 77 still standing afterwards shows that the
        // failed measurement did not change it.
        c.engine.setRecordLatencySamples (77);
        Access::startCalibration (*c.main);
        test.capture (c);
        const LogMark mark;

        Access::finishCalibration (*c.main);

        const auto lines = mark.lines();
        ASSERT_EQ (lines.size(), 1) << test.name << ":\n"
                                    << lines.joinIntoString ("\n");

        // Without a fixed figure the text is taken from the line itself, so the comparison checks
        // only the wording and the check after it the range.
        const auto expected = test.confidence != nullptr ? juce::String (test.confidence) : lines[0].fromFirstOccurrenceOf ("confidence ", false, false).upToFirstOccurrenceOf (")", false, false);
        EXPECT_EQ (lines[0], "Latency calibration failed (confidence " + expected + ")") << test.name;
        EXPECT_TRUE (test.confidence != nullptr || expected.getDoubleValue() < 0.25) << lines[0];

        EXPECT_EQ (c.hint(), kFailedHint) << test.name;
        EXPECT_EQ (c.calibrator.measureState.load(), LatencyCalibrator::kIdle) << test.name;
        EXPECT_TRUE (Access::calibrateButton (*c.main).isEnabled()) << test.name;
        EXPECT_EQ (c.engine.getRecordLatencySamples(), 77) << test.name;
        EXPECT_FALSE (AppSettings::get().containsKey (kKey)) << test.name;
    }
}

TEST (MainComponentCalibration, ADeviceGoneBeforeTheAnalysisGetsTheResultButNoStoredValue)
{
    const auto engine = Calibration::running (kLowRate);
    Calibration c (*engine);
    Access::startCalibration (*c.main);
    c.capture (c.echo (80));
    // Clearing the name after the capture leaves a valid echo with no device to store it for. The
    // lag still reaches the engine: 80 samples at 8000 Hz are 10.0 ms.
    c.backend.deviceName = {};
    const LogMark mark;

    Access::finishCalibration (*c.main);

    EXPECT_EQ (c.engine.getRecordLatencySamples(), 80);
    EXPECT_EQ (c.hint(), "Measured latency: 10.0 ms (80 samples)");
    EXPECT_TRUE (mark.contains ("Latency calibration not stored: no audio device is open"));
    EXPECT_FALSE (AppSettings::get().containsKey ("latencyCalMs_"));
}

//==============================================================================
TEST (MainComponentCalibration, AMeasurementWhoseCaptureStopsForTwoSecondsOfTicksIsAbandoned)
{
    struct Case
    {
        const char* name;
        int movingTicks; // ticks on which the capture moved on first
        int stalledTicks; // then ticks on which it stood still
        bool capturedAtLast;
        bool abandoned;
    };

    // Two seconds are 60 ticks, so the rows sit on either side of that limit. Movement starts the
    // count afresh: 20 moving and 59 still ticks pass, though they are 79 together. A capture that
    // ends just before the 60th tick is analysed, not abandoned.
    const std::vector<Case> cases {
        { "never started, 59 ticks", 0, 59, false, false },
        { "never started, 60 ticks", 0, 60, false, true },
        { "moving", 100, 0, false, false },
        { "moved, then 59 still", 20, 59, false, false },
        { "moved, then 60 still", 20, 60, false, true },
        { "captured on the 60th", 0, 59, true, false },
    };

    const auto engine = Calibration::running (kLowRate);

    for (const auto& test : cases)
    {
        Calibration c (*engine);
        Access::startCalibration (*c.main);
        const LogMark mark;

        for (int i = 0; i < test.movingTicks; ++i)
        {
            // Only the position moves; the state stays kMeasuring, so the 100 moving ticks do not
            // end the measurement.
            c.calibrator.capturePos += 256;
            Access::tick (*c.main);
        }

        for (int i = 0; i < test.stalledTicks; ++i)
            Access::tick (*c.main);

        if (test.capturedAtLast)
        {
            c.capture (c.echo (80));
            Access::tick (*c.main);
        }

        const auto state = c.calibrator.measureState.load();
        EXPECT_EQ (mark.contains (kAbandonedLine), test.abandoned) << test.name;
        EXPECT_EQ (c.hint() == kStoppedHint, test.abandoned) << test.name;
        EXPECT_EQ (Access::calibrateButton (*c.main).isEnabled(), state == LatencyCalibrator::kIdle) << test.name;
        EXPECT_EQ (state, test.abandoned || test.capturedAtLast ? LatencyCalibrator::kIdle : LatencyCalibrator::kMeasuring) << test.name;

        if (test.capturedAtLast)
        {
            EXPECT_EQ (c.hint(), "Measured latency: 10.0 ms (80 samples)") << test.name;
        }
    }

    // After the time-out a new press measures again.
    Calibration c (*engine);
    Access::startCalibration (*c.main);

    // The same 60 still ticks as in the table use up the limit, so the start below meets an idle
    // calibrator.
    for (int i = 0; i < 60; ++i)
        Access::tick (*c.main);

    Access::startCalibration (*c.main);
    EXPECT_EQ (c.calibrator.measureState.load(), LatencyCalibrator::kMeasuring);
}

} // namespace
