#pragma once

namespace bramble
{

/** The sections of a groove style; the value indexes the per-section lists of a style and of
    a compiled groove. A, B and Lite are main sections (they repeat); Intro, Fill and Ending
    last one bar each. */
enum class GrooveSection : int
{
    Intro = 0,
    A = 1,
    B = 2,
    Fill = 3,
    Ending = 4,
    Lite = 5
};

inline constexpr int kNumGrooveSections = 6;

} // namespace bramble
