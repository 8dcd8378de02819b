#pragma once

#include <cstdint>

namespace bramble::test
{

//==============================================================================
/**
    Counts the allocations made on the constructing thread while it is in scope, through the
    test binary's replacement of the global operator new (every form, nothrow and aligned ones
    included). Use it on the thread whose code must not allocate, such as a test's stand-in
    for the audio thread; call count() on that same thread.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;

    /** Allocations made on this thread since construction. */
    std::uint64_t count() const noexcept;

private:
    const std::uint64_t startCount;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;
};

} // namespace bramble::test
