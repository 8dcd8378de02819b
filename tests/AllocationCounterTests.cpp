#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{

// The allocation tests skip only where the counter cannot count: every other build runs them.
TEST (AllocationCounter, CountsThisThreadOnlyInEveryBuildWithoutSanitizers)
{
    if (BRAMBLE_SANITIZER_BUILD != 0)
        GTEST_SKIP() << "the sanitizers bring their own allocator";

    ASSERT_TRUE (bramble::test::ScopedAllocationCounter::isAvailable());

    const bramble::test::ScopedAllocationCounter outer;
    std::unique_ptr<int> first;

    {
        const bramble::test::ScopedAllocationCounter inner;
        first = std::make_unique<int> (1);
        EXPECT_EQ (inner.count(), 1u);

        // Starting the thread allocates here; its own hundred allocations are not counted.
        std::thread ([] {
            for (int i = 0; i < 100; ++i)
                auto elsewhere = std::make_unique<int> (i);
        }).join();

        EXPECT_LT (inner.count(), 50u);
    }

    EXPECT_GE (outer.count(), 1u);
}

} // namespace
