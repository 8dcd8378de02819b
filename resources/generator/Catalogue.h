#pragma once

#include "Models.h"

#include <string>
#include <vector>

namespace gen
{

/** One sample stem: how many strokes and takes it has, its format and how it sounds. */
struct StemDef
{
    const char* stem;
    int layers;
    int roundRobins;
    int rate;
    int channels;
    double seconds;
    Channel (*render) (Take&);
    RoomSpec room;
    double loudnessDb; // loudness of the hardest stroke (its peak is held below -1.5 dBFS)
    double correlation = 1.0; // between the two sides of a stereo stem's dry sound
};

/** Every stem the program compiles in, in no particular order. */
const std::vector<StemDef>& catalogue();

/** Stroke strength of a velocity layer: the top of the velocities the layer serves. */
double layerVelocity (int layer, int numLayers);

/** The resource name of one recording: stem, "_l", layer, "_r", round robin, "_ogg". */
std::string resourceName (const char* stem, int layer, int roundRobin);

} // namespace gen
