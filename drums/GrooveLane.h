#pragma once

#include <vector>

namespace bramble
{

/** One instrument line of a style section: a one-bar step pattern per variation. A lane with
    fewer patterns than its section has variations repeats them (variation v plays pattern
    v mod the number of patterns). */
struct GrooveLane
{
    const char* instrument;
    std::vector<const char*> patterns;
};

} // namespace bramble
