#pragma once

#include "engine/LoopEngine.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <vector>

namespace bramble::bench
{

//==============================================================================
/**
    Stands in for a device's callback thread: one engine block every period, at SCHED_FIFO at
    JACK's default real-time priority, as the real callback runs. Per block it measures the time
    the thread spent not running inside the block (waiting for something the engine shares, or
    preempted), the thread CPU time the block took and its wall time: a wait for a lock that
    inherits priority may be spent spinning in the kernel, which counts as CPU time, so the
    wall time bounds every wait of a block. Its context switches inside blocks tell a wait
    (voluntary) from preemption (involuntary); on a virtual machine the host may also take the
    core away, which shows as time not running with neither.
*/
class RealtimeAudioThread
{
public:
    /** JACK's default real-time priority (its -P). */
    static constexpr int kJackPriority = 10;

    RealtimeAudioThread (LoopEngine& e, double rate, int block)
        : engine (e), blockSize (block), periodNs ((long long) (1.0e9 * block / rate)),
          inputs (2, std::vector<float> ((size_t) block, 0.01f)), outputs (2, std::vector<float> ((size_t) block))
    {
    }

    ~RealtimeAudioThread() { stop(); }

    void start()
    {
        running = true;
        thread = std::thread ([this] { run(); });

        while (! started.load())
            std::this_thread::yield();
    }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    /** Forgets what was measured so far (the thread keeps running). */
    void resetFigures()
    {
        resetRequested = true;

        while (resetRequested.load())
            std::this_thread::yield();
    }

    bool isRealtime() const noexcept { return realtime.load(); }
    double longestWaitMs() const noexcept { return longestWaitNs.load() / 1.0e6; }
    double longestBlockCpuMs() const noexcept { return longestCpuNs.load() / 1.0e6; }
    double longestBlockWallMs() const noexcept { return longestWallNs.load() / 1.0e6; }
    double budgetMs() const noexcept { return periodNs / 1.0e6; }
    long long blocks() const noexcept { return numBlocks.load(); }

    /** The page faults the longest block (by CPU time) took, and its number from the start. */
    long long longestBlockFaults() const noexcept { return longestFaults.load(); }
    long long longestBlockIndex() const noexcept { return longestIndex.load(); }

    /** Context switches inside blocks: voluntary ones (the block waited on something) and
        involuntary ones (preempted).
    */
    long long blockedInBlocks() const noexcept { return blockedSwitches.load(); }
    long long preemptedInBlocks() const noexcept { return preemptedSwitches.load(); }

    /** Page faults inside blocks that had to read from disk (code or data paged out). */
    long long majorFaultsInBlocks() const noexcept { return majorFaults.load(); }

    /** The figures as a benchmark's counters, and a label where SCHED_FIFO was refused. */
    void report (benchmark::State& state) const
    {
        state.counters["longest_wait_ms"] = longestWaitMs();
        state.counters["longest_block_cpu_ms"] = longestBlockCpuMs();
        state.counters["longest_block_wall_ms"] = longestBlockWallMs();
        state.counters["block_cpu_percent_of_budget"] = 100.0 * longestBlockCpuMs() / budgetMs();
        state.counters["budget_ms"] = budgetMs();
        state.counters["blocks"] = (double) blocks();
        state.counters["longest_block_faults"] = (double) longestBlockFaults();
        state.counters["longest_block_index"] = (double) longestBlockIndex();
        state.counters["blocked_in_blocks"] = (double) blockedInBlocks();
        state.counters["preempted_in_blocks"] = (double) preemptedInBlocks();
        state.counters["major_faults_in_blocks"] = (double) majorFaultsInBlocks();
        state.counters["sched_fifo"] = isRealtime() ? 1.0 : 0.0;

        if (! isRealtime())
            state.SetLabel ("SCHED_FIFO refused: the audio thread ran at normal priority");
    }

private:
    static long long nanos (clockid_t clock) noexcept
    {
        timespec t {};
        clock_gettime (clock, &t);
        return (long long) t.tv_sec * 1000000000LL + t.tv_nsec;
    }

    struct Usage
    {
        long long faults = 0, major = 0, blocked = 0, preempted = 0;
    };

