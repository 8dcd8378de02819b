/*
 * Copies the MIDI blocks passed to sendBlock into a shared Log and lets a test watch, or stall,
 * the thread that sends them. One mutex guards the blocks and the flags, and one condition
 * variable serves both directions: sendBlock wakes tests that wait for a block, and release wakes
 * a stalled sendBlock. To stall the sender, call hold, wait with waitUntilEntered, then call
 * release.
 */
#include "RecordingMidiSink.h"

#include "TestEnvironment.h"

namespace bramble::test
{

std::vector<RecordingMidiSink::Block> RecordingMidiSink::Log::blocksCopy() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return blocks;
}

size_t RecordingMidiSink::Log::numBlocks() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return blocks.size();
}

bool RecordingMidiSink::Log::waitForBlocks (size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    // The count runs from the log's creation, so n includes blocks sent earlier. A timeout returns
    // false.
    return changed.wait_for (lock, std::chrono::milliseconds (scaledMs (timeoutMs)), [&] { return blocks.size() >= n; });
}

void RecordingMidiSink::Log::hold()
{
    const std::lock_guard<std::mutex> lock (mutex);
    held = true;
    // Cleared so that waitUntilEntered waits for a block handed over after this hold, not an
    // earlier one.
    entered = false;
}

void RecordingMidiSink::Log::release()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        held = false;
    }

    changed.notify_all();
}

bool RecordingMidiSink::Log::waitUntilEntered (int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (mutex);
    return changed.wait_for (lock, std::chrono::milliseconds (scaledMs (timeoutMs)), [&] { return entered; });
}

bool RecordingMidiSink::Log::stopped() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return isStopped;
}

bool RecordingMidiSink::Log::sentAfterStop() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return sendAfterStop;
}

bool RecordingMidiSink::Log::destroyed() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return isDestroyed;
}

//==============================================================================
RecordingMidiSink::RecordingMidiSink (juce::String id, std::shared_ptr<Log> l)
    : identifier (std::move (id)), log (std::move (l))
{
}

RecordingMidiSink::~RecordingMidiSink()
{
    const std::lock_guard<std::mutex> lock (log->mutex);
    log->isDestroyed = true;
}

void RecordingMidiSink::sendBlock (const juce::MidiBuffer& block, double startMs, double sampleRate)
{
    Block copy;
    copy.startMs = startMs;
    copy.sampleRate = sampleRate;

    // The bytes are copied because the metadata only points into the caller's buffer.
    for (const auto metadata : block)
        copy.events.emplace_back (metadata.samplePosition, std::vector<juce::uint8> (metadata.data, metadata.data + metadata.numBytes));

    {
        std::unique_lock<std::mutex> lock (log->mutex);
        log->sendAfterStop = log->sendAfterStop || log->isStopped;
        log->blocks.push_back (std::move (copy));
        log->entered = true;
        log->changed.notify_all();
        // Waiting gives up the mutex, so a test can already read the held block through
        // blocksCopy.
        log->changed.wait (lock, [this] { return ! log->held; });
    }
}

void RecordingMidiSink::stopBackgroundThread()
{
    const std::lock_guard<std::mutex> lock (log->mutex);
    log->isStopped = true;
}

} // namespace bramble::test
