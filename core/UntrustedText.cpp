/*
 * Loads text of limited size from files whose kind, size and content are not known beforehand. A
 * file is opened once and examined through its descriptor, so the type and size that were checked
 * belong to the very file that is read. Its bytes must then contain no zero byte and be strict
 * UTF-8 before they become a string, without a leading byte order mark. No state is kept between
 * calls.
 */
#include "core/UntrustedText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bramble
{

namespace
{

constexpr juce::int64 kKiB = 1024;
constexpr size_t kChunkBytes = 16384;

/** Closes the descriptor when it goes out of scope. */
struct ScopedDescriptor
{
    // Starts as -1, so nothing is closed when opening failed.
    int fd;
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
};

juce::String describeErrno (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

/** Opens the file for reading when it is a regular file, and gives its status. */
juce::Result openRegularFile (const juce::File& file, ScopedDescriptor& descriptor, struct stat& info)
{
    // Non-blocking, so that opening a named pipe does not wait for a writer.
    descriptor.fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (descriptor.fd < 0)
        return juce::Result::fail ("The file cannot be opened (" + describeErrno (errno) + ").");

    if (::fstat (descriptor.fd, &info) != 0)
        return juce::Result::fail ("The file cannot be opened (" + describeErrno (errno) + ").");

    // The next check would refuse a folder as well; this one only gives a clearer message.
    if (S_ISDIR (info.st_mode))
        return juce::Result::fail ("It is a folder.");

    if (! S_ISREG (info.st_mode))
        return juce::Result::fail ("It is not a regular file.");

    return juce::Result::ok();
}

} // namespace

//==============================================================================
juce::Result UntrustedText::checkRegularFile (const juce::File& file)
{
    ScopedDescriptor descriptor { -1 };
    struct stat info
    {};

    return openRegularFile (file, descriptor, info);
}

juce::Result UntrustedText::readBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    // Cleared first, so a failed read leaves an empty block and not the caller's old bytes.
    bytes.reset();
    ScopedDescriptor descriptor { -1 };
    struct stat info
    {};

    if (const auto opened = openRegularFile (file, descriptor, info); opened.failed())
        return opened;

    const auto tooLarge = juce::Result::fail ("The file is larger than " + describeSize (maxBytes) + ".");

    if ((juce::int64) info.st_size > maxBytes)
        return tooLarge;

    // Read until the end, or one byte past the limit: the file may grow while it is read.
    juce::MemoryBlock read;

    {
        // The stream may grow the block beyond what was written and trims it when destroyed, so
        // this scope must end before read.getSize() is trusted.
        juce::MemoryOutputStream out (read, false);
        char chunk[kChunkBytes];

        // With a limit of 16384, a first full chunk is not yet over it, so another read follows:
        // it finds either the end or the excess.
        while ((juce::int64) out.getDataSize() <= maxBytes)
        {
            const auto got = ::read (descriptor.fd, chunk, sizeof (chunk));

            // A signal interrupted the call before any data came; this is no failure, so it tries
            // again.
            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                return juce::Result::fail ("The file cannot be read (" + describeErrno (errno) + ").");

            if (got == 0)
                break;

            out.write (chunk, (size_t) got);
        }
    }

    if ((juce::int64) read.getSize() > maxBytes)
        return tooLarge;

    bytes.swapWith (read);
    return juce::Result::ok();
}

juce::Result UntrustedText::readFile (const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    juce::MemoryBlock bytes;

    if (const auto read = readBytes (file, maxBytes, bytes); read.failed())
        return read;

    return decode (bytes.getData(), bytes.getSize(), text);
}

juce::Result UntrustedText::decode (const void* data, size_t numBytes, juce::String& text)
{
    // An empty file's block has no data at all, which memchr may not be given.
    if (numBytes == 0)
    {
        text = {};
        return juce::Result::ok();
    }

    const auto* bytes = static_cast<const char*> (data);

    // Valid in UTF-8, but a string would end there and silently lose the rest.
    if (std::memchr (bytes, 0, numBytes) != nullptr)
        return juce::Result::fail ("The text holds a zero byte.");

    if (! isValidUtf8 (bytes, numBytes))
        return juce::Result::fail ("The text is not valid UTF-8.");

    // The length comes first because the test reads three bytes.
    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        numBytes -= 3;
    }

    text = juce::String::fromUTF8 (bytes, (int) numBytes);
    return juce::Result::ok();
}

// The lead byte gives the sequence's length and first bits, and each following byte adds six. For
// e2 82 ac that is 2, then 130, then 8364 (0x20ac), which is at least 0x800 and so accepted.
bool UntrustedText::isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t length = 0;
        juce::uint32 codePoint = 0;
        juce::uint32 smallest = 0;

        if ((lead & 0xe0) == 0xc0)
        {
            length = 2;
            codePoint = lead & 0x1fu;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            length = 3;
            codePoint = lead & 0x0fu;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            length = 4;
            codePoint = lead & 0x07u;
            smallest = 0x10000;
        }
        else
        {
            // A continuation byte without a lead, or a byte from 0xf8 up.
            return false;
        }

        // i is below numBytes here, so the subtraction cannot wrap.
        if (numBytes - i < length)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            const auto next = bytes[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3fu);
        }

        // Refuses a character written longer than needed (c0 af gives 0x2f, below 0x80), values
        // past the end of Unicode, and surrogates.
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += length;
    }

    return true;
}

// Uses a larger unit only when it divides exactly: 4194304 gives "4 MiB", 2048 "2 KiB" and 1536
// "1536 bytes".
juce::String UntrustedText::describeSize (juce::int64 bytes)
{
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0)
        return juce::String (bytes / (kKiB * kKiB)) + " MiB";

    if (bytes >= kKiB && bytes % kKiB == 0)
        return juce::String (bytes / kKiB) + " KiB";

    return juce::String (bytes) + " bytes";
}

} // namespace bramble
