#pragma once

#include <juce_core/juce_core.h>

#include <functional>

//==============================================================================
/**
    Reads commands from a file descriptor (standard input), one a line, on its own thread, and
    turns SIGTERM and SIGINT into the end of the input.

    A line ends at "\n" (a "\r" before it is dropped) or at the end of the input. Each read is
    searched only in the bytes it brought, and a line is held only up to kMaxLineBytes: a longer
    one is refused as a whole and the rest of it is dropped as it arrives, so neither time nor
    memory grows with what the input sends.

    The callbacks run on the reader thread: onLine for every line, onRefused with a message
    for each line too long (quoting at most kQuotedCharacters of its start), then onEnd once,
    with "end of input" or the name of the signal. stop() wakes a read that waits, so the
    thread can always be joined.
*/
class CommandReader : private juce::Thread
{
public:
    using LineCallback = std::function<void (const juce::String& line)>;
    using EndCallback = std::function<void (const juce::String& reason)>;

    CommandReader (int inputFd, LineCallback onLine, LineCallback onRefused, EndCallback onEnd);
    ~CommandReader() override;

    /** Catches SIGTERM and SIGINT from now on; a second one takes its default action. Once, on the main thread. */
    void catchQuitSignals();

    void start();

    /** Ends the thread, waking a read that waits, and joins it. Any thread but the reader's. */
    void stop();

    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr int kQuotedCharacters = 80;

private:
    void run() override;

    const int inputFd;
    LineCallback onLine, onRefused;
    EndCallback onEnd;
    int wakeFds[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (CommandReader)
};
