/*
 * Spreads the indices below count over the calling thread and helper threads, which all draw from
 * one atomic counter.
 */
#include "drums/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace bramble
{
void parallelFor (int count, const std::function<void (int)>& work)
{
    if (count <= 0)
        return;

    std::atomic<int> next { 0 };
    std::mutex failureLock;
    std::exception_ptr failure;

    const auto drain = [&] {
        for (int i = next.fetch_add (1); i < count; i = next.fetch_add (1))
        {
            try
            {
                work (i);
            }
            catch (...)
            {
                const std::lock_guard<std::mutex> hold (failureLock);

                // Keeps the first exception caught; later ones are dropped and the remaining
                // indices still run.
                if (failure == nullptr)
                    failure = std::current_exception();
            }
        }
    };

    const auto cores = (int) std::max (1u, std::thread::hardware_concurrency());
    // The caller works too: count 3 on 8 cores gives 3 - 1 = 2 helpers.
    const auto helpers = std::min (count, cores) - 1;
    std::vector<std::thread> threads;
    threads.reserve ((size_t) std::max (0, helpers));

    for (int t = 0; t < helpers; ++t)
    {
        try
        {
            threads.emplace_back (drain);
        }
        catch (const std::system_error&)
        {
            break; // fewer threads: the calling thread does the rest
        }
    }

    drain();

    // Join before rethrowing: the helpers use this frame's locals, and destroying a joinable
    // thread ends the program.
    for (auto& thread : threads)
        thread.join();

    if (failure != nullptr)
        std::rethrow_exception (failure);
}

} // namespace bramble
