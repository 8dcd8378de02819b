#pragma once

#include "engine/MidiOutputSink.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace bramble::test
{

//==============================================================================
/**
    A MIDI output that records what the sender thread hands it. What it records lives in a
    shared Log, which a test keeps after the engine has destroyed the sink.
*/
class RecordingMidiSink final : public MidiOutputSink
{
public:
    struct Block
    {
        std::vector<std::pair<int, std::vector<juce::uint8>>> events; // sample position, bytes
        double startMs = 0.0;
        double sampleRate = 0.0;

        /** The time the device is asked to send event i at. */
        double timeOf (size_t i) const { return startMs + events[i].first * 1000.0 / sampleRate; }
    };

    struct Log
    {
        std::vector<Block> blocksCopy() const;
        size_t numBlocks() const;

        /** The waits' time limits are stretched by the tests' time scale. */
        bool waitForBlocks (size_t n, int timeoutMs = 3000) const;

        /** While held, a handed block waits inside sendBlock (the sender thread with it). */
        void hold();
        void release();
        bool waitUntilEntered (int timeoutMs = 3000) const;

        bool stopped() const;
        bool sentAfterStop() const;
        bool destroyed() const;

        mutable std::mutex mutex;
        mutable std::condition_variable changed;
        std::vector<Block> blocks;
        bool held = false, entered = false, isStopped = false, sendAfterStop = false, isDestroyed = false;
    };

    RecordingMidiSink (juce::String identifier, std::shared_ptr<Log> log);
    ~RecordingMidiSink() override;

    void sendBlock (const juce::MidiBuffer& block, double startMs, double sampleRate) override;
    void stopBackgroundThread() override;
    juce::String getIdentifier() const override { return identifier; }

private:
    juce::String identifier;
    std::shared_ptr<Log> log;
};

} // namespace bramble::test
