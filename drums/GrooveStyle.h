#pragma once

#include "drums/GrooveLane.h"
#include "drums/GrooveSection.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace bramble
{

//==============================================================================
/** A built-in drum-machine style, written as one-bar step patterns per section.

    Step characters "X", "x", "m", "s" and "g" are hits from loudest to softest, "-" a rest; a
    pattern covers one bar of four beats whatever its length.
*/
struct GrooveStyle
{
    const char* id;
    const char* name;
    bool altKit;
    double bpm;
    float swing;
    std::vector<std::pair<const char*, float>> nudges;
    std::array<std::vector<GrooveLane>, kNumGrooveSections> sections;
};

/** The 17 built-in styles, indexed by style number. Built (allocating) on the first call, so
    never first called from the audio thread; read-only afterwards. */
const std::vector<GrooveStyle>& grooveStyles();

} // namespace bramble
