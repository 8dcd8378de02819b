/*
 * Lists the entries of a zip file and opens streams over their data, refusing an archive whose
 * records contradict each other. open finds the end record at the tail of the file, walks the
 * central directory it points at, then has readLocalHeaders visit each entry's local header to
 * find where its data starts. That second step needs directoryOffset, which open sets first as the
 * upper bound for all entry data. createStream reopens the file and relies on the data start found
 * there, so it takes entries from an open that succeeded. updateCrc is separate, for checking
 * bytes against an entry's stated sum.
 */
#include "projects/ZipArchiveReader.h"

#include <algorithm>
#include <limits>

namespace bramble
{

namespace
{
// Signatures are written as readInt returns them, low byte first: the file bytes 50 4b 03 04 read
// as 0x04034b50.
constexpr juce::uint32 kLocalHeaderSignature = 0x04034b50;
constexpr juce::uint32 kCentralHeaderSignature = 0x02014b50;
constexpr juce::uint32 kEndRecordSignature = 0x06054b50;
constexpr juce::uint32 kZip64LocatorSignature = 0x07064b50;
constexpr juce::uint32 kZip64EndRecordSignature = 0x06064b50;
// The sizes of the fixed parts only. Names, extra fields and comments follow them, with lengths
// stated inside the fixed part.
constexpr int kLocalHeaderBytes = 30;
constexpr int kCentralHeaderBytes = 46;
constexpr int kEndRecordBytes = 22;
constexpr int kZip64LocatorBytes = 20;
constexpr int kZip64EndRecordBytes = 56;
// The end record states its comment's length in 16 bits, which bounds how far back findEndRecord
// has to look.
constexpr int kMaxCommentBytes = 65535;

// A 16-bit count of this value says the real one is in the 64-bit end record.
constexpr juce::uint32 kCountInZip64 = 0xffff;

constexpr int kFlagEncrypted = 1 << 0;
constexpr int kFlagStrongEncryption = 1 << 6;
constexpr int kFlagUtf8 = 1 << 11;
constexpr int kMethodStored = 0;
constexpr int kMethodDeflated = 8;
constexpr int kMethodAes = 99;

// Code page 437 above 0x7f.
constexpr juce::juce_wchar kCodePage437[128] = {
    0x00c7,
    0x00fc,
    0x00e9,
    0x00e2,
    0x00e4,
    0x00e0,
    0x00e5,
    0x00e7,
    0x00ea,
    0x00eb,
    0x00e8,
    0x00ef,
    0x00ee,
    0x00ec,
    0x00c4,
    0x00c5,
    0x00c9,
    0x00e6,
    0x00c6,
    0x00f4,
    0x00f6,
    0x00f2,
    0x00fb,
    0x00f9,
    0x00ff,
    0x00d6,
    0x00dc,
    0x00a2,
    0x00a3,
    0x00a5,
    0x20a7,
    0x0192,
    0x00e1,
    0x00ed,
    0x00f3,
    0x00fa,
    0x00f1,
    0x00d1,
    0x00aa,
    0x00ba,
    0x00bf,
    0x2310,
    0x00ac,
    0x00bd,
    0x00bc,
    0x00a1,
    0x00ab,
    0x00bb,
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255d,
    0x255c,
    0x255b,
    0x2510,
    0x2514,
    0x2534,
    0x252c,
    0x251c,
    0x2500,
    0x253c,
    0x255e,
    0x255f,
    0x255a,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256c,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256b,
    0x256a,
    0x2518,
    0x250c,
    0x2588,
    0x2584,
    0x258c,
    0x2590,
    0x2580,
    0x03b1,
    0x00df,
    0x0393,
    0x03c0,
    0x03a3,
    0x03c3,
    0x00b5,
    0x03c4,
    0x03a6,
    0x0398,
    0x03a9,
    0x03b4,
    0x221e,
    0x03c6,
    0x03b5,
    0x2229,
    0x2261,
    0x00b1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00f7,
    0x2248,
    0x00b0,
    0x2219,
    0x00b7,
    0x221a,
    0x207f,
    0x00b2,
    0x25a0,
    0x00a0,
};

// Zip numbers are little-endian. Putting them together from single bytes gives the same result on
// every host and needs no alignment of p. The caller makes sure that the bytes are there.
juce::uint32 readShort (const juce::uint8* p)
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8);
}

juce::uint32 readInt (const juce::uint8* p)
{
    return readShort (p) | (readShort (p + 2) << 16);
}

juce::uint64 readInt64 (const juce::uint8* p)
{
    return (juce::uint64) readInt (p) | ((juce::uint64) readInt (p + 4) << 32);
}

