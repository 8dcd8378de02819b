#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The process-wide developer log.

    Every line ("%H:%M:%S", two blanks, the message) goes to the framework's logger, to an
    in-memory list of the latest 300 lines and to a queue that the low-priority thread
    "DevLogWriter" appends to the log file. A message longer than kMaxMessageCharacters is cut
    there and says how much was cut, and a log file that would pass kMaxFileBytes is first
    renamed to its name + ".1" (replacing the one before), so the log holds at most twice that
    on the disk. Every function may be called from any thread; none of them touches the disk on
    the caller's thread.
*/
class DevLog
{
public:
    DevLog() = delete;

    static constexpr int kMaxEntries = 300;
    static constexpr int kMaxQueuedLines = 4096;
    static constexpr int kShutdownTimeoutMs = 2000;
    static constexpr int kMaxMessageCharacters = 2000;
    static constexpr juce::int64 kMaxFileBytes = 4 << 20;

    /** Builds the line and hands it to the logger, the list and the writer. Never blocks on the file. */
    static void write (const juce::String& message);

    /** The lines of the in-memory list joined with "\n", oldest first, without a trailing "\n". */
    static juce::String snapshot();

    /** "brambletune.log" in the application-data folder (bramble::AppDataFolder). */
    static juce::File getLogFile();

    /** Where the log file goes when it is full: "brambletune.log.1" beside it. */
    static juce::File getPreviousLogFile();

    /** The lock that guards getEntries(). */
    static juce::CriticalSection& getLock();

    /** The in-memory list itself: hold getLock() while using it. */
    static juce::StringArray& getEntries();

    /** How many lines have ever entered the in-memory list (the list keeps the latest of them):
        hold getLock() while reading it with getEntries().
    */
    static juce::int64 getEntriesWritten();

    /** Appends every line still queued and stops the writer thread, waiting at most timeoutMs.

        Runs by itself when the process exits normally, and may be called earlier as the program
        ends. Lines written afterwards reach the logger and the list but not the file. Returns
        false when the writer did not finish in time; it then keeps running.
    */
    static bool shutdown (int timeoutMs = kShutdownTimeoutMs);
};
