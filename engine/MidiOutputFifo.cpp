/*
 * Packs each MIDI buffer into one byte record in a ring and unpacks it again on the reading side.
 * pushBlock adds up the record's size, refuses it if it does not fit, copies it in through
 * writeBytes and then publishes it with finishedWrite. popBlocks takes the same fields in the same
 * order through readBytes, gives the space back and hands the rebuilt buffer to the callback. The
 * two sides share no format description, so a change of field order or width must be made in both.
 */
#include "engine/MidiOutputFifo.h"

#include <cstring>

namespace
{
template <typename Word>
Word toLittleEndian (Word value) noexcept
{
    if constexpr (sizeof (Word) == 2)
        return (Word) juce::ByteOrder::swapIfBigEndian ((uint16_t) value);
    else if constexpr (sizeof (Word) == 4)
        return (Word) juce::ByteOrder::swapIfBigEndian ((uint32_t) value);
    else
        return (Word) juce::ByteOrder::swapIfBigEndian ((uint64_t) value);
}

// Copies the bit pattern with memcpy, since reading a double through an integer pointer is
// undefined behaviour, then puts it in the record's byte order.
uint64_t doubleBits (double value) noexcept
{
    uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return toLittleEndian (bits);
}

double doubleFromBits (uint64_t bits) noexcept
{
    bits = toLittleEndian (bits);
    double value = 0.0;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

//==============================================================================
MidiOutputFifo::MidiOutputFifo()
    : storage ((size_t) kCapacity, 0)
{
    indices.reset();
}

// Copies up to the end of the storage and puts the rest at its start. From position 65530, 8 bytes
// split into 6 and 2 and leave position at 2. It checks no free space: pushBlock must have done
// so.
void MidiOutputFifo::writeBytes (int& position, const void* source, int numBytes) noexcept
{
    const int first = std::min (numBytes, kCapacity - position);
    std::memcpy (storage.data() + position, source, (size_t) first);
    std::memcpy (storage.data(), static_cast<const uint8_t*> (source) + first, (size_t) (numBytes - first));
    position = (position + numBytes) % kCapacity;
}

void MidiOutputFifo::readBytes (int& position, void* dest, int numBytes) const noexcept
{
    const int first = std::min (numBytes, kCapacity - position);
    std::memcpy (dest, storage.data() + position, (size_t) first);
    std::memcpy (static_cast<uint8_t*> (dest) + first, storage.data(), (size_t) (numBytes - first));
    position = (position + numBytes) % kCapacity;
}

//==============================================================================
bool MidiOutputFifo::pushBlock (const juce::MidiBuffer& buffer, double pushTimeMs, double sampleRate) noexcept
{
    if (buffer.isEmpty())
        return true;

    // Two three-byte messages come to 20 + 2 x (6 + 3) = 38 bytes. The sum is wider than int so
    // that it can be compared before it is narrowed.
    long long size = kHeaderBytes;
    uint32_t count = 0;

    for (const auto metadata : buffer)
    {
        size += kEventHeaderBytes + metadata.numBytes;
        ++count;
    }

    // Tested before the first byte is written, so a refused block leaves the ring as it was.
    // AbstractFifo keeps one slot free, which makes 65535 bytes the largest record.
    if (size > indices.getFreeSpace())
    {
        droppedBlocks.fetch_add (1);
        return false;
    }

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    indices.prepareToWrite ((int) size, start1, size1, start2, size2);
    jassert (size1 + size2 == (int) size);

    // The second region starts at 0, where writeBytes arrives by wrapping, so start1 is enough.
    int position = start1;
    const uint64_t time = doubleBits (pushTimeMs);
    const uint64_t rate = doubleBits (sampleRate);
    const uint32_t n = toLittleEndian (count);
    writeBytes (position, &time, 8);
    writeBytes (position, &rate, 8);
    writeBytes (position, &n, 4);

    for (const auto metadata : buffer)
    {
        const int32_t at = toLittleEndian ((int32_t) std::max (0, metadata.samplePosition));
        const uint16_t length = toLittleEndian ((uint16_t) metadata.numBytes);
        writeBytes (position, &at, 4);
        writeBytes (position, &length, 2);
        writeBytes (position, metadata.data, metadata.numBytes);
    }

    // Must come after the last copy: from here on the reader may take these bytes.
    indices.finishedWrite ((int) size);
    return true;
}

void MidiOutputFifo::popBlocks (const BlockCallback& callback)
{
    for (;;)
    {
        // Asked again for each record, so blocks pushed during a callback are delivered in the
        // same call.
        const int ready = indices.getNumReady();

        if (ready < kHeaderBytes)
            return;

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        indices.prepareToRead (ready, start1, size1, start2, size2);

        int position = start1;
        uint64_t time = 0, rate = 0;
        uint32_t count = 0;
        readBytes (position, &time, 8);
        readBytes (position, &rate, 8);
        readBytes (position, &count, 4);
        count = toLittleEndian (count);

        scratch.clear();
        int consumed = kHeaderBytes;
        uint8_t bytes[kMaxSentMessageBytes];

        // The second condition keeps a wrong count from reading event headers beyond the ready
        // bytes.
        for (uint32_t i = 0; i < count && consumed + kEventHeaderBytes <= ready; ++i)
        {
            int32_t at = 0;
            uint16_t length = 0;
            readBytes (position, &at, 4);
            readBytes (position, &length, 2);
            at = toLittleEndian (at);
            length = toLittleEndian (length);
            consumed += kEventHeaderBytes + length;

            // The upper bound also protects the fixed bytes array.
            if (length >= 1 && length <= kMaxSentMessageBytes)
            {
                readBytes (position, bytes, length);
                scratch.addEvent (bytes, length, at);
            }
            else
            {
                // Steps over the payload so that the next event header is read from the right
                // place; consumed already includes it.
                position = (position + length) % kCapacity;
            }
        }

        // Records are committed whole; a size beyond what is ready means a broken ring.
        jassert (consumed <= ready);
        // The events now live in scratch, so the writer can have the space back before the
        // callback runs. scratch is cleared for the next record, so a callback that needs the
        // events later must copy them.
        indices.finishedRead (std::min (consumed, ready));
        callback (scratch, doubleFromBits (time), doubleFromBits (rate));
    }
}
