#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/**
    Replaces a file's content so that a failure at any point (a full disk, a read-only
    folder) leaves the old file whole: the text goes to a hidden temporary file beside it,
    which is renamed over the file once every byte is on the disk.

    Stateless; any thread.
*/
class AtomicFileWriter
{
public:
    AtomicFileWriter() = delete;

    /** Writes text as UTF-8 without a byte-order mark. Fails with the reason (the system's
        error text where there is one). The file's folder must exist; an existing file must be a
        regular file.
    */
    static juce::Result replaceWithText (const juce::File& file, const juce::String& text);
};

} // namespace bramble
