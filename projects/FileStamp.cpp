/*
 * Reads a regular file's identity, size and modification time through a single lstat.
 */
#include "projects/FileStamp.h"

#include <sys/stat.h>

namespace bramble
{

std::optional<FileStamp> FileStamp::of (const juce::File& file)
{
    struct stat info
    {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    FileStamp stamp;
    stamp.device = (juce::uint64) info.st_dev;
    stamp.inode = (juce::uint64) info.st_ino;
    stamp.size = (juce::int64) info.st_size;
    // Seconds and nanoseconds join in one integer: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
    return stamp;
}

} // namespace bramble
