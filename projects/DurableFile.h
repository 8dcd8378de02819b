#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace bramble
{

//==============================================================================
/**
    Replaces one file of a project folder so that a crash at any moment leaves either the old
    file or the new one, each whole: the content goes to a hidden temporary file beside the
    target, is synced to the disk and checked, then renamed over the target (a symbolic link
    is replaced, not written through) and the folder is synced. A temporary file that is
    never committed is removed by the destructor.

    Message thread (any one thread per object).
*/
class DurableFile
{
public:
    explicit DurableFile (const juce::File& target);
    ~DurableFile();

    const juce::File& getTarget() const noexcept { return target; }
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    /** The temporary file opened for writing from its start; null when it cannot be made. */
    std::unique_ptr<juce::FileOutputStream> openStream();

    /** Flushes the temporary file to the disk. */
    juce::Result sync();

    /** Renames the temporary file over the target and syncs the folder. Refuses a target that
        is a folder or whose write permission is removed.
    */
    juce::Result commit();

    /** openStream, write, check the size, sync and commit in one; beforeCommit runs between the
        sync and the rename.
    */
    static juce::Result replaceWithData (const juce::File& target, const void* data, size_t numBytes,
                                         const std::function<void()>& beforeCommit = {});

    /** Flushes a folder's entries (renames and removals) to the disk. */
    static juce::Result syncFolder (const juce::File& folder);

    /** True for the name of a temporary file this class makes. */
    static bool isTemporaryFileName (const juce::String& name);

    /** Told the path of each file or folder about to be synced, on the syncing thread; none by
        default. A test sets it to see what reaches the disk in which order.
    */
    using SyncObserver = void (*) (const juce::String& path);
    static void setSyncObserver (SyncObserver observer) noexcept;

private:
    juce::File target, temporary;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (DurableFile)
};

} // namespace bramble
