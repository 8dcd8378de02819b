#include "core/AtomicFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace bramble
{

juce::Result AtomicFileWriter::replaceWithText (const juce::File& file, const juce::String& text)
{
    if (file.isDirectory())
        return juce::Result::fail ("It is a folder.");

    // Renaming over a device or a named pipe would replace it with a plain file.
    if (struct stat info {}; ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        return juce::Result::fail ("It is not a regular file.");

    if (! file.getParentDirectory().isDirectory())
        return juce::Result::fail ("The folder " + file.getParentDirectory().getFullPathName() + " does not exist.");

    const juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    const auto numBytes = text.getNumBytesAsUTF8();

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return out.getStatus();

        // The stream buffers: only the flush reaches the disk, and only the status tells.
        out.write (text.toRawUTF8(), numBytes);
        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    // A short write leaves the status clean: compare what reached the file.
    if (temp.getFile().getSize() != (juce::int64) numBytes)
        return juce::Result::fail ("Only part of the file could be written.");

    if (std::rename (temp.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail (juce::String::fromUTF8 (std::strerror (errno)));

    return juce::Result::ok();
}

} // namespace bramble
