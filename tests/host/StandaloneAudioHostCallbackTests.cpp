/*
 * Drives the standalone host's audio callback through a fake device and checks what it logs, plays
 * and captures. HostCallbackDriver supplies the input signal, runs blocks of a chosen size and
 * keeps the output for inspection by sample index. Lines that arise inside the callback are held
 * back until they are flushed, so the tests look at the log both before and after that. The later
 * tests switch the output between engine, tone and latency measurement, which share the same
 * callback.
 */
#include "HostCallbackDriver.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{

using bramble::test::HostCallbackDriver;

//==============================================================================
TEST (StandaloneAudioHostCallback, DeviceStartLinesAndTheFirstBlockLineWrittenFromTheMessageThread)
{
    // At 1000 Hz one sample is one millisecond, so the expected latency is easy to read: 10 in +
    // 20 out + 100 for the block = 130 samples = 130.0 ms.
    HostCallbackDriver d (1000.0, 100);
    // Constant on one channel and a small ramp on the other, so the two inputs differ at every
    // sample.
    d.input = [] (int c, long long n) { return c == 0 ? 0.25f : (float) (n % 7) * 0.01f; };
    d.device.inputLatency = 10;
    d.device.outputLatency = 20;
    d.start();

    EXPECT_EQ (d.lines[0], "Audio device starting: Fake, 1000 Hz, block 100, round-trip latency 130 samples (130.0 ms)");
    EXPECT_EQ (d.lines[1], "Device inputs: 2 active of 2 (In 1, In 2)");
    EXPECT_EQ (d.lines[2], "Device outputs: 2 active of 2 (Out 1, Out 2)");
    EXPECT_EQ (d.lines.size(), 3);

    // Past the two seconds of the input check: nothing is logged from the callback itself, and
    // the callback allocates nothing, not even for its two lines.
    d.run (2500);
    EXPECT_EQ (d.lines.size(), 3);
    EXPECT_EQ (d.callbackAllocations, 0u);

    // The raw log still had three lines just above; asking through this helper brings in the ones
    // the callback left waiting.
    EXPECT_EQ (d.linesStartingWith ("First audio callback: "), juce::StringArray ("First audio callback: 2 input ch, 2 output ch, 100 samples/block"));
    EXPECT_EQ (d.linesStartingWith ("Input 1/2 check: ").size(), 1);

    // Once per start.
    d.run (2500);
    EXPECT_EQ (d.linesStartingWith ("First audio callback: ").size(), 1);
    EXPECT_EQ (d.linesStartingWith ("Input 1/2 check: ").size(), 1);

    d.device.stop();
    EXPECT_EQ (d.lines[d.lines.size() - 1], "Audio device stopped");
    // A rate of 0 marks the engine as having no running device.
    EXPECT_EQ (d.engine.getSampleRate(), 0.0);

    d.start();
    // Half the device's block size: the line must report the samples really delivered, 50, and not
    // the announced 100.
    d.process (50);
    EXPECT_EQ (d.linesStartingWith ("First audio callback: ").size(), 2);
    EXPECT_EQ (d.linesStartingWith ("First audio callback: ")[1], "First audio callback: 2 input ch, 2 output ch, 50 samples/block");
}

TEST (StandaloneAudioHostCallback, AStartingDeviceFlushesTheLinesOfTheLastOneFirst)
{
    HostCallbackDriver d (1000.0, 100);
    d.start();
    d.process (100);
    d.device.stop();

    EXPECT_TRUE (d.lines[3].startsWith ("First audio callback: "));
    EXPECT_EQ (d.lines[4], "Audio device stopped");
}

TEST (StandaloneAudioHostCallback, ADeviceStoppedOnADriverThreadIsLoggedFromTheMessageThread)
{
    HostCallbackDriver d (1000.0, 100);
    d.start();
    d.process (100);
    d.lines.clear();

    // As a driver whose server went away stops its device.
    std::thread driver ([&] { d.device.stop(); });
    driver.join();

    // The engine is told at once, on the driver's thread; the log line waits until the flush.
    EXPECT_EQ (d.engine.getSampleRate(), 0.0);
    EXPECT_TRUE (d.lines.isEmpty()) << d.lines.joinIntoString ("|");
    EXPECT_EQ (d.flushedLines(), juce::StringArray ({ "First audio callback: 2 input ch, 2 output ch, 100 samples/block", "Audio device stopped" }));
}

