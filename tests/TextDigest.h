#pragma once

#include <cstdint>
#include <string>

namespace bramble::test
{

/** 32-bit FNV-1a of a text: a short fingerprint of a whole constant table. */
inline std::uint32_t fnv1a (const std::string& text)
{
    std::uint32_t hash = 0x811c9dc5u;

    for (auto c : text)
    {
        hash ^= (std::uint8_t) c;
        hash *= 0x01000193u;
    }

    return hash;
}

} // namespace bramble::test