// The CRC-32 remainders of all byte values, worked out at compile time so that updateCrc handles a
// byte with one lookup.
struct CrcTable
{
    constexpr CrcTable()
    {
        for (juce::uint32 i = 0; i < 256; ++i)
        {
            auto c = i;

            // One step for each bit, lowest first, with the polynomial in its bit-reversed form.
            // For i = 128 seven shifts bring c to 1, and the eighth gives 0xedb88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;

            entries[i] = c;
        }
    }

    juce::uint32 entries[256] {};
};

constexpr CrcTable kCrcTable;

// Refuses control characters and with them the zero character, which would end the name early
// where decodeName hands it on as a zero-terminated string.
bool isTextCharacter (juce::juce_wchar c)
{
    return c >= 0x20 && c != 0x7f;
}

// Appends one strictly decoded UTF-8 character; false for a malformed, overlong or surrogate
// sequence, or one past the last code point.
bool appendUtf8Character (const juce::uint8* bytes, size_t size, size_t& i, std::u32string& out)
{
    // The caller guarantees i < size. From here on i is past the lead byte, and on success it ends
    // on the next character's first byte.
    const auto lead = bytes[i++];

    if (lead < 0x80)
    {
        out.push_back (lead);
        return true;
    }

    int extra = 0;
    // The lowest code point that needs a sequence of this length. The bytes c0 80 decode to 0,
    // below 0x80, and are refused as overlong, so that a character has just one accepted spelling.
    char32_t c = 0, smallest = 0;

    if ((lead & 0xe0) == 0xc0)
    {
        extra = 1;
        c = lead & 0x1f;
        smallest = 0x80;
    }
    else if ((lead & 0xf0) == 0xe0)
    {
        extra = 2;
        c = lead & 0x0f;
        smallest = 0x800;
    }
    else if ((lead & 0xf8) == 0xf0)
    {
        extra = 3;
        c = lead & 0x07;
        smallest = 0x10000;
    }
    else
    {
        // A continuation byte (0x80 to 0xbf) cannot lead a character, and 0xf8 and above lead
        // none.
        return false;
    }

    for (int k = 0; k < extra; ++k, ++i)
    {
        // The size test comes first, so a sequence cut off by the end of the name is refused
        // without reading past it.
        if (i >= size || (bytes[i] & 0xc0) != 0x80)
            return false;

        c = (c << 6) | (bytes[i] & 0x3f);
    }

    if (c < smallest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return false;

    out.push_back (c);
    return true;
}

// A name that is no text, shown with its bytes outside printable ASCII as \xNN.
juce::String escapedName (const juce::uint8* bytes, size_t size)
{
    juce::String shown;

    for (size_t i = 0; i < size; ++i)
        shown += bytes[i] >= 0x20 && bytes[i] < 0x7f ? juce::String::charToString ((juce::juce_wchar) bytes[i])
                                                     : "\\x" + juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2).toUpperCase();

    return shown;
}

juce::Time dosTime (juce::uint32 time, juce::uint32 date)
{
    // DOS times count years from 1980 and seconds in twos, and juce::Time counts months from 0,
    // hence the - 1. The time 0x6d4f splits into 13, 42 and 15, which is 13:42:30.
    return { (int) (1980 + (date >> 9)), (int) (((date >> 5) & 15) - 1), (int) (date & 31), (int) (time >> 11), (int) ((time >> 5) & 63),
             (int) ((time & 31) << 1) };
}

bool readExactly (juce::InputStream& in, juce::int64 position, void* buffer, int bytes)
{
    // A short read counts as a failure, so callers never go on with a partly filled header.
    return in.setPosition (position) && in.read (buffer, bytes) == bytes;
}

// Where the end record starts, or -1: the last signature whose record and comment fit the file.
juce::int64 findEndRecord (juce::InputStream& in, juce::int64 fileSize, juce::uint8* record)
{
    // At most 22 + 65535 = 65557 bytes, the furthest from the end of the file that a record with
    // the longest comment can start, so the cast to int cannot overflow.
    const auto tailBytes = (int) juce::jmin (fileSize, (juce::int64) (kEndRecordBytes + kMaxCommentBytes));
    const auto tailStart = fileSize - tailBytes;
    juce::HeapBlock<juce::uint8> tail ((size_t) tailBytes);

    if (tailBytes < kEndRecordBytes || ! readExactly (in, tailStart, tail.get(), tailBytes))
        return -1;

    // Runs backwards from the last place a whole record fits. A signature whose stated comment
    // would run past the end of the file is passed over, while bytes left over after the comment
    // are accepted.
    for (auto at = tailBytes - kEndRecordBytes; at >= 0; --at)
    {
        if (readInt (tail + at) == kEndRecordSignature && at + kEndRecordBytes + (int) readShort (tail + at + 20) <= tailBytes)
        {
            std::memcpy (record, tail + at, (size_t) kEndRecordBytes);
            return tailStart + at;
        }
    }

    return -1;
}

