/*
 * Checks the settings an engine reports as it is built, prepared for a device or an offline
 * render, and stopped. No test here processes an audio block: each one makes its own engine, calls
 * the preparing or stopping methods and reads the getters back. The sizes hang together, as the
 * block size feeds both the work size and the estimated record latency, and the latency in turn
 * gives the pad record delay. Order matters for that last value, which stays 0 until a preparation
 * has made the delay line.
 */
#include "FakeAudioDevice.h"

#include "engine/LoopEngine.h"

#include <gtest/gtest.h>

namespace
{

using bramble::test::FakeAudioDevice;

TEST (LoopEngineConstruction, ANewEngineHasEveryDefault)
{
    const LoopEngine engine;

    EXPECT_EQ (engine.getSampleRate(), 0.0);
    EXPECT_EQ (engine.getBlockSize(), 0);
    EXPECT_EQ (engine.getNumTracks(), 0);
    EXPECT_EQ (engine.getMaxLoopSamples(), 0);
    EXPECT_EQ (engine.getInitialLoopSamples(), 0);
    EXPECT_TRUE (engine.syncRecord.load());
    EXPECT_FLOAT_EQ (engine.clickVolume.load(), 0.5f);
    EXPECT_EQ (engine.getRecordLatencySamples(), 0);
    EXPECT_EQ (engine.getProjectBeatsPerBar(), 0);
    EXPECT_FALSE (engine.inputMonitoring.load());
    EXPECT_EQ (engine.getSamplesUntilArmedStart(), -1);
}

TEST (LoopEngineConstruction, RecordLatencyIsEstimatedFromTheStartingDevice)
{
    struct Case
    {
        int input, output, block, expected;
    };

    // The estimate is input latency plus output latency plus block, with each negative part
    // counted as 0 by itself. For { -10, 128, 256 } that gives 0 + 128 + 256 = 384, where clamping
    // only the sum would give 374.
    const Case cases[] = { { 64, 128, 256, 448 }, { -10, 128, 256, 384 }, { 0, 0, 0, 0 }, { 10, -20, -30, 10 } };

    for (const auto& c : cases)
    {
        LoopEngine engine;
        FakeAudioDevice device (48000.0, c.block);
        device.inputLatency = c.input;
        device.outputLatency = c.output;

        engine.deviceAboutToStart (&device);

        EXPECT_EQ (engine.getRecordLatencySamples(), c.expected) << c.input << " " << c.output << " " << c.block;
        EXPECT_EQ (engine.getSampleRate(), 48000.0);
        EXPECT_EQ (engine.getBlockSize(), c.block);
        EXPECT_EQ (engine.getNumOutputChannels(), 2);
        // The work size is two channels of one block, 512 for a block of 256, and never below 1
        // even for a zero or negative block.
        EXPECT_EQ (engine.getWorkSize(), std::max (1, 2 * std::max (0, c.block)));
    }
}

TEST (LoopEngineConstruction, NullDeviceMeansNoDevice)
{
    LoopEngine engine;
    // A latency is set first, so that the 0 below shows that a null device overwrites it.
    engine.setRecordLatencySamples (500);
    engine.deviceAboutToStart (nullptr);

    EXPECT_EQ (engine.getRecordLatencySamples(), 0);
    EXPECT_EQ (engine.getSampleRate(), 0.0);
    EXPECT_EQ (engine.getWorkSize(), 1);
}

TEST (LoopEngineConstruction, PadRecordDelayIsCappedByItsOneSecondLine)
{
    LoopEngine engine;

    engine.setRecordLatencySamples (300);
    EXPECT_EQ (engine.getRecordLatencySamples(), 300);
    EXPECT_EQ (engine.getPadRecordDelaySamples(), 0); // no line before the first preparation

    engine.prepare (48000.0, 256, 2);
    EXPECT_EQ (engine.getPadRecordDelaySamples(), 300);

    engine.setRecordLatencySamples (60000);
    // The longest delay is one sample less than the 48000 of the line.
    EXPECT_EQ (engine.getPadRecordDelaySamples(), 47999);

    engine.setRecordLatencySamples (-5);
    // The latency itself is stored as given; only the delay derived from it is held to the range
    // of the line.
    EXPECT_EQ (engine.getRecordLatencySamples(), -5);
    EXPECT_EQ (engine.getPadRecordDelaySamples(), 0);
}

TEST (LoopEngineConstruction, DeviceStopKeepsTracksAndLatency)
{
    LoopEngine engine;
    FakeAudioDevice device (48000.0, 256, 2);
    device.inputLatency = 100;
    engine.deviceAboutToStart (&device);
    engine.prepareLoopBuffer (false);
    engine.addTrack();
    engine.getTrack (0)->loopBuffer.setSample (0, 5, 0.5f);
    engine.getTrack (0)->length = 10;

    engine.deviceStopped();

    EXPECT_EQ (engine.getSampleRate(), 0.0);
    EXPECT_EQ (engine.getBlockSize(), 0);
    // 100 of input latency plus the block of 256, kept although the stop has reset the block size
    // to 0.
    EXPECT_EQ (engine.getRecordLatencySamples(), 356);
    EXPECT_EQ (engine.getNumOutputChannels(), 2);
    EXPECT_EQ (engine.getTrack (0)->loopBuffer.getSample (0, 5), 0.5f);
    EXPECT_EQ (engine.getTrack (0)->length.load(), 10);
}

TEST (LoopEngineConstruction, OfflineRenderPreparesTwoOutputsAndLoopBuffers)
{
    LoopEngine engine;
    engine.prepareForOfflineRender (48000.0, 512);

    EXPECT_EQ (engine.getWorkSize(), 1024);
    EXPECT_EQ (engine.getNumOutputChannels(), 2);
    // Four seconds at 48000 Hz to begin with, and 600 seconds at most.
    EXPECT_EQ (engine.getInitialLoopSamples(), 192000);
    EXPECT_EQ (engine.getMaxLoopSamples(), 28800000);
}

} // namespace
