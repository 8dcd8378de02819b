#pragma once

#include <iterator>
#include <utility>

namespace bramble
{

/** Sorts [first, last) by `less`, keeping equal elements in their order, without allocating:
    safe on the audio thread, and fast for the few, nearly sorted items of one block. */
template <typename RandomIterator, typename Less>
void insertionSort (RandomIterator first, RandomIterator last, Less less) noexcept
{
    if (first == last)
        return;

    for (auto i = std::next (first); i != last; ++i)
    {
        auto value = std::move (*i);
        auto hole = i;

        for (; hole != first && less (value, *std::prev (hole)); --hole)
            *hole = std::move (*std::prev (hole));

        *hole = std::move (value);
    }
}

} // namespace bramble
