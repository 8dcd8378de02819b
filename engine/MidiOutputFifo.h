#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

//==============================================================================
/**
    A byte FIFO of timed MIDI blocks from the audio thread to the MIDI sender thread.

    One record per block: push time (double ms), sample rate (double Hz), event count (uint32),
    then per event its sample position (int32, negative written as 0), its length (uint16) and
    its bytes; little-endian, possibly wrapping round the end of the ring. A record is committed
    whole, so the reader never sees part of one.

    Single producer (pushBlock, audio thread), single consumer (popBlocks, sender thread).
*/
class MidiOutputFifo
{
public:
    static constexpr int kCapacity = 65536;
    static constexpr int kHeaderBytes = 20;
    static constexpr int kEventHeaderBytes = 6;
    static constexpr int kMaxSentMessageBytes = 256;

    using BlockCallback = std::function<void (const juce::MidiBuffer& block, double pushTimeMs, double sampleRate)>;

    MidiOutputFifo();

    /** Writes one record of the buffer's events. True when written (an empty buffer writes
        nothing); false, counted in droppedBlocks, when it does not fit. Audio thread only;
        never allocates or blocks.
    */
    bool pushBlock (const juce::MidiBuffer& buffer, double pushTimeMs, double sampleRate) noexcept;

    /** Decodes every complete record and calls callback once per record. Messages of 0 or more
        than kMaxSentMessageBytes bytes are skipped. Sender thread only.
    */
    void popBlocks (const BlockCallback& callback);

    /** The number of blocks refused since construction. Any thread. */
    int getDroppedBlocks() const noexcept { return droppedBlocks.load(); }

    /** Bytes waiting to be read. Any thread (a snapshot). */
    int getNumReady() const noexcept { return indices.getNumReady(); }

private:
    void writeBytes (int& position, const void* source, int numBytes) noexcept;
    void readBytes (int& position, void* dest, int numBytes) const noexcept;

    juce::AbstractFifo indices { kCapacity };
    std::vector<uint8_t> storage;
    juce::MidiBuffer scratch;
    std::atomic<int> droppedBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE (MidiOutputFifo)
};
