#pragma once

#include <cstdint>

namespace bramble::test
{

//==============================================================================
/**
    Counts the heap allocations made on the current thread while it is in scope, through the
    test binary's replaced global operator new. Other threads' allocations are not counted.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;

    /** Allocations made on this thread since construction. */
    int64_t count() const noexcept;

private:
    int64_t start = 0;
};

} // namespace bramble::test
