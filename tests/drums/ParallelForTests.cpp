/*
 * Checks that parallelFor calls its body once per index, for counts from 0 to 200, and that an
 * exception from one index reaches the caller without cutting the others short.
 */
#include "drums/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

TEST (ParallelFor, runsEveryIndexOnceAndRethrowsAfterTheRestFinished)
{
    for (const int count : { 0, 1, 3, 16, 200 })
    {
        SCOPED_TRACE (count);
        std::vector<std::atomic<int>> runs ((size_t) count);
        // Atomic counters, as calls for different indices may overlap.
        bramble::parallelFor (count, [&] (int i) { ++runs[(size_t) i]; });

        for (const auto& r : runs)
            EXPECT_EQ (r.load(), 1);
    }

    std::atomic<int> finished { 0 };
    EXPECT_THROW (bramble::parallelFor (64,
                                        [&] (int i) {
                                            if (i == 5)
                                                throw std::runtime_error ("decode failed");

                                            ++finished;
                                        }),
                  std::runtime_error);
    // Index 5 throws before its increment, so 64 - 1 remain.
    EXPECT_EQ (finished.load(), 63);
}
