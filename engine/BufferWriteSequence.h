#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace bramble
{

//==============================================================================
/**
    A sequence lock over the loop buffers for a reader that must never make the audio thread
    wait: the one writer marks each block in which it may write them, and a reader copies
    without any lock, then keeps its copy only when no block began or ran meanwhile.

    The counter is odd while a block runs. A window read while it is odd, or a copy during which
    it moved, is read again.
*/
class BufferWriteSequence
{
public:
    /** Before the block's first write. The thread that holds the engine lock (the audio thread). */
    void beginWrite() noexcept
    {
        sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
    }

    /** After the block's last write. The same thread as beginWrite. */
    void endWrite() noexcept { sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_release); }

    /** Opens a read window: its token, or nothing while a block runs. Any reader thread. */
    std::optional<uint32_t> beginRead() const noexcept
    {
        const auto token = sequence.load (std::memory_order_acquire);

        if ((token & 1) != 0)
            return std::nullopt;

        return token;
    }

    /** True when nothing was written since beginRead gave token: what the window read is whole.
        The same reader thread.
    */
    bool endRead (uint32_t token) const noexcept
    {
        std::atomic_thread_fence (std::memory_order_acquire);
        return sequence.load (std::memory_order_relaxed) == token;
    }

    /** Blocks begun so far, times two. */
    uint32_t getSequence() const noexcept { return sequence.load (std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> sequence { 0 };
};

} // namespace bramble
