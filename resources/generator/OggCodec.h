#pragma once

#include <cstdint>
#include <vector>

namespace gen
{

using Bytes = std::vector<unsigned char>;
using Planar = std::vector<std::vector<float>>;

/** Encodes planar audio as one Ogg Vorbis stream (VBR at quality -0.1..1) with a fixed stream
    serial, so equal input gives equal bytes. */
Bytes encodeVorbis (const Planar& audio, int rate, float quality, int serial);

/** Decodes an Ogg Vorbis stream; empty on failure. */
Planar decodeVorbis (const Bytes& data, int& rate);

} // namespace gen
