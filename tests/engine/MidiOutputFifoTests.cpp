/*
 * Pushes MIDI blocks into a byte ring and pops them again, checking that an accepted block with
 * events returns as one record with its push time, sample rate and messages. A record is 20 header
 * bytes plus, for each event, 6 bytes and its data; the size sums in the tests rely on this. A
 * block that does not fit is refused whole and counted, and the reader leaves out empty messages
 * and those above 256 bytes. The last test runs one writer thread against one reader thread.
 */
#include "engine/MidiOutputFifo.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

using Bytes = std::vector<juce::uint8>;

// Holds copies of the bytes, so that a record can be checked after popBlocks has returned.
struct Popped
{
    double pushTimeMs = 0.0, sampleRate = 0.0;
    std::vector<std::pair<int, Bytes>> events;
};

std::vector<Popped> popAll (MidiOutputFifo& fifo)
{
    std::vector<Popped> records;

    fifo.popBlocks ([&] (const juce::MidiBuffer& block, double pushTimeMs, double sampleRate) {
        Popped p { pushTimeMs, sampleRate, {} };

        for (const auto metadata : block)
            p.events.emplace_back (metadata.samplePosition, Bytes (metadata.data, metadata.data + metadata.numBytes));

        records.push_back (std::move (p));
    });

    return records;
}

/** A system-exclusive message of exactly numBytes bytes (F0 ... F7). */
Bytes sysex (int numBytes, juce::uint8 fill = 0x11)
{
    // At least 2 bytes are needed for both ends to exist, and the fill has to stay below 0x80 to
    // be MIDI data.
    Bytes b ((size_t) numBytes, fill);
    b.front() = 0xf0;
    b.back() = 0xf7;
    return b;
}

/** One record of one event that takes exactly recordBytes in the ring. */
juce::MidiBuffer bufferOfRecordSize (int recordBytes)
{
    juce::MidiBuffer buffer;
    // The two headers take 20 + 6 bytes, so a record of 65535 carries a message of 65509.
    const auto bytes = sysex (recordBytes - MidiOutputFifo::kHeaderBytes - MidiOutputFifo::kEventHeaderBytes);
    buffer.addEvent (bytes.data(), (int) bytes.size(), 0);
    return buffer;
}

/** Appends an event of the given raw length, also 0, which MidiBuffer::addEvent refuses. */
void appendRawEvent (juce::MidiBuffer& buffer, int position, const Bytes& bytes)
{
    // Writes the layout MidiBuffer keeps inside: a position of 4 bytes, a size of 2 bytes, then
    // the data. Nothing is sorted here, so the caller has to append in ascending position.
    const auto size = (juce::uint16) bytes.size();
    buffer.data.addArray (reinterpret_cast<const juce::uint8*> (&position), (int) sizeof (position));
    buffer.data.addArray (reinterpret_cast<const juce::uint8*> (&size), (int) sizeof (size));
    buffer.data.addArray (bytes.data(), (int) bytes.size());
}

//==============================================================================
TEST (MidiOutputFifo, ARecordCarriesItsPushTimeRateAndPositions)
{
    MidiOutputFifo fifo;
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 128);
    // Added second but sorted before 128, so this note comes out first.
    buffer.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), -5); // written as 0
    ASSERT_TRUE (fifo.pushBlock (buffer, 1000.0, 48000.0));
    EXPECT_EQ (fifo.getNumReady(), 20 + 2 * 9);

    const auto records = popAll (fifo);
    ASSERT_EQ (records.size(), 1u);
    const auto& r = records[0];
    EXPECT_EQ (r.pushTimeMs, 1000.0);
    EXPECT_EQ (r.sampleRate, 48000.0);
    ASSERT_EQ (r.events.size(), 2u);
    EXPECT_EQ (r.events[0], std::make_pair (0, Bytes { 0x90, 61, 100 }));
    EXPECT_EQ (r.events[1], std::make_pair (128, Bytes { 0x90, 60, 100 }));

    // The time the device is handed for the note at 128.
    EXPECT_NEAR (r.pushTimeMs + r.events[1].first * 1000.0 / r.sampleRate, 1002.6667, 1.0e-4);
    EXPECT_EQ (fifo.getNumReady(), 0);
}

