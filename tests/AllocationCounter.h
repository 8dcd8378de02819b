#pragma once

#include <cstdint>

namespace bramble::test
{

//==============================================================================
/**
    Counts the allocations made through operator new on the current thread while it is in
    scope, so that a test can show that a real-time path allocates nothing. The test binary
    replaces the global operator new and delete for this.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;

    /** Allocations made on this thread since construction. */
    std::int64_t count() const noexcept;

private:
    std::int64_t start = 0;
};

} // namespace bramble::test
