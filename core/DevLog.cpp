/*
 * Each message is stamped with the time, cut to a bounded length and passed on three ways: to the
 * framework's logger, to a capped list in memory, and to a queue that a background thread drains
 * into a file. The list and its running count share getLock(). Creating, using and deleting the
 * writer happens under a separate lifetime lock, and write() takes the two one after the other,
 * never nested. The first write() starts the writer; shutdown() stops it and bars a new one.
 */
#include "core/DevLog.h"

#include "core/AppDataFolder.h"
#include "core/DevLogQueue.h"

#include <cstdlib>

namespace
{

//==============================================================================
/** Appends queued lines to the log file on its own thread, one append per pass. */
class DevLogWriter : private juce::Thread
{
public:
    /** The running writer, created and started on first use; null once shut down. */
    static DevLogWriter* instance()
    {
        auto& slot = getSlot();

        // A null writer alone could mean either not started or finished; shutDown tells them
        // apart, so a late line cannot start a new thread.
        if (slot.writer == nullptr && ! slot.shutDown)
        {
            slot.writer = new DevLogWriter();
            slot.writer->startThread (juce::Thread::Priority::low);
            // write() has taken the lifetime lock by now, so that static exists already; exit
            // handlers run in reverse order, and this one runs before the lock is destroyed.
            std::atexit ([] { DevLog::shutdown(); });
        }

        return slot.writer;
    }

    /** Guards the writer's creation and deletion; held around every use of instance(). */
    static juce::CriticalSection& getLifetimeLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    void post (const juce::String& line)
    {
        // Queued before the signal, so the woken writer finds the line.
        queue.push (line);
        wakeEvent.signal();
    }

    static bool shutdown (int timeoutMs)
    {
        const juce::ScopedLock sl (getLifetimeLock());
        auto& slot = getSlot();

        if (slot.writer == nullptr)
        {
            slot.shutDown = true;
            return true;
        }

        // The flag goes up before the signal; without the signal the thread could sleep out its
        // full second first.
        slot.writer->signalThreadShouldExit();
        slot.writer->wakeEvent.signal();

        // On a timeout the thread still uses its queue and event, so the writer must not be
        // deleted; a later call can wait again.
        if (! slot.writer->waitForThreadToExit (timeoutMs))
            return false;

        delete slot.writer;
        slot.writer = nullptr;
        slot.shutDown = true;
        return true;
    }

private:
    struct Slot
    {
        DevLogWriter* writer = nullptr;
        bool shutDown = false;
    };

    static Slot& getSlot()
    {
        static Slot slot;
        return slot;
    }

    DevLogWriter()
        : juce::Thread ("DevLogWriter")
    {
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            wakeEvent.wait (1000);
            appendToFile (queue.takeAll());
        }

        // Asked to stop: whatever arrived since the last pass still reaches the file.
        appendToFile (queue.takeAll());
    }

    static void appendToFile (const std::deque<juce::String>& batch)
    {
        if (batch.empty())
            return;

        auto file = DevLog::getLogFile();
        file.getParentDirectory().createDirectory();
        auto fileBytes = file.getSize();
        juce::String text;
        juce::int64 textBytes = 0;

        // A line that would take the file past its cap first moves the full file aside.
        for (const auto& line : batch)
        {
            // One extra byte for the "\n", which appendText is told to keep as a single byte.
            const auto lineBytes = (juce::int64) line.getNumBytesAsUTF8() + 1;

            // With 4194300 bytes in the file, a line of 9 bytes counts as 10 and gives 4194310,
            // above the cap of 4194304. The second condition keeps an empty file from being moved.
            if (fileBytes + textBytes + lineBytes > DevLog::kMaxFileBytes && fileBytes + textBytes > 0)
            {
                // Lines gathered so far belong to the old file, so they are written before it
                // moves.
                file.appendText (text, false, false, "\n");
                text.clear();
                textBytes = 0;
                file.moveFileTo (DevLog::getPreviousLogFile());
                fileBytes = 0;
            }

            text << line << "\n";
            textBytes += lineBytes;
        }

        file.appendText (text, false, false, "\n");
    }

    bramble::DevLogQueue queue { (size_t) DevLog::kMaxQueuedLines };
    juce::WaitableEvent wakeEvent;
};

// Guarded by getLock() and not lowered by trimming: after 305 lines it says 305 while the list
// holds 300.
juce::int64& entriesWritten()
{
    static juce::int64 count = 0;
    return count;
}

/** The message, cut after kMaxMessageCharacters with a note of how many characters went; the
    text past the cut is counted, never copied.
*/
juce::String boundedMessage (const juce::String& message)
{
    auto p = message.getCharPointer();

    for (int i = 0; i < DevLog::kMaxMessageCharacters; ++i)
        if (p.getAndAdvance() == 0)
            return message;

    // Exactly kMaxMessageCharacters get through the loop and need no cut. With 2005 characters,
    // 2000 are kept and "... (5 more characters)" follows.
    if (p.isEmpty())
        return message;

    const auto cut = juce::String (message.getCharPointer(), p);
    return cut + "... (" + juce::String ((juce::int64) p.length()) + " more characters)";
}

} // namespace

//==============================================================================
void DevLog::write (const juce::String& message)
{
    const auto line = juce::Time::getCurrentTime().formatted ("%H:%M:%S") + "  " + boundedMessage (message);

    juce::Logger::writeToLog (line);

    {
        const juce::ScopedLock sl (getLock());
        auto& entries = getEntries();
        entries.add (line);
        ++entriesWritten();

        while (entries.size() > kMaxEntries)
            entries.remove (0);
    }

    // Held until post() returns, so shutdown() cannot delete the writer in between.
    const juce::ScopedLock sl (DevLogWriter::getLifetimeLock());

    if (auto* writer = DevLogWriter::instance())
        writer->post (line);
}

juce::int64 DevLog::getEntriesWritten()
{
    return entriesWritten();
}

juce::String DevLog::snapshot()
{
    const juce::ScopedLock sl (getLock());
    return getEntries().joinIntoString ("\n");
}

juce::File DevLog::getLogFile()
{
    return bramble::AppDataFolder::get().getChildFile ("brambletune.log");
}

juce::File DevLog::getPreviousLogFile()
{
    const auto file = getLogFile();
    return file.getSiblingFile (file.getFileName() + ".1");
}

juce::CriticalSection& DevLog::getLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::StringArray& DevLog::getEntries()
{
    static juce::StringArray entries;
    return entries;
}

bool DevLog::shutdown (int timeoutMs)
{
    return DevLogWriter::shutdown (timeoutMs);
}
