/*
 * Runs one HTTP request to its end on the calling thread and reports it as an Outcome. perform
 * enters its stream in the registry, connects and reads under a Watchdog, then takes the stream
 * out again. The stream can thus be cancelled from two other threads: the watchdog's at the
 * deadline, and that of a client shutting down. The Outcome's flags are kept apart, and gotAnswer
 * and succeeded combine them.
 */
#include "services/WebRequest.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace bramble
{

namespace
{

constexpr int kChunkBytes = 8192;

/** Cancels the stream when the deadline passes before the request ends. */
class Watchdog
{
public:
    Watchdog (juce::WebInputStream& s, int deadlineMs)
        : stream (s), thread ([this, deadlineMs] { watch (deadlineMs); })
    {
    }

    ~Watchdog()
    {
        {
            // Set under the mutex so that the change cannot slip in between the watcher's check of
            // done and its sleep, which would lose the wake-up.
            const std::lock_guard<std::mutex> guard (mutex);
            done = true;
        }

        wake.notify_all();
        // After the join the watcher can no longer touch the stream, which must outlive this
        // object.
        thread.join();
    }

    bool fired() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return expired;
    }

private:
    void watch (int deadlineMs)
    {
        std::unique_lock<std::mutex> guard (mutex);

        // Returns the value of done, so an early wake-up without it goes back to waiting; false
        // means the deadline has passed.
        if (wake.wait_for (guard, std::chrono::milliseconds (deadlineMs), [this] { return done; }))
            return;

        expired = true;
        stream.cancel();
    }

    juce::WebInputStream& stream;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    bool expired = false;
    // Declared last: the thread starts during construction and uses the members above at once.
    std::thread thread;
};

} // namespace

bool WebRequest::Outcome::gotAnswer() const
{
    return connected && ! streamError && ! tooLarge && ! timedOut;
}

bool WebRequest::Outcome::succeeded() const
{
    // A 404 is an answer but not a success.
    return gotAnswer() && status >= 200 && status <= 299;
}

WebRequest::Outcome WebRequest::perform (const std::shared_ptr<ActiveRequestRegistry>& registry,
                                         const juce::String& address,
                                         bool post,
                                         const juce::String& body,
                                         size_t maxResponseBytes,
                                         const WebRequestOptions& options)
{
    Outcome outcome;
    auto url = juce::URL (address);

    if (post)
        url = url.withPOSTData (body);

    juce::WebInputStream stream (url, post);
    stream.withConnectionTimeout (options.connectTimeoutMs).withNumRedirectsToFollow (0);

    if (post)
        stream.withExtraHeaders ("Content-Type: application/json");

    if (registry == nullptr)
        return outcome;

    {
        // The flag is checked and the stream entered under one hold of the lock, so nobody else
        // holding it can set the flag in between.
        const juce::ScopedLock sl (registry->lock);

        if (registry->shuttingDown)
            return outcome;

        registry->streams.insert (&stream);
    }

    {
        const Watchdog watchdog (stream, options.deadlineMs);

        if (stream.connect (nullptr))
        {
            outcome.connected = true;
            outcome.status = stream.getStatusCode();

            juce::MemoryOutputStream received;
            char chunk[kChunkBytes];

            while (! stream.isExhausted())
            {
                const auto n = stream.read (chunk, kChunkBytes);

                if (n <= 0)
                    break;

                // The check comes before the write, so the buffer never exceeds the limit; an
                // answer of exactly that size passes. With a limit of 10000, two full chunks make
                // 16384, and the second is refused. The response then holds just the first 8192
                // bytes, so look at gotAnswer before using it.
                if (received.getDataSize() + (size_t) n > maxResponseBytes)
                {
                    outcome.tooLarge = true;
                    break;
                }

                received.write (chunk, (size_t) n);
            }

            outcome.response = received.toUTF8();
        }

        // Read while the watchdog still exists, after the last read.
        outcome.timedOut = watchdog.fired();
    }

    {
        const juce::ScopedLock sl (registry->lock);
        // Done before the stream is destroyed, so the registry keeps no dangling pointer.
        registry->streams.erase (&stream);
    }

    outcome.streamError = stream.isError();
    return outcome;
}

} // namespace bramble
