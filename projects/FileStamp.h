#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace bramble
{

//==============================================================================
/**
    Where a regular file lives on the disk, its size and when it last changed: equal stamps of
    a path mean that nobody replaced or wrote the file in between. Any thread.
*/
struct FileStamp
{
    juce::uint64 device = 0;
    juce::uint64 inode = 0;
    juce::int64 size = -1;
    juce::int64 modifiedNs = 0;

    bool operator== (const FileStamp&) const = default;

    /** The stamp of a regular file (a link is not followed), or none. */
    static std::optional<FileStamp> of (const juce::File& file);
};

} // namespace bramble