TEST (StandaloneAudioHostCallback, InputCheckVerdicts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        float a, b;
        int block;
        const char* expected;
    };

    // The check ends with the first block that reaches two seconds, 96000 samples at 48 kHz.
    // Blocks of 256 hit that exactly (375 of them), while 137 blocks of 700 give 95900 and the
    // 138th makes 96600. Levels have a floor of -120 dB, which also stands for NaN and for 1.0e-7
    // (-140 dB), yet both still count as different because the samples are compared by value.
    const Case cases[] = {
        { 0.5f, 0.5f, 256, "Input 1/2 check: IDENTICAL (one signal copied to both), 0 of 96000 samples differ, level 1 -6.0 dB, 2 -6.0 dB" },
        { 0.0f, 0.0f, 700, "Input 1/2 check: both silent, can't tell, 0 of 96600 samples differ, level 1 -120.0 dB, 2 -120.0 dB" },
        { 0.5f, 0.25f, 256, "Input 1/2 check: different, 96000 of 96000 samples differ, level 1 -6.0 dB, 2 -12.0 dB" },
        { nan, 0.1f, 256, "Input 1/2 check: different, 96000 of 96000 samples differ, level 1 -120.0 dB, 2 -20.0 dB" },
        { 1.0e-7f, 0.0f, 256, "Input 1/2 check: different, 96000 of 96000 samples differ, level 1 -120.0 dB, 2 -120.0 dB" },
    };

    for (const auto& c : cases)
    {
        HostCallbackDriver d (48000.0, c.block);
        d.input = [c] (int channel, long long) { return channel == 0 ? c.a : c.b; };
        d.start();

        // Stops one block short of the verdict: at 95744 samples for blocks of 256 and at 95900
        // for blocks of 700.
        while (d.samplesProcessed() + c.block < 96000)
            d.process (c.block);

        EXPECT_TRUE (d.linesStartingWith ("Input 1/2 check: ").isEmpty());

        d.process (c.block);
        EXPECT_EQ (d.linesStartingWith ("Input 1/2 check: "), juce::StringArray (c.expected)) << c.expected;
    }
}

TEST (StandaloneAudioHostCallback, IdenticalSignalsOverTwoSecondsSayIdentical)
{
    HostCallbackDriver d (48000.0, 512);
    d.input = [] (int, long long n) { return (float) (0.5 * std::sin ((double) n * 0.01)); };
    d.start();
    d.run (2 * 48000);

    const auto line = d.linesStartingWith ("Input 1/2 check: ");
    ASSERT_EQ (line.size(), 1);
    // The level is an RMS value: a sine with peak 0.5 has 0.354, which is -9.0 dB, where its peak
    // would give -6.0. The count is exact because 187 blocks of 512 are followed by a shorter one
    // of 256.
    EXPECT_TRUE (line[0].startsWith ("Input 1/2 check: IDENTICAL (one signal copied to both), 0 of 96000 samples differ, level 1 -9.0 dB")) << line[0];
}

TEST (StandaloneAudioHostCallback, OneInputDeviceLogsItsFirstBlockButNoInputCheck)
{
    HostCallbackDriver d (48000.0, 256, 1, 2);
    d.input = [] (int, long long) { return 0.5f; };
    d.start();
    // Three seconds, well past the point where two inputs would have got their verdict.
    d.run (3 * 48000);

    EXPECT_EQ (d.linesStartingWith ("First audio callback: "), juce::StringArray ("First audio callback: 1 input ch, 2 output ch, 256 samples/block"));
    EXPECT_TRUE (d.linesStartingWith ("Input 1/2 check: ").isEmpty());
}

TEST (StandaloneAudioHostCallback, NoDeviceGivesNoneAndASilentTone)
{
    HostCallbackDriver d;
    d.host.audioDeviceAboutToStart (nullptr);

    // With a rate of 0 the samples cannot be turned into milliseconds, hence the question mark.
    EXPECT_EQ (d.lines, juce::StringArray ("Audio device starting: none, 0 Hz, block 0, round-trip latency 0 samples (? ms)"));

    d.host.setToneEnabled (true);
    d.run (256);

    for (int n = 0; n < 256; ++n)
        ASSERT_EQ (d.output (0, n), 0.0f);
}

