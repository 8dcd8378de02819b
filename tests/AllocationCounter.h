#pragma once

#include <cstddef>

namespace bramble::test
{

//==============================================================================
/**
    Counts the heap allocations (operator new and the malloc family) made on the calling
    thread while it is in scope, and the blocks it releases (operator delete and free). Other threads are not counted. Not available under the
    sanitizers, which bring their own allocator: check isAvailable() and skip.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    /** Allocations made on this thread since construction. */
    size_t count() const noexcept;

    /** Blocks released on this thread since construction: a thread that frees what another
        allocated still does allocator work.
    */
    size_t releaseCount() const noexcept;

    /** True when the counter counts (probed once). False only in a sanitizer build: in any
        other build it also fails the calling test, so that tests cannot skip silently.
    */
    static bool isAvailable();

private:
    size_t startCount;
    size_t startReleases;
    bool wasCounting;
};

//==============================================================================
/** While in scope, every allocation on the calling thread of at least minimumBytes fails
    (operator new throws std::bad_alloc, malloc returns null). Not available under the sanitizers.
*/
class ScopedAllocationFailure
{
public:
    explicit ScopedAllocationFailure (size_t minimumBytes) noexcept;
    ~ScopedAllocationFailure();

private:
    size_t previous;
};

} // namespace bramble::test
