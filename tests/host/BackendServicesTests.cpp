/*
 * Exercises three backend helpers: turning a stored latency in milliseconds into samples, writing
 * a log line from the message thread or another one, and surviving a write to a pipe without a
 * reader. The first two are judged by snapshots of DevLog, which outlives a single check, so they
 * look for their own text or for a change. The third runs in a forked child that reports its
 * result through its exit code.
 */
#include "TestEnvironment.h"
#include "tests/ui/MessageWaits.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "host/BackendServices.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

TEST (BackendServices, CalibratedLatencyIsUsedOnlyWhenAMeasurementCouldHaveGivenIt)
{
    struct Case
    {
        const char* stored; // null: absent
        const char* device;
        double rate;
        int expected;
        bool ignored; // logged as a value no measurement gives
    };

    // Samples are ms * rate / 1000, rounded to nearest: 10.01 ms at 48000 Hz is 480.48 and gives
    // 480, 10.02 ms is 480.96 and gives 481. An empty device, a rate of zero or less, or text that
    // is no number gives 0 without a log line, and 500 ms at 1e12 Hz is held at the largest int.
    const Case cases[] = {
        { nullptr, "hw", 48000.0, 0, false },
        { "10", "hw", 48000.0, 480, false },
        { "10.01", "hw", 48000.0, 480, false },
        { "10.02", "hw", 48000.0, 481, false },
        { "10", "", 48000.0, 0, false },
        { "10", "hw", 0.0, 0, false },
        { "10", "hw", -48000.0, 0, false },
        { "garbage", "hw", 48000.0, 0, false },
        { "600", "hw", 48000.0, 28800, false },
        { "500", "hw", 1.0e12, 2147483647, false },
        // Longer than the calibrator's 0.6 s capture, negative or not finite: never measured.
        { "600.01", "hw", 48000.0, 0, true },
        { "1e308", "hw", 48000.0, 0, true },
        { "1e30", "hw", 48000.0, 0, true },
        { "2000", "hw", 44100.0, 0, true },
        { "-5", "hw", 48000.0, 0, true },
        { "nan", "hw", 48000.0, 0, true },
        { "1e400", "hw", 48000.0, 0, true },
        { "-1e400", "hw", 48000.0, 0, true },
    };

    for (const auto& c : cases)
    {
        juce::PropertySet settings;

        if (c.stored != nullptr)
            settings.setValue ("latencyCalMs_hw", juce::String (c.stored));

        const auto line = "Settings: latencyCalMs_hw = " + juce::String (c.stored) + " is ignored: a measurement finds 0 to 600 ms";
        const auto logBefore = DevLog::snapshot();

        EXPECT_EQ (bramble::loadCalibratedLatencySamples (settings, c.device, c.rate), c.expected)
            << (c.stored != nullptr ? c.stored : "absent") << " " << c.device << " " << c.rate;
        // Both halves are needed: the changed snapshot shows that this call logged something, and
        // the ending shows that it was this value's line.
        EXPECT_EQ (DevLog::snapshot() != logBefore && DevLog::snapshot().endsWith (line), c.ignored)
            << (c.stored != nullptr ? c.stored : "absent");
    }

    // The overload without a PropertySet reads AppSettings: 12.5 ms at 48 samples per ms is 600,
    // and a device without a stored key gives 0.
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

    // The join ends the thread before the check, so the line can only be waiting for the message
    // loop, not still on its way there.
    std::thread ([&] { bramble::writeBackendLogLine ("posted line", isAlive, refresh); }).join();
    EXPECT_FALSE (DevLog::snapshot().contains ("posted line"));
    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_TRUE (DevLog::snapshot().contains ("posted line"));
    EXPECT_EQ (refreshes, 2);

    std::thread ([&] { bramble::writeBackendLogLine ("orphan line", isAlive, refresh); }).join();
    // The owner goes after the line was posted but before it is delivered, so isAlive has to be
    // asked at delivery; asking when posting would let the line through.
    alive = false;
    EXPECT_TRUE (bramble::test::runPendingMessages());
    EXPECT_FALSE (DevLog::snapshot().contains ("orphan line"));
    EXPECT_EQ (refreshes, 2);

    bramble::writeBackendLogLine ("no callbacks", nullptr, nullptr);
    EXPECT_TRUE (DevLog::snapshot().contains ("no callbacks"));
}

TEST (BackendServices, AWriteToAGoneReaderFailsWithoutEndingTheProcessAndProgramsStartedGetTheDefault)
{
    // In a child of its own: the signal's disposition is process-wide.
    const auto child = fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        bramble::catchBrokenPipeSignal();

        int fds[2];
        if (pipe (fds) != 0)
            _exit (10);

        // With the only read end closed, the write raises SIGPIPE, whose default action would end
        // the child before it could report EPIPE.
        close (fds[0]);
        const char byte = 'x';
        if (write (fds[1], &byte, 1) != -1 || errno != EPIPE)
            _exit (11);

        // A program started from here has SIGPIPE neither ignored nor caught: bit 13 of SigIgn is clear.
        auto* shell = popen ("grep '^SigIgn' /proc/self/status", "r");
        char line[128] = {};
        const bool read = shell != nullptr && fgets (line, sizeof (line), shell) != nullptr;
        if (shell != nullptr)
            pclose (shell);

        // The mask starts after the seven characters of "SigIgn:", and strtoull skips the blank
        // that follows. If nothing was read, all bits are set, so the child reports 12 instead of
        // passing.
        const auto ignored = read ? std::strtoull (line + 7, nullptr, 16) : ~0ull;
        // Signal 13 is bit 12 counted from zero, mask 0x1000. An ignored signal stays ignored
        // across exec while a caught one returns to its default, which is what this tells apart.
        // _exit keeps the child from running the parent's test teardown and exit handlers.
        _exit ((ignored & (1ull << (SIGPIPE - 1))) == 0 ? 0 : 12);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    EXPECT_EQ (WEXITSTATUS (status), 0) << "10: no pipe, 11: the write did not fail with EPIPE, 12: a started program ignores SIGPIPE";
}

} // namespace