//==============================================================================
double expectedToneSample (long long n, double increment)
{
    // The host's own accumulation, wrapped below two pi.
    double phase = 0.0;

    // Adds step by step instead of multiplying, so rounding builds up as it does in the host. For
    // n = 0 the loop does not run and the sample is sin 0 = 0.
    for (long long i = 0; i < n; ++i)
    {
        phase += increment;

        if (phase >= juce::MathConstants<double>::twoPi)
            phase -= juce::MathConstants<double>::twoPi;
    }

    return std::sin (phase) * 0.12;
}

TEST (StandaloneAudioHostCallback, TheToneReplacesTheEngineOutputAndRestartsItsPhaseAtEachStart)
{
    HostCallbackDriver d (48000.0, 100);
    d.start();
    // A track, a loop buffer and monitoring make the engine audible, so that the tone has
    // something to replace.
    d.engine.addTrack();
    d.engine.prepareLoopBuffer (false);
    d.engine.inputMonitoring = true;
    d.input = [] (int, long long) { return 0.3f; };

    // Without the tone, the monitored input comes out (and the garbage in the buffers does not).
    d.process (100);
    EXPECT_FLOAT_EQ (d.output (0, 50), 0.3f);
    EXPECT_FLOAT_EQ (d.output (1, 50), 0.3f);

    d.host.setToneEnabled (true);
    EXPECT_TRUE (d.host.isToneEnabled());
    d.run (1000);

    // Radians per second over the sample rate: about 0.0288 radians per sample, so the phase wraps
    // roughly every 218 samples and the run below crosses that point four times.
    const double increment = 1382.300767579509 / 48000.0;

    // Output index 100 is the tone's sample 0, so the phase did not advance while the tone was
    // off. Checking every seventh sample limits the work, since the reference starts from zero on
    // each call.
    for (int n = 0; n < 1000; n += 7)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR (d.output (c, 100 + n), expectedToneSample (100 + n - 100, increment), 1.0e-6) << n;

    // A restart begins the sine at phase 0 again; the tone stays on.
    d.device.stop();
    d.start();
    // Output indices go on counting across the restart, so the new start has to be looked up.
    const auto from = d.samplesProcessed();
    d.process (100);
    EXPECT_EQ (d.output (0, from), 0.0f);
    EXPECT_NEAR (d.output (0, from + 1), expectedToneSample (1, increment), 1.0e-6);
    EXPECT_TRUE (d.host.isToneEnabled());
}

//==============================================================================
void startMeasurement (LatencyCalibrator& calibrator, int stimulusLength, int captureLength)
{
    // Puts the calibrator straight into a running measurement. The stimulus is a ramp of distinct,
    // nonzero values, (i + 1) / 1000, so a sample that is lost, repeated or shifted shows up. The
    // state is set last because it is what makes the callback use the buffers and positions.
    calibrator.sampleRate = 48000.0;
    calibrator.stimulus.setSize (1, stimulusLength);

    for (int i = 0; i < stimulusLength; ++i)
        calibrator.stimulus.setSample (0, i, (float) (i + 1) / 1000.0f);

    calibrator.capture.setSize (1, captureLength);
    calibrator.capture.clear();
    calibrator.stimulusPos = 0;
    calibrator.capturePos = 0;
    calibrator.measureState = LatencyCalibrator::kMeasuring;
}

