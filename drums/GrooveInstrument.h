#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bramble
{

//==============================================================================
/** One row of the drum machine's instrument table: a named drum sound with its normal and
    alternate sample sets, pad gains, choke group and the General MIDI note its hits are
    recorded with. */
struct GrooveInstrument
{
    const char* name;
    const char* stem;
    int layers;
    float gain;
    const char* altStem;
    int altLayers;
    float altGain;
    std::uint8_t chokeGroup;
    int gmNote;
};

/** The 39 instruments; the row number is the instrument's index. Built on the first call and
    read-only afterwards, so any thread may call it once it has been built. */
const std::vector<GrooveInstrument>& grooveInstruments();

/** The index of the first row whose name equals name exactly, or -1. Any thread. */
int findGrooveInstrument (const std::string& name);

} // namespace bramble