TEST (MidiOutputFifo, AnEmptyBlockWritesNothing)
{
    MidiOutputFifo fifo;
    EXPECT_TRUE (fifo.pushBlock ({}, 1.0, 48000.0));
    EXPECT_EQ (fifo.getNumReady(), 0);
    EXPECT_TRUE (popAll (fifo).empty());
}

TEST (MidiOutputFifo, AnEmptyRingTakes65535BytesAndRefusesMoreWhole)
{
    struct Case
    {
        int recordBytes;
        bool fits;
    };

    // One byte decides: a record of 65535 is held, while one of 65536 leaves nothing behind and
    // raises the dropped count to 1.
    for (const auto& c : { Case { 65535, true }, Case { 65536, false } })
    {
        SCOPED_TRACE (c.recordBytes);
        MidiOutputFifo fifo;
        EXPECT_EQ (fifo.pushBlock (bufferOfRecordSize (c.recordBytes), 5.0, 44100.0), c.fits);
        EXPECT_EQ (fifo.getDroppedBlocks(), c.fits ? 0 : 1);
        EXPECT_EQ (fifo.getNumReady(), c.fits ? c.recordBytes : 0);

        // The long message is carried, then skipped by the reader: one record without events.
        const auto records = popAll (fifo);
        ASSERT_EQ (records.size(), c.fits ? 1u : 0u);

        if (c.fits)
        {
            EXPECT_TRUE (records[0].events.empty());
        }
    }
}

TEST (MidiOutputFifo, ARefusedBlockIsCountedAndTheRingStaysUsable)
{
    MidiOutputFifo fifo;
    ASSERT_TRUE (fifo.pushBlock (bufferOfRecordSize (65000), 1.0, 48000.0));

    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 1), 7);

    for (int i = 0; i < 60; ++i) // 535 bytes free: 18 records of 29 bytes fit, the rest are refused
        fifo.pushBlock (note, 2.0, 48000.0);

    // 18 * 29 = 522 of the 535 bytes are used, and the 13 left must not take a part of the next
    // record. Popping frees the space, so the later push succeeds.
    EXPECT_EQ (fifo.getDroppedBlocks(), 60 - 18);
    EXPECT_EQ (popAll (fifo).size(), 1u + 18u);
    EXPECT_TRUE (fifo.pushBlock (note, 3.0, 48000.0));
    EXPECT_EQ (popAll (fifo).size(), 1u);
}

TEST (MidiOutputFifo, ARecordThatWrapsRoundTheRingReadsBackTheSame)
{
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::controllerEvent (3, 7, 99), 1);
    buffer.addEvent (juce::MidiMessage::pitchWheel (3, 12345), 2);
    const auto longSysex = sysex (200, 0x42);
    buffer.addEvent (longSysex.data(), (int) longSysex.size(), 300);

    // Every split point of the header and the events: the record starts ever closer to the end.
    const int recordBytes = 20 + 9 + 9 + 206;

    // Pushing and popping a first record of start bytes moves the ring position to start. The
    // record of 244 bytes then stops one byte short of the end in the first pass, ends exactly
    // there in the second, and wraps from then on, until only its first byte lies before the end.
    for (int start = MidiOutputFifo::kCapacity - recordBytes - 1; start < MidiOutputFifo::kCapacity; ++start)
    {
        SCOPED_TRACE (start);
        MidiOutputFifo fifo;
        ASSERT_TRUE (fifo.pushBlock (bufferOfRecordSize (start), 0.0, 1.0));
        ASSERT_EQ (popAll (fifo).size(), 1u);

        ASSERT_TRUE (fifo.pushBlock (buffer, 123.5, 96000.0));
        const auto records = popAll (fifo);
        ASSERT_EQ (records.size(), 1u);
        EXPECT_EQ (records[0].pushTimeMs, 123.5);
        EXPECT_EQ (records[0].sampleRate, 96000.0);
        ASSERT_EQ (records[0].events.size(), 3u);
        EXPECT_EQ (records[0].events[0], std::make_pair (1, Bytes { 0xb2, 7, 99 }));
        EXPECT_EQ (records[0].events[1].first, 2);
        EXPECT_EQ (records[0].events[2], std::make_pair (300, longSysex));
    }
}