    // A voluntary switch inside a block is a wait on something (a lock, a sleep, a page from
    // disk); an involuntary one, a higher priority taking the core. Time the host takes the
    // virtual core away shows as neither.
    static Usage threadUsage() noexcept
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return { (long long) (usage.ru_minflt + usage.ru_majflt), (long long) usage.ru_majflt, (long long) usage.ru_nvcsw,
                 (long long) usage.ru_nivcsw };
    }

    void run()
    {
        sched_param param {};
        param.sched_priority = kJackPriority;
        realtime = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;

        const float* in[] = { inputs[0].data(), inputs[1].data() };
        float* out[] = { outputs[0].data(), outputs[1].data() };
        auto due = nanos (CLOCK_MONOTONIC);
        started = true;

        while (running.load())
        {
            due += periodNs;
            const timespec at { (time_t) (due / 1000000000LL), (long) (due % 1000000000LL) };
            clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);

            if (resetRequested.load())
            {
                longestWaitNs = 0;
                longestCpuNs = 0;
                longestWallNs = 0;
                numBlocks = 0;
                longestFaults = 0;
                longestIndex = 0;
                blockedSwitches = 0;
                majorFaults = 0;
                preemptedSwitches = 0;
                resetRequested = false;
            }

            for (auto& o : outputs)
                std::fill (o.begin(), o.end(), 0.0f);

            const auto usage0 = threadUsage();
            const auto wall0 = nanos (CLOCK_MONOTONIC), cpu0 = nanos (CLOCK_THREAD_CPUTIME_ID);
            engine.processAudioBlock (in, 2, out, 2, blockSize);
            const auto wall1 = nanos (CLOCK_MONOTONIC), cpu1 = nanos (CLOCK_THREAD_CPUTIME_ID);
            const auto usage1 = threadUsage();

            if (cpu1 - cpu0 > longestCpuNs.load())
            {
                longestFaults = usage1.faults - usage0.faults;
                longestIndex = numBlocks.load();
            }

            blockedSwitches.fetch_add (usage1.blocked - usage0.blocked);
            majorFaults.fetch_add (usage1.major - usage0.major);
            preemptedSwitches.fetch_add (usage1.preempted - usage0.preempted);

            longestWaitNs = std::max (longestWaitNs.load(), (wall1 - wall0) - (cpu1 - cpu0));
            longestCpuNs = std::max (longestCpuNs.load(), cpu1 - cpu0);
            longestWallNs = std::max (longestWallNs.load(), wall1 - wall0);
            numBlocks.fetch_add (1);

            // A block that came late does not make the next ones come early.
            due = std::max (due, nanos (CLOCK_MONOTONIC) - periodNs);
        }
    }

    LoopEngine& engine;
    const int blockSize;
    const long long periodNs;
    std::vector<std::vector<float>> inputs, outputs;
    std::thread thread;
    std::atomic<bool> running { false }, started { false }, realtime { false }, resetRequested { false };
    std::atomic<long long> longestWaitNs { 0 }, longestCpuNs { 0 }, longestWallNs { 0 }, numBlocks { 0 };
    std::atomic<long long> longestFaults { 0 }, longestIndex { 0 }, blockedSwitches { 0 }, preemptedSwitches { 0 },
        majorFaults { 0 };
};

//==============================================================================
/** Keeps every core this process may use busy at normal priority while in scope, as a build or a
    browser would.
*/
class CpuHog
{
public:
    explicit CpuHog (bool on)
    {
        if (! on)
            return;

        for (int i = 0; i < usableCores(); ++i)
            threads.emplace_back ([this] {
                volatile unsigned long long spin = 0;

                while (running.load (std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }

    ~CpuHog()
    {
        running = false;

        for (auto& t : threads)
            t.join();
    }

private:
    // The cores this process may run on (taskset narrows them), one busy thread each.
    static int usableCores() noexcept
    {
        cpu_set_t set;
        CPU_ZERO (&set);

        if (sched_getaffinity (0, sizeof (set), &set) == 0)
            return std::max (1, CPU_COUNT (&set));

        return (int) std::max (1u, std::thread::hardware_concurrency());
    }

    std::atomic<bool> running { true };
    std::vector<std::thread> threads;
};

} // namespace bramble::bench