// The entry count of the 64-bit end record a locator just before the end record points at, or
// -1 when there is none.
juce::int64 zip64EntryCount (juce::InputStream& in, juce::int64 endRecord)
{
    juce::uint8 locator[kZip64LocatorBytes] = {}, record[kZip64EndRecordBytes] = {};

    if (endRecord < kZip64LocatorBytes || ! readExactly (in, endRecord - kZip64LocatorBytes, locator, kZip64LocatorBytes)
        || readInt (locator) != kZip64LocatorSignature)
        return -1;

    // The locator holds the 64-bit record's position as an unsigned number. It is compared as such
    // before the cast, so that a huge value cannot turn negative and pass.
    const auto at = readInt64 (locator + 8);

    if (at > (juce::uint64) (endRecord - kZip64LocatorBytes - kZip64EndRecordBytes)
        || ! readExactly (in, (juce::int64) at, record, kZip64EndRecordBytes) || readInt (record) != kZip64EndRecordSignature)
        return -1;

    // Capped before the cast: a count with its top bit set would otherwise come out negative, and
    // open would take it for no 64-bit record and skip its limit.
    return (juce::int64) std::min (readInt64 (record + 32), (juce::uint64) std::numeric_limits<juce::int64>::max());
}

// Why the declared sizes cannot be the entry's, or empty: a stored entry is its data, and
// deflate gives at most kMaxDeflateRatio bytes from one.
juce::String impossibleSizes (const ZipArchiveReader::Entry& entry)
{
    if (entry.method == kMethodStored && entry.compressedSize != entry.uncompressedSize)
        return "Zip entry is damaged (it is stored, but its two sizes differ): " + entry.name;

    // With no compressed bytes the bound is 0, so an entry that claims any content from empty data
    // is refused too.
    if (entry.method == kMethodDeflated && entry.uncompressedSize > entry.compressedSize * ZipArchiveReader::kMaxDeflateRatio)
        return "Zip entry claims to unpack to more than its data can give (" + juce::File::descriptionOfSizeInBytes (entry.uncompressedSize)
               + " from " + juce::File::descriptionOfSizeInBytes (entry.compressedSize) + "): " + entry.name;

    return {};
}
} // namespace

//==============================================================================
juce::uint32 ZipArchiveReader::updateCrc (juce::uint32 crc, const void* data, size_t size) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    // Inverting on the way in and out lets calls be chained: start with 0 and pass each result to
    // the next call, and the sum is that of all the blocks in one piece. A size of 0 gives crc
    // back unchanged.
    crc = ~crc;

    for (size_t i = 0; i < size; ++i)
        crc = kCrcTable.entries[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);

    return ~crc;
}

//==============================================================================
std::optional<juce::String> ZipArchiveReader::decodeName (const void* data, size_t size, bool utf8)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    std::u32string chars;
    // Each byte gives at most one character in either encoding, so the string never grows past
    // this.
    chars.reserve (size);

    // The body moves i on, by one byte for code page 437 and by a whole sequence for UTF-8.
    for (size_t i = 0; i < size;)
    {
        if (utf8)
        {
            if (! appendUtf8Character (bytes, size, i, chars))
                return std::nullopt;
        }
        else
        {
            const auto b = bytes[i++];
            // The table starts at 0x80: byte 0x82 takes index 2, which is 0x00e9.
            chars.push_back (b < 0x80 ? (char32_t) b : (char32_t) kCodePage437[b - 0x80]);
        }

        if (! isTextCharacter ((juce::juce_wchar) chars.back()))
            return std::nullopt;
    }

    // CharPointer_UTF32 reads up to a zero, which c_str supplies. An empty name passes as an empty
    // string, not as a failure.
    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (chars.c_str())));
}

