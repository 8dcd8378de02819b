#include "projects/TrackAudioReader.h"

#include "projects/TrackFiles.h"

namespace bramble
{

namespace
{
/** Reads done but not yet taken, at most: with the one being installed, two buffers at a time. */
constexpr size_t kReadsAhead = 1;

bool isSilent (const juce::AudioBuffer<float>& audio)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        if (audio.getMagnitude (ch, 0, audio.getNumSamples()) != 0.0f)
            return false;

    return true;
}
} // namespace

//==============================================================================
TrackAudioReader::TrackAudioReader (std::vector<Job> jobsToRead, int numChannels, const LoopEngine* loopEngine)
    : jobs (std::move (jobsToRead)), channels (numChannels), engine (loopEngine), thread ([this] { run(); })
{
}

TrackAudioReader::~TrackAudioReader()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }

    cancelled = true;

    changed.notify_all();
    thread.join();
}

std::optional<TrackAudioReader::Read> TrackAudioReader::take (bool wait)
{
    std::unique_lock<std::mutex> lock (mutex);

    if (wait)
        changed.wait (lock, [this] { return ! ready.empty(); });

    if (ready.empty())
        return std::nullopt;

    auto read = std::move (ready.front());
    ready.pop_front();
    lock.unlock();
    changed.notify_all();
    return read;
}

void TrackAudioReader::run()
{
    for (const auto& job : jobs)
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [this] { return stopping || ready.size() < kReadsAhead; });

            if (stopping)
                return;
        }

        Read read;
        read.entry = job.entry;
        read.ok = ProjectPersistence::readTrackAudio (job.file, channels, job.maxSamples, 0, read.audio, read.error, &read.sampleRate,
                                                      &cancelled);

        // A file of silence (a missing track's stand-in, saved) stays a loop without buffers of its
        // length. Where memory runs short the read stays as it is, for the installer to try and
        // report.
        if (LoopEngine::PreparedLoop prepared;
            read.ok && engine != nullptr && ! cancelled.load()
            && engine->prepareStoppedLoop (isSilent (read.audio) ? nullptr : &read.audio, read.audio.getNumSamples(), channels, prepared))
        {
            read.prepared = std::move (prepared);
            read.audio.setSize (0, 0);
        }

        {
            const std::lock_guard<std::mutex> lock (mutex);
            ready.push_back (std::move (read));
        }

        changed.notify_all();
    }
}

} // namespace bramble
