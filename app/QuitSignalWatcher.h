#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace bramble
{

//==============================================================================
/**
    Turns SIGINT and SIGTERM into close requests on the message thread: the framework would
    quit on the first without asking and die on the second without shutting down. The handler
    only stores the signal; a timer hands it to onSignal with its name ("SIGINT", "SIGTERM").

    One watcher per process; install and the callback on the message thread.
*/
class QuitSignalWatcher : private juce::Timer
{
public:
    static constexpr int kPollIntervalMs = 50;

    explicit QuitSignalWatcher (std::function<void (const juce::String&)> onSignal);

    /** Puts the signals' default handling back. */
    ~QuitSignalWatcher() override;

    /** Installs the handlers for both signals and starts watching. */
    void install();

    /** Hands a signal that arrived to the callback now; the timer calls it too. */
    void deliverPending();

private:
    void timerCallback() override { deliverPending(); }

    std::function<void (const juce::String&)> onSignal;
    bool installed = false;

    JUCE_DECLARE_NON_COPYABLE (QuitSignalWatcher)
};

} // namespace bramble
