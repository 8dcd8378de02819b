#pragma once

#include <juce_core/juce_core.h>

#include <functional>

//==============================================================================
/**
    Reads commands from a file descriptor (standard input), one a line, on its own thread, and
    turns SIGTERM and SIGINT into the end of the input.

    The callbacks run on the reader thread: onLine for every line, then onEnd once, with
    "end of input" or the name of the signal. stop() wakes a read that waits, so the thread can
    always be joined.
*/
class CommandReader : private juce::Thread
{
public:
    using LineCallback = std::function<void (const juce::String& line)>;
    using EndCallback = std::function<void (const juce::String& reason)>;

    CommandReader (int inputFd, LineCallback onLine, EndCallback onEnd);
    ~CommandReader() override;

    /** Catches SIGTERM and SIGINT from now on; a second one takes its default action. Once, on the main thread. */
    void catchQuitSignals();

    void start();

    /** Ends the thread, waking a read that waits, and joins it. Any thread but the reader's. */
    void stop();

private:
    void run() override;

    const int inputFd;
    LineCallback onLine;
    EndCallback onEnd;
    int wakeFds[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (CommandReader)
};