//==============================================================================
juce::Result ZipArchiveReader::open (const juce::File& zip, int maxEntries)
{
    // Kept for createStream, which opens the file anew. The list is emptied so that opening a
    // second zip does not add to the first one's entries.
    file = zip;
    entries.clear();

    juce::FileInputStream in (zip);

    if (! in.openedOk())
        return juce::Result::fail ("Could not read the zip: " + in.getStatus().getErrorMessage());

    const auto fileSize = in.getTotalLength();
    juce::uint8 record[kEndRecordBytes] = {};
    const auto endRecord = findEndRecord (in, fileSize, record);

    if (endRecord < 0)
    {
        // A file that starts as a zip but has lost its end was cut short.
        juce::uint8 head[4] = {};
        const auto startsAsZip = readExactly (in, 0, head, 4) && readInt (head) == kLocalHeaderSignature;
        return juce::Result::fail (startsAsZip ? kTruncated : "Zip contains no entries");
    }

    const auto count = (int) readShort (record + 10);
    const auto directorySize = (juce::int64) readInt (record + 12);
    // A member rather than a local, because readLocalHeaders holds the entries' data to it as
    // well.
    directoryOffset = (juce::int64) readInt (record + 16);

    // A zip of more entries than the 16-bit count holds says so in its 64-bit record.
    const auto zip64Count = (juce::uint32) count == kCountInZip64 ? zip64EntryCount (in, endRecord) : (juce::int64) -1;
    // Without a 64-bit record the 16-bit count stands, even at 65535, which is also a real count.
    const auto entriesInZip = zip64Count >= 0 ? zip64Count : (juce::int64) count;

    // Tested before the directory is read, so that an oversized archive costs no memory for its
    // entries.
    if (entriesInZip > maxEntries)
        return juce::Result::fail ("Zip holds too many entries (" + juce::String (entriesInZip) + "; at most " + juce::String (maxEntries) + ")");

    // Disk numbers other than 0, or fewer entries on this disk than in total, mean an archive
    // split over several files, of which this is one part.
    if (readShort (record + 4) != 0 || readShort (record + 6) != 0 || readShort (record + 8) != (juce::uint32) count)
        return juce::Result::fail (kTruncated);

    if (count == 0)
        return juce::Result::fail ("Zip contains no entries");

    juce::uint8 header[kCentralHeaderBytes] = {};

    // Some writers record the directory's offset just past its first signature.
    if (directoryOffset >= 4 && ! (readExactly (in, directoryOffset, header, 4) && readInt (header) == kCentralHeaderSignature)
        && readExactly (in, directoryOffset - 4, header, 4) && readInt (header) == kCentralHeaderSignature)
        directoryOffset -= 4;

    // Both numbers come from 32-bit fields and are added in 64 bits, so the sum cannot wrap around
    // and slip under the limit.
    if (directoryOffset + directorySize > endRecord)
        return juce::Result::fail (kTruncated);

    // Reads go through this buffer from here on, local headers included. It borrows in, which is
    // declared earlier and so outlives it.
    juce::BufferedInputStream directory (in, 1 << 16);
    // One buffer serves all names. The length check in the loop must stay ahead of the read into
    // it.
    juce::HeapBlock<juce::uint8> name ((size_t) kMaxNameBytes);
    auto position = directoryOffset;
    entries.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        if (position + kCentralHeaderBytes > endRecord || ! readExactly (directory, position, header, kCentralHeaderBytes)
            || readInt (header) != kCentralHeaderSignature)
            return juce::Result::fail (kTruncated);

        const auto flags = (int) readShort (header + 8);
        const auto nameBytes = (int) readShort (header + 28);
        // The extra field and the entry's comment are not read, only counted, so that position can
        // step over them.
        const auto extraBytes = (juce::int64) readShort (header + 30) + readShort (header + 32);

        if (nameBytes > kMaxNameBytes)
            return juce::Result::fail ("Zip entry name is too long (" + juce::String (nameBytes) + " bytes; at most "
                                       + juce::String (kMaxNameBytes) + ")");

        // The header read left the stream at the name's first byte, so no new seek is needed.
        if (position + kCentralHeaderBytes + nameBytes + extraBytes > endRecord
            || (nameBytes > 0 && directory.read (name.get(), nameBytes) != nameBytes))
            return juce::Result::fail (kTruncated);

        const auto decoded = decodeName (name.get(), (size_t) nameBytes, (flags & kFlagUtf8) != 0);

        if (! decoded.has_value())
            return juce::Result::fail ("Zip entry name is not valid text: " + escapedName (name.get(), (size_t) nameBytes));

        Entry entry;
        entry.name = *decoded;
        entry.method = (int) readShort (header + 10);
        entry.fileTime = dosTime (readShort (header + 12), readShort (header + 14));
        entry.crc = readInt (header + 16);
        entry.compressedSize = (juce::int64) readInt (header + 20);
        entry.uncompressedSize = (juce::int64) readInt (header + 24);
        entry.localHeaderOffset = (juce::int64) readInt (header + 42);
        // The upper 16 bits of the external attributes hold a Unix mode, whose top four bits are
        // the file type: mode 0xa1ff gives 0xa, a link, and 0x81a4 gives 8, a regular file. The
        // entry is only marked here, not refused.
        entry.isSymbolicLink = ((readInt (header + 38) >> 28) & 0xf) == 0xa;

        // Comes before the method check so that AES entries, which state method 99, are reported
        // as encrypted and not as an unknown compression.
        if ((flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0 || entry.method == kMethodAes)
            return juce::Result::fail ("Zip is encrypted (password protected), which the import does not open: " + entry.name);

        if (entry.method != kMethodStored && entry.method != kMethodDeflated)
            return juce::Result::fail ("Zip entry uses a compression method the import does not read (" + juce::String (entry.method)
                                       + "): " + entry.name);

        // A first, lenient bound, as the local name and extra lengths are not known yet. A
        // compressed size of 0xffffffff, the mark for a 64-bit size, always fails here because
        // directoryOffset is itself at most that.
        if (entry.localHeaderOffset + kLocalHeaderBytes + entry.compressedSize > directoryOffset)
            return juce::Result::fail (kTruncated);

        if (const auto impossible = impossibleSizes (entry); impossible.isNotEmpty())
            return juce::Result::fail (impossible);

        entries.push_back (std::move (entry));
        position += kCentralHeaderBytes + nameBytes + extraBytes;
    }

    return readLocalHeaders (directory);
}

