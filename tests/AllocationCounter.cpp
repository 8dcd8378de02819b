/*
 * Replaces the malloc family and operator new and delete in builds without the sanitizers, to
 * count heap work per thread and to make chosen allocations fail. Each replacement reports to the
 * thread-local state below and then forwards to the C library's own allocator. The totals are not
 * reset, so a scope notes them when it starts and reports the difference, which lets scopes nest.
 * Scopes put the former switches back when they end, so they must end in reverse order, on the
 * thread that began them.
 */
#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRAMBLE_HOOK_ALLOCATIONS 0
#else
#define BRAMBLE_HOOK_ALLOCATIONS 1
#endif

namespace
{
// Plain thread-locals: reading them never allocates.
thread_local bool counting = false;
thread_local size_t allocations = 0;
thread_local size_t releases = 0;
// 0 means that no allocation is refused.
thread_local size_t failAtOrAbove = 0;

// Counts a request before deciding on it, so a refused allocation is counted too. With a limit of
// 1024, 1023 bytes pass and 1024 are refused.
inline bool noteAllocation (size_t size) noexcept
{
    if (counting)
        ++allocations;

    return failAtOrAbove == 0 || size < failAtOrAbove;
}
} // namespace

namespace bramble::test
{

ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startCount (allocations), startReleases (releases), wasCounting (counting)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = wasCounting;
}

size_t ScopedAllocationCounter::count() const noexcept
{
    return allocations - startCount;
}

size_t ScopedAllocationCounter::releaseCount() const noexcept
{
    return releases - startReleases;
}

bool ScopedAllocationCounter::isAvailable()
{
    static const bool counts = [] {
        const ScopedAllocationCounter probe;
        // volatile keeps the compiler from removing the otherwise unused malloc and free, which
        // would leave the count at 0.
        void* volatile block = std::malloc (16);
        std::free (block);
        return BRAMBLE_HOOK_ALLOCATIONS != 0 && probe.count() > 0;
    }();

    // Only the sanitizer builds may skip what the counter checks; anywhere else it is a fault.
    if (! counts && BRAMBLE_SANITIZER_BUILD == 0)
        ADD_FAILURE() << "The allocation counter does not count in a build without sanitizers: its tests would skip.";

    return counts;
}

ScopedAllocationFailure::ScopedAllocationFailure (size_t minimumBytes) noexcept
    : previous (failAtOrAbove)
{
    // An inner scope replaces the outer limit: 4096 inside 1024 lets 2000 bytes through until the
    // inner scope ends.
    failAtOrAbove = minimumBytes;
}

ScopedAllocationFailure::~ScopedAllocationFailure()
{
    failAtOrAbove = previous;
}

} // namespace bramble::test

#if BRAMBLE_HOOK_ALLOCATIONS

extern "C" void __libc_free (void*);

namespace
{
// Shared by free and the operator deletes. It calls __libc_free directly, so a block is counted
// once; a null pointer is not counted.
void release (void* p) noexcept
{
    if (counting && p != nullptr)
        ++releases;

    __libc_free (p);
}
} // namespace

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);

    void* malloc (size_t size)
    {
        return noteAllocation (size) ? __libc_malloc (size) : nullptr;
    }

    void* calloc (size_t count, size_t size)
    {
        // The product serves only the limit check: calloc (4, 256) is refused at a limit of 1024.
        return noteAllocation (count * size) ? __libc_calloc (count, size) : nullptr;
    }

    void* realloc (void* p, size_t size)
    {
        return noteAllocation (size) ? __libc_realloc (p, size) : nullptr;
    }

    void free (void* p)
    {
        release (p);
    }
}

void* operator new (size_t size)
{
    if (! noteAllocation (size))
        throw std::bad_alloc();

    // Calls __libc_malloc because malloc would count the allocation again. Size 0 asks for one
    // byte, as this operator must not return null.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    return operator new (size);
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    return noteAllocation (size) ? __libc_malloc (size == 0 ? 1 : size) : nullptr;
}

void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, size_t) noexcept { release (p); }
void operator delete[] (void* p, size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }

void* operator new (size_t size, std::align_val_t align)
{
    if (! noteAllocation (size))
        throw std::bad_alloc();

    void* p = nullptr;

    // Memory from posix_memalign may go to free, so the aligned deletes can share release().
    if (posix_memalign (&p, (size_t) align, size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();

    return p;
}

void* operator new[] (size_t size, std::align_val_t align)
{
    return operator new (size, align);
}

void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { release (p); }

#endif
