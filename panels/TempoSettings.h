#pragma once

namespace bramble
{
//==============================================================================
/** The tempo and click settings that the tempo popup edits and the main window applies. */
struct TempoSettings
{
    bool tempoOn = false; // false: the loops run free, without a tempo grid
    double bpm = 120.0; // the popup sets 40..240
    int beatsPerBar = 4; // the popup sets 1..12
    int loopBars = 0; // fixed loop length in bars, 0 for free
    bool clickOn = false; // the click plays
    bool countIn = false; // recording starts after a count-in of one bar
    float clickVolume = 0.5f; // 0..1
    int clickOutputPair = 0; // 0 the main outputs (1 and 2), k the outputs 2k+1 and 2k+2

    bool operator== (const TempoSettings&) const = default;
};
} // namespace bramble
