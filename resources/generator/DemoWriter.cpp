/*
 * Renders one demo recording per kit from sounds that are already decoded. It first builds a
 * schedule of hits, fixing layer, gain, filter and choke time for each, then sums them into two
 * float buffers, scales those to a fixed peak and writes 16-bit PCM. Scheduling must finish before
 * mixing starts, because a later hit can still cut an earlier one. Sounds are borrowed by pointer
 * from the caller's map, which must stay unchanged during the call.
 */
#include "DemoWriter.h"

#include "Catalogue.h"
#include "Dsp.h"
#include "Kits.h"

#include <cstdio>
#include <vector>

namespace gen
{

namespace
{

constexpr int kDemoRate = 48000;
constexpr double kVelocities[] = { 0.2, 0.35, 0.5, 0.65, 0.8, 1.0 };

struct Hit
{
    const DecodedSound* sound;
    std::size_t start;
    std::size_t cut; // frame where a choke starts a 12 ms fade; SIZE_MAX for none
    double gain;
    // One-pole smoothing factor; 1.0 lets the sound through unfiltered.
    double filterCoeff;
    int chokeGroup;
};

// Highest velocity a layer serves, evenly spaced from 0.3 to 1.0: four layers give 0.3, 0.533,
// 0.767 and 1.0. The early return avoids dividing by zero for a single layer.
double layerTop (int layer, int numLayers)
{
    return numLayers <= 1 ? 1.0 : 0.3 + 0.7 * (layer - 1) / static_cast<double> (numLayers - 1);
}

double soundSeconds (const DecodedSound& s)
{
    return s.audio->empty() ? 0.0 : static_cast<double> ((*s.audio)[0].size()) / s.rate;
}

void mixHit (std::vector<float>& left, std::vector<float>& right, const Hit& hit)
{
    const auto& audio = *hit.sound->audio;
    // Source frames per output frame, so a 44100 Hz sound advances 0.91875 frames at a time and
    // keeps its pitch.
    const auto step = static_cast<double> (hit.sound->rate) / kDemoRate;
    const auto sourceFrames = audio[0].size();
    const auto fadeFrames = 0.012 * kDemoRate;
    double stateL = 0.0, stateR = 0.0;

    for (std::size_t i = 0;; ++i)
    {
        const auto where = static_cast<double> (i) * step;
        const auto index = static_cast<std::size_t> (where);
        const auto frame = hit.start + i;

        // Interpolation reads index + 1, so the loop ends one frame before the end of the source.
        if (index + 1 >= sourceFrames || frame >= left.size())
            break;

        auto envelope = 1.0;

        if (frame >= hit.cut)
        {
            // Falls linearly from 1 to 0 over 576 frames, which avoids a click at the choke.
            envelope = 1.0 - static_cast<double> (frame - hit.cut) / fadeFrames;

            if (envelope <= 0.0)
                break;
        }

        const auto frac = where - static_cast<double> (index);
        const auto& l = audio[0];
        // A mono sound feeds both sides.
        const auto& r = audio.size() > 1 ? audio[1] : audio[0];
        const auto sl = l[index] + (l[index + 1] - l[index]) * frac;
        const auto sr = r[index] + (r[index + 1] - r[index]) * frac;
        stateL += (sl - stateL) * hit.filterCoeff;
        stateR += (sr - stateR) * hit.filterCoeff;
        left[frame] += static_cast<float> (stateL * hit.gain * envelope);
        right[frame] += static_cast<float> (stateR * hit.gain * envelope);
    }
}

bool writeWav (const std::string& path, const std::vector<float>& left, const std::vector<float>& right)
{
    auto* file = std::fopen (path.c_str(), "wb");

    if (file == nullptr)
        return false;

    // Bytes go out lowest first, as WAV requires, whatever the byte order of the host.
    auto put32 = [file] (std::uint32_t v) {
        const unsigned char b[] = { static_cast<unsigned char> (v), static_cast<unsigned char> (v >> 8),
                                    static_cast<unsigned char> (v >> 16), static_cast<unsigned char> (v >> 24) };
        std::fwrite (b, 1, 4, file);
    };
    auto put16 = [file] (std::uint16_t v) {
        const unsigned char b[] = { static_cast<unsigned char> (v), static_cast<unsigned char> (v >> 8) };
        std::fwrite (b, 1, 2, file);
    };

    const auto dataBytes = static_cast<std::uint32_t> (left.size() * 4);
    std::fwrite ("RIFF", 1, 4, file);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header counts as 36.
    put32 (36 + dataBytes);
    std::fwrite ("WAVEfmt ", 1, 8, file);
    put32 (16);
    put16 (1);
    put16 (2);
    put32 (kDemoRate);
    put32 (kDemoRate * 4);
    put16 (4);
    put16 (16);
    std::fwrite ("data", 1, 4, file);
    put32 (dataBytes);

    for (std::size_t i = 0; i < left.size(); ++i)
    {
        put16 (static_cast<std::uint16_t> (static_cast<std::int16_t> (std::lround (left[i] * 32767.0f))));
        put16 (static_cast<std::uint16_t> (static_cast<std::int16_t> (std::lround (right[i] * 32767.0f))));
    }

    return std::fclose (file) == 0;
}

} // namespace

bool writeDemos (const std::string& folder, const std::map<std::string, DecodedSound>& sounds)
{
    for (const auto& kit : demoKits())
    {
        std::vector<Hit> hits;
        auto time = 0.25;

        for (const auto& pad : kit.pads)
        {
            if (pad.stem == nullptr)
                continue;

            auto counter = 0;
            auto longest = 0.0;

            for (auto velocity : kVelocities)
            {
                auto layer = pad.layers;

                // Picks the softest layer that reaches the velocity: with four layers, 0.5 passes
                // over 0.3 and stops at 0.533, layer 2.
                for (int l = 1; l <= pad.layers; ++l)
                    if (layerTop (l, pad.layers) >= velocity)
                    {
                        layer = l;
                        break;
                    }

                // The counter runs across the layers of a pad and advances even when the recording
                // is missing; three round robins give 1, 2, 3, 1, 2, 3.
                const auto rr = 1 + counter++ % pad.roundRobins;
                const auto found = sounds.find (resourceName (pad.stem, layer, rr));

                if (found == sounds.end())
                    continue;

                const auto brightness = velocity / layerTop (layer, pad.layers);
                // Hits at the top of their layer stay at 20 kHz and softer ones get darker:
                // velocity 0.2 in a layer topping at 0.3 gives about 10.3 kHz. The limit of 1.0
                // keeps the base of the power from going negative, which would yield NaN.
                const auto cutoff = 20000.0 * std::pow (2.0, -4.0 * std::pow (1.0 - std::min (brightness, 1.0), 1.3));
                const auto start = static_cast<std::size_t> (time * kDemoRate);

                // A new hit cuts all earlier hits of its group, including those of the same pad. A
                // cut that is already earlier is kept, and group 0 never chokes.
                if (pad.chokeGroup != 0)
                    for (auto& h : hits)
                        if (h.chokeGroup == pad.chokeGroup && h.cut > start)
                            h.cut = start;

                hits.push_back ({ &found->second, start, SIZE_MAX, std::pow (velocity, 1.5),
                                  cutoff >= 18000.0 ? 1.0 : 1.0 - std::exp (-kTwoPi * cutoff / kDemoRate),
                                  pad.chokeGroup });
                longest = soundSeconds (found->second);
                time += std::clamp (longest * 0.6, 0.3, 0.6);
            }

            time += std::clamp (longest - 0.6, 0.4, 2.0);
        }

        const auto frames = static_cast<std::size_t> ((time + 0.5) * kDemoRate);
        std::vector<float> left (frames, 0.0f), right (frames, 0.0f);

        for (const auto& hit : hits)
            mixHit (left, right, hit);

        // The tiny floor keeps the division below finite when the mix is silent.
        auto peak = 1.0e-9f;

        for (std::size_t i = 0; i < frames; ++i)
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });

        // Brings the peak to about 0.891, so the conversion to 16 bits cannot overflow.
        const auto gain = static_cast<float> (dbToGain (-1.0)) / peak;

        for (std::size_t i = 0; i < frames; ++i)
        {
            left[i] *= gain;
            right[i] *= gain;
        }

        // The first failure ends the run; demos already written stay on disk.
        if (! writeWav (folder + "/" + kit.fileName, left, right))
            return false;

        std::printf ("Wrote %s/%s (%s, %.1f s)\n", folder.c_str(), kit.fileName, kit.name, time + 0.5);
    }

    return true;
}

} // namespace gen