TEST (StandaloneAudioHostCallback, MeasurementPlaysTheStimulusOverBlocksAndCapturesTheLoopbackExactly)
{
    for (const int numInputs : { 2, 1 })
    {
        HostCallbackDriver d (48000.0, 256, numInputs, 2);
        // Each output sample returns on the inputs 300 samples later.
        d.loopbackSamples = 300;
        d.start();
        d.host.setToneEnabled (true);
        startMeasurement (d.calibrator, 600, 1000);

        d.run (3 * 256);
        EXPECT_EQ (d.calibrator.measureState.load(), LatencyCalibrator::kMeasuring);
        EXPECT_EQ (d.calibrator.capturePos.load(), 768);
        // The 600 stimulus samples end 88 into the third block; the position must stop there while
        // the capture goes on.
        EXPECT_EQ (d.calibrator.stimulusPos, 600);

        // The capture fills 232 samples into the fourth block; that block still measures.
        d.process (256);
        EXPECT_EQ (d.calibrator.measureState.load(), LatencyCalibrator::kCaptured);
        EXPECT_EQ (d.calibrator.capturePos.load(), 1000);

        for (int n = 0; n < 4 * 256; ++n)
        {
            // All four blocks are checked to the end: after the stimulus there is silence, even in
            // the 24 samples that follow the full capture.
            const float expected = n < 600 ? (float) (n + 1) / 1000.0f : 0.0f;
            ASSERT_EQ (d.output (0, n), expected) << n;
            ASSERT_EQ (d.output (1, n), expected) << n;
        }

        for (int k = 0; k < 1000; ++k)
        {
            // The ramp comes back at capture positions 300 to 899. Inputs are added, not averaged,
            // so two of them give twice the played value.
            const float played = k >= 300 && k < 900 ? (float) (k - 300 + 1) / 1000.0f : 0.0f;
            ASSERT_FLOAT_EQ (d.calibrator.capture.getSample (0, k), (float) numInputs * played) << k;
        }

        // Captured: the engine and the tone run again.
        d.process (256);
        // Sample 10 of the tone is used because its sample 0 may be sin 0, which is zero anyway.
        EXPECT_NE (d.output (0, 4 * 256 + 10), 0.0f);
    }
}

TEST (StandaloneAudioHostCallback, AMeasurementWithoutSamplesEndsAtOnceAndWithoutInputsCapturesSilence)
{
    HostCallbackDriver empty;
    empty.start();
    startMeasurement (empty.calibrator, 0, 100);
    empty.process (256);
    EXPECT_EQ (empty.calibrator.measureState.load(), LatencyCalibrator::kCaptured);

    HostCallbackDriver deaf (48000.0, 256, 0, 2);
    deaf.start();
    startMeasurement (deaf.calibrator, 10, 100);
    // A stray value in the cleared buffer shows that silence is really written when there are no
    // inputs.
    deaf.calibrator.capture.setSample (0, 5, 9.0f);
    deaf.process (256);
    EXPECT_EQ (deaf.calibrator.measureState.load(), LatencyCalibrator::kCaptured);
    EXPECT_EQ (deaf.calibrator.capture.getMagnitude (0, 100), 0.0f);
    // The last of the ten stimulus samples, 10 / 1000: playback does not depend on having inputs.
    EXPECT_EQ (deaf.output (0, 9), 0.01f);
}

//==============================================================================
TEST (StandaloneAudioHostCallback, ACalibratedLatencyAboveZeroReplacesTheDevicesEstimate)
{
    struct Case
    {
        int calibrated;
        bool installed;
        int expected;
    };

    // The value 286 is the device's own estimate, 10 + 20 + 256 for the block. Zero, a negative
    // value and a missing function all fall back to it.
    const Case cases[] = { { 777, true, 777 }, { 0, true, 286 }, { -5, true, 286 }, { 777, false, 286 } };

    for (const auto& c : cases)
    {
        HostCallbackDriver d;
        d.device.inputLatency = 10;
        d.device.outputLatency = 20;
        juce::String askedName;
        double askedRate = 0.0;

        // Installed before the start, since that is when the host asks for the value.
        if (c.installed)
            d.host.calibratedLatencySamples = [&] (const juce::String& name, double rate) {
                askedName = name;
                askedRate = rate;
                return c.calibrated;
            };

        d.start();
        EXPECT_EQ (d.engine.getRecordLatencySamples(), c.expected);

        if (c.installed)
        {
            EXPECT_EQ (askedName, "Fake");
            EXPECT_EQ (askedRate, 48000.0);
        }

        // The logged figure is the one in use, calibrated or not: 777 samples at 48 kHz read 16.2
        // ms and 286 read 6.0 ms.
        EXPECT_TRUE (d.lines[0].endsWith ("round-trip latency " + juce::String (c.expected) + " samples ("
                                          + juce::String (c.expected * 1000.0 / 48000.0, 1) + " ms)"))
            << d.lines[0];
    }
}

} // namespace
