#pragma once

#include "OggCodec.h"

#include <map>
#include <string>

namespace gen
{

struct DecodedSound
{
    const Planar* audio;
    int rate;
};

/** Writes one 48 kHz stereo WAV per kit into folder: every pad in turn, hit at rising
    velocities, mixed the way the pads play them (velocity layers, round robins, gain and
    brightness law, hi-hat choke). Returns false when a file cannot be written. */
bool writeDemos (const std::string& folder, const std::map<std::string, DecodedSound>& sounds);

} // namespace gen