TEST (MidiOutputFifo, TheReaderSkipsEmptyAndLongMessagesButKeepsTheRest)
{
    juce::MidiBuffer buffer;
    // The positions serve as labels: of 0 to 6 only 1, 5 and 6 may come back. Together the events
    // make a record of 60879 bytes, which fits the ring.
    appendRawEvent (buffer, 0, {}); // zero length
    appendRawEvent (buffer, 1, sysex (256)); // the longest that is sent
    appendRawEvent (buffer, 2, sysex (257)); // skipped
    appendRawEvent (buffer, 3, sysex (300)); // skipped
    appendRawEvent (buffer, 4, sysex (60000)); // carried, skipped
    appendRawEvent (buffer, 5, { 0xf8 }); // clock
    appendRawEvent (buffer, 6, { 0x80, 60, 0 }); // note-off

    MidiOutputFifo fifo;
    ASSERT_TRUE (fifo.pushBlock (buffer, 10.0, 48000.0));
    const auto records = popAll (fifo);
    ASSERT_EQ (records.size(), 1u);

    std::vector<int> positions;

    for (const auto& e : records[0].events)
        positions.push_back (e.first);

    EXPECT_EQ (positions, (std::vector<int> { 1, 5, 6 }));
    EXPECT_EQ (records[0].events[0].second, sysex (256));
    EXPECT_EQ (fifo.getNumReady(), 0);
}

//==============================================================================
// One writer and one reader thread; every record comes out whole and in order.
TEST (MidiOutputFifo, AMillionRecordsCrossBetweenTwoThreads)
{
    constexpr int kRecords = 1000000;
    MidiOutputFifo fifo;
    std::atomic<bool> writerDone { false };
    // A plain int is enough: only the writer thread changes it, and it is read after join.
    int refused = 0;

    std::thread writer ([&] {
        juce::MidiBuffer buffer;
        buffer.ensureSize (4096);
        const auto longSysex = sysex (301); // varies where records wrap

        for (int i = 0; i < kRecords;)
        {
            buffer.clear();
            // The content follows from i alone, so the reader can work out what to expect.
            // Velocity runs from 1 to 127, since a note-on with velocity 0 counts as a note-off.
            const int n = 1 + i % 4;

            for (int k = 0; k < n; ++k)
                buffer.addEvent (juce::MidiMessage::noteOn (1 + k, i % 128, (juce::uint8) ((i / 128) % 127 + 1)), k * 10 + i % 7);

            // 301 bytes is over the reader's limit, so this message shifts the ring position
            // without adding to the events the reader counts.
            if (i % 97 == 0)
                buffer.addEvent (longSysex.data(), (int) longSysex.size(), 100);

            // i moves on only after a push that succeeded, so a refused record is built again and
            // retried, and each refusal raises both refused and the fifo's own count.
            if (fifo.pushBlock (buffer, (double) i, 48000.0))
                ++i;
            else
                ++refused, std::this_thread::yield();
        }

        writerDone = true;
    });

    int next = 0;
    bool inOrder = true;

    // Gathers one flag instead of making an assertion per record. next gives the expected index,
    // so a lost, doubled or swapped record breaks the comparison.
    const auto check = [&] (const juce::MidiBuffer& block, double pushTimeMs, double sampleRate) {
        const int i = next++;
        int k = 0;
        bool ok = pushTimeMs == (double) i && sampleRate == 48000.0;

        for (const auto metadata : block)
        {
            ok = ok && metadata.numBytes == 3 && metadata.data[0] == 0x90 + k && metadata.data[1] == i % 128
                 && metadata.data[2] == (i / 128) % 127 + 1 && metadata.samplePosition == k * 10 + i % 7;
            ++k;
        }

        inOrder = inOrder && ok && k == 1 + i % 4;
    };

    // Goes on until the writer has finished and the ring is empty; writerDone alone could leave
    // records behind.
    while (! writerDone.load() || fifo.getNumReady() > 0)
    {
        fifo.popBlocks (check);
        std::this_thread::yield();
    }

    writer.join();
    fifo.popBlocks (check);

    EXPECT_EQ (next, kRecords);
    EXPECT_TRUE (inOrder);
    EXPECT_EQ (fifo.getDroppedBlocks(), refused);
}

} // namespace
