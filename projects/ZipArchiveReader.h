#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace bramble
{

//==============================================================================
/**
    Reads the central directory of a zip archive from outside and opens its entries' data.
    Unlike the framework's reader, which takes every name for UTF-8, it decodes each name by
    its flag (UTF-8, else code page 437) and keeps the flags, so that a name that is no text,
    an encrypted entry and a directory the file does not hold whole are refused with a reason
    before anything is built from them. Everything read is bounded: the entry count, each
    name's length, and every offset against the file's size. Each entry's data must lie in a
    range of the file no other entry's data shares, and its sizes must be ones its method can
    give, so that what the directory declares bounds what the entries unpack to.

    One thread at a time; the import runs it on the message thread.
*/
class ZipArchiveReader
{
public:
    struct Entry
    {
        /** The decoded name, as the archive spells it (separators not changed). */
        juce::String name;
        juce::int64 compressedSize = 0;
        juce::int64 uncompressedSize = 0;
        juce::int64 localHeaderOffset = 0;

        /** Where the entry's data starts, past its local header. */
        juce::int64 dataStart = 0;

        /** The CRC-32 of the uncompressed bytes, as the directory records it. */
        juce::uint32 crc = 0;
        int method = 0;
        bool isSymbolicLink = false;
        juce::Time fileTime;
    };

    /** Reads the directory of zip and the local header of every entry. A failure's message is
        meant for the user: "Zip contains no entries" for an empty archive or a file that is no
        zip, kTruncated for one cut short or whose directory does not hold together, the real
        count of a zip of more than maxEntries (from its 64-bit record when the 16-bit count
        is full), or the entry that cannot be taken and why.
    */
    juce::Result open (const juce::File& zip, int maxEntries);

    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** The entry's uncompressed bytes, or null when the file cannot be opened. */
    std::unique_ptr<juce::InputStream> createStream (const Entry& entry) const;

    /** The CRC-32 of the zip format (and of zlib) over bytes, continued from crc (0 to start). */
    static juce::uint32 updateCrc (juce::uint32 crc, const void* bytes, size_t size) noexcept;

    /** A name's bytes as text: strict UTF-8 when utf8 is set, else code page 437. Nothing when
        the bytes are no text (malformed UTF-8, control characters).
    */
    static std::optional<juce::String> decodeName (const void* bytes, size_t size, bool utf8);

    static constexpr auto kTruncated = "Zip is truncated or damaged";
    static constexpr int kMaxNameBytes = 4096;

    /** What deflate can give at most from one byte: a deflated entry declaring more is a lie. */
    static constexpr juce::int64 kMaxDeflateRatio = 1032;

private:
    juce::Result readLocalHeaders (juce::InputStream& in);

    juce::File file;
    juce::int64 directoryOffset = 0;
    std::vector<Entry> entries;
};

} // namespace bramble
