#pragma once

#include "engine/LoopEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace bramble
{

//==============================================================================
/**
    Reads the audio files of a project load on a thread of its own, in order, so that the
    message thread only installs what was read. Given the engine, it also makes each loop's
    buffers from what it read, so that the message thread only swaps them in. It reads at most
    one file ahead of what was taken, so that no more than two loops' buffers exist at a time.

    Every member but the thread's own work is called on the message thread.
*/
class TrackAudioReader
{
public:
    struct Job
    {
        /** The caller's key for the read: the entry of the project it is for. */
        size_t entry = 0;
        juce::File file;
        int maxSamples = 0;
    };

    struct Read
    {
        size_t entry = 0;
        bool ok = false;
        juce::AudioBuffer<float> audio;
        juce::String error;

        /** The rate the file states, so that a caller can say when it is not the project's. */
        double sampleRate = 0.0;

        /** The loop's buffers, made from audio (then emptied) when an engine was given and the
            memory sufficed, as a silent loop's where audio was silence; else audio holds what
            was read.
        */
        std::optional<LoopEngine::PreparedLoop> prepared;
    };

    /** Starts reading the jobs, as numChannels channels each; with an engine, each read is made
        into a loop's buffers as the engine installs them. The engine outlives the reader.
    */
    TrackAudioReader (std::vector<Job> jobs, int numChannels, const LoopEngine* engine = nullptr);

    /** Ends the read under way within one pass of it and waits for the thread. */
    ~TrackAudioReader();

    /** The next read in the jobs' order; nothing when it is not done yet and wait is false. */
    std::optional<Read> take (bool wait);

private:
    void run();

    const std::vector<Job> jobs;
    const int channels;
    const LoopEngine* const engine;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Read> ready;
    bool stopping = false;
    std::atomic<bool> cancelled { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (TrackAudioReader)
};

} // namespace bramble
