#pragma once

#include "DemoWriter.h"

#include <map>
#include <string>

namespace gen
{

/** Prints, kit by kit and pad by pad, the measures the recordings are held to (spectral peaks,
    decays, band balances, take correlations, start step, level at the closing fade and
    loudness), marking each one that misses its target with '!'. Returns the number of misses. */
int printMeasures (const std::map<std::string, DecodedSound>& sounds);

} // namespace gen
