#pragma once

#include <juce_core/juce_core.h>

namespace bramble
{

//==============================================================================
/**
    An exclusive lock on a file, held from a successful take until the claim is released or
    destroyed, or its process ends: the kernel drops the lock with the process, so a copy of
    the program that crashes or is killed leaves nothing held. Programs this one starts do not
    inherit it. Two claims of one file exclude each other within one process too.

    Any thread; one claim is used by one thread at a time.
*/
class LockFileClaim
{
public:
    LockFileClaim() = default;
    ~LockFileClaim();

    LockFileClaim (LockFileClaim&& other) noexcept;
    LockFileClaim& operator= (LockFileClaim&& other) noexcept;

    /** Takes the lock without waiting. A missing file is made (readable by its owner only)
        when create is set. The claim is unheld when another claim holds the lock (wasBusy),
        or when the file is a link, not a regular file, or cannot be opened.
    */
    static LockFileClaim take (const juce::File& lockFile, bool create = true);

    bool isHeld() const noexcept { return fd >= 0; }

    /** True when the take found the lock held by another claim. */
    bool wasBusy() const noexcept { return busy; }

    void release() noexcept;

private:
    int fd = -1;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE (LockFileClaim)
};

} // namespace bramble
