/*
 * Turns a stored latency in milliseconds into samples, delivers backend log lines on the message
 * thread and installs the process's SIGPIPE handler. Latency is stored by device name alone, so
 * one value serves different sample rates and is converted at lookup. The functions keep no state
 * between calls, apart from the installed handler.
 */
#include "host/BackendServices.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "host/LatencyCalibrator.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <csignal>
#include <limits>

namespace bramble
{

juce::String calibratedLatencyKey (const juce::String& deviceName)
{
    return "latencyCalMs_" + deviceName;
}

int loadCalibratedLatencySamples (const juce::PropertySet& settings, const juce::String& deviceName, double sampleRate)
{
    // The negated comparison also rejects a NaN rate, which a plain test for 0 or less would let
    // through.
    if (deviceName.isEmpty() || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return 0;

    const auto key = calibratedLatencyKey (deviceName);

    if (! settings.containsKey (key))
        return 0;

    const double ms = settings.getDoubleValue (key);
    constexpr double longestMs = LatencyCalibrator::kCaptureSeconds * 1000.0;

    if (! std::isfinite (ms) || ms < 0.0 || ms > longestMs)
    {
        DevLog::write ("Settings: " + key + " = " + settings.getValue (key) + " is ignored: a measurement finds 0 to "
                       + juce::String ((int) longestMs) + " ms");
        return 0;
    }

    // Capped before the cast, since converting a double beyond int's range is undefined. For
    // example, 10.5 ms at 44100 Hz is 463.05, which gives 463.
    const double samples = std::round (std::min (ms * sampleRate / 1000.0, (double) std::numeric_limits<int>::max()));
    return samples > 0.0 ? (int) samples : 0;
}

int loadCalibratedLatencySamples (const juce::String& deviceName, double sampleRate)
{
    return loadCalibratedLatencySamples (AppSettings::get(), deviceName, sampleRate);
}

void writeBackendLogLine (const juce::String& line, std::function<bool()> isAlive, std::function<void()> refreshLogView)
{
    // Captures by value, because a posted call runs after the caller's arguments have gone.
    auto deliver = [line, isAlive = std::move (isAlive), refreshLogView = std::move (refreshLogView)] {
        if (isAlive != nullptr && ! isAlive())
            return;

        DevLog::write (line);

        if (refreshLogView != nullptr)
            refreshLogView();
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        deliver();
    else
        juce::MessageManager::callAsync (std::move (deliver));
}

//==============================================================================
void catchBrokenPipeSignal()
{
    struct sigaction action = {};
    action.sa_handler = [] (int) {};
    // SA_RESTART lets restartable system calls interrupted by this signal resume instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);
    sigaction (SIGPIPE, &action, nullptr);
}

} // namespace bramble
