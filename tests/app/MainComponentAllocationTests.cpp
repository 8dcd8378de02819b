#include "MainComponentFixture.h"
#include "host/HostCallbackDriver.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostCallbackDriver;
using bramble::test::LogMark;

// The audio callback still allocates nothing with the whole window attached to the engine:
// recording a first loop from its key binding and playing it while the UI ticks.
TEST (MainComponentAllocation, TheCallbackAllocatesNothingWhileTheWindowRecordsAndPlaysALoop)
{
    HostCallbackDriver d (1000.0, 50);
    d.input = [] (int channel, long long n) { return (float) ((n + channel) % 11) * 0.05f; };
    MainComponent main (d.engine, d.host, d.calibrator, true);
    const LogMark mark;

    d.start();
    ASSERT_TRUE (d.engine.prepareLoopBuffer (false));

    const auto runTicking = [&] (int blocks) {
        for (int i = 0; i < blocks; ++i)
        {
            d.process (50);
            Access::tick (main);
        }
    };

    Access::dispatcher (main).fireActionNow ("track.1.tap", 1.0f);
    runTicking (20);
    Access::dispatcher (main).fireActionNow ("track.1.tap", 1.0f);
    runTicking (40);

    EXPECT_TRUE (mark.containsInOrder ({ "Loop 1: recording started", "Loop 1: playback started: 1000 samples, 1.00s" }))
        << mark.lines().joinIntoString ("\n");
    EXPECT_EQ (d.callbackAllocations, 0u);
}

} // namespace
