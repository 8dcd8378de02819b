#include "TestEnvironment.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "host/BackendServices.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

namespace
{

TEST (BackendServices, CalibratedLatencyIsBoundedToOneSecondOfSamples)
{
    struct Case
    {
        const char* stored; // null: absent
        const char* device;
        double rate;
        int expected;
    };

    const Case cases[] = {
        { nullptr, "hw", 48000.0, 0 },
        { "10", "hw", 48000.0, 480 },
        { "10.01", "hw", 48000.0, 480 },
        { "10.02", "hw", 48000.0, 481 },
        { "10", "", 48000.0, 0 },
        { "10", "hw", 0.0, 0 },
        { "10", "hw", -48000.0, 0 },
        { "-5", "hw", 48000.0, 0 },
        { "nan", "hw", 48000.0, 0 },
        { "garbage", "hw", 48000.0, 0 },
        { "1e30", "hw", 48000.0, 48000 },
        { "1e400", "hw", 48000.0, 0 },
        { "-1e400", "hw", 48000.0, 0 },
        { "2000", "hw", 44100.0, 44100 },
        { "1000", "hw", 1.0e12, 2147483647 },
    };

    for (const auto& c : cases)
    {
        juce::PropertySet settings;

        if (c.stored != nullptr)
            settings.setValue ("latencyCalMs_hw", juce::String (c.stored));

        EXPECT_EQ (bramble::loadCalibratedLatencySamples (settings, c.device, c.rate), c.expected)
            << (c.stored != nullptr ? c.stored : "absent") << " " << c.device << " " << c.rate;
    }

    AppSettings::get().setValue ("latencyCalMs_system", 12.5);
    EXPECT_EQ (bramble::loadCalibratedLatencySamples ("system", 48000.0), 600);
    EXPECT_EQ (bramble::loadCalibratedLatencySamples ("other", 48000.0), 0);
}

TEST (BackendServices, LogLinesReachTheLogOnTheMessageThreadOnlyWhileTheOwnerLives)
{
    int refreshes = 0;
    bool alive = true;
    auto isAlive = [&] { return alive; };
    auto refresh = [&] { ++refreshes; };

    bramble::writeBackendLogLine ("direct line", isAlive, refresh);
    EXPECT_TRUE (DevLog::snapshot().contains ("direct line"));
    EXPECT_EQ (refreshes, 1);

    std::thread ([&] { bramble::writeBackendLogLine ("posted line", isAlive, refresh); }).join();
    EXPECT_FALSE (DevLog::snapshot().contains ("posted line"));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (DevLog::snapshot().contains ("posted line"));
    EXPECT_EQ (refreshes, 2);

    std::thread ([&] { bramble::writeBackendLogLine ("orphan line", isAlive, refresh); }).join();
    alive = false;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (DevLog::snapshot().contains ("orphan line"));
    EXPECT_EQ (refreshes, 2);

    bramble::writeBackendLogLine ("no callbacks", nullptr, nullptr);
    EXPECT_TRUE (DevLog::snapshot().contains ("no callbacks"));
}

} // namespace