juce::Result ZipArchiveReader::readLocalHeaders (juce::InputStream& in)
{
    // In file order: each entry's header and data must end before the next entry's header.
    std::vector<Entry*> inFileOrder;
    // The pointers stay valid because entries is not resized in this method. Sorting them instead
    // of the entries keeps the list in directory order.
    inFileOrder.reserve (entries.size());

    for (auto& entry : entries)
        inFileOrder.push_back (&entry);

    std::stable_sort (inFileOrder.begin(), inFileOrder.end(), [] (auto* a, auto* b) { return a->localHeaderOffset < b->localHeaderOffset; });
    const Entry* previous = nullptr;

    for (auto* entry : inFileOrder)
    {
        juce::uint8 header[kLocalHeaderBytes] = {};

        if (! readExactly (in, entry->localHeaderOffset, header, kLocalHeaderBytes) || readInt (header) != kLocalHeaderSignature)
            return juce::Result::fail (kTruncated);

        // The local header states its own name and extra lengths, which may differ from the
        // directory's, so the start must be taken from here. At offset 100 with a 9-byte name and
        // 20 extra bytes the data starts at 159.
        entry->dataStart = entry->localHeaderOffset + kLocalHeaderBytes + readShort (header + 26) + readShort (header + 28);

        if (entry->dataStart + entry->compressedSize > directoryOffset)
            return juce::Result::fail (kTruncated);

        // Comparing neighbours is enough: earlier pairs have passed, so no entry before previous
        // reaches further than it does. Two directory entries that share one local header fail
        // here, while gaps between entries are allowed.
        if (previous != nullptr && previous->dataStart + previous->compressedSize > entry->localHeaderOffset)
            return juce::Result::fail ("Zip entries overlap (their data shares bytes of the file): " + previous->name + " and " + entry->name);

        previous = entry;
    }

    return juce::Result::ok();
}

std::unique_ptr<juce::InputStream> ZipArchiveReader::createStream (const Entry& entry) const
{
    // Each stream has a file handle and position of its own, so several entries can be read side
    // by side. Null when the file can no longer be opened.
    auto in = std::make_unique<juce::FileInputStream> (file);

    if (! in->openedOk())
        return {};

    // The outer stream takes over the file stream and deletes it, and it confines reading to the
    // entry's compressed bytes, so that a decoder cannot run on into the next entry.
    std::unique_ptr<juce::InputStream> data = std::make_unique<juce::SubregionStream> (in.release(), entry.dataStart, entry.compressedSize, true);

    // Zip data is bare deflate without a zlib header, so the format has to be named. The
    // decompressor owns the stream beneath it, and deleting the result closes the whole chain.
    // Stored entries skip this and are read as they are.
    if (entry.method == kMethodDeflated)
        data = std::make_unique<juce::GZIPDecompressorInputStream> (data.release(), true, juce::GZIPDecompressorInputStream::deflateFormat,
                                                                    entry.uncompressedSize);

    return data;
}

} // namespace bramble
