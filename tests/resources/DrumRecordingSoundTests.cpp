/*
 * Decodes drum recordings from the compiled-in resources and measures their spectrum, decay,
 * loudness and timing against fixed limits. decode() gives empty audio when a recording can't be
 * had, so each test asserts on that before it measures. Many limits are differences in decibels
 * within one recording, which keeps them independent of how loud it was stored.
 */
#include "drums/DrumSampleLoader.h"
#include "resources/BrambleResources.h"
#include "resources/generator/SoundMeasures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <string>
#include <vector>

// The compiled-in recordings measured as a listener would judge them: the spectra, envelopes
// and take-to-take likeness of a representative pad of each kind against its target.

namespace
{

using namespace gen::measures;

// Holds one run of samples per channel; empty audio with a rate of 0 means nothing could be
// decoded.
struct Recording
{
    Audio audio;
    double rate = 0.0;
};

std::string nameOf (const std::string& stem, int layer, int roundRobin)
{
    return stem + "_l" + std::to_string (layer) + "_r" + std::to_string (roundRobin) + "_ogg";
}

Recording decode (const std::string& name)
{
    int size = 0;
    const auto* data = bramble::resources::getNamedResource (name.c_str(), size);
    Recording r;

    if (data == nullptr)
        return r;

    // The reader's stream points at the resource bytes without copying them, and the final true
    // has the stream deleted if no reader can be made.
    juce::OggVorbisAudioFormat ogg;
    std::unique_ptr<juce::AudioFormatReader> reader (
        ogg.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));

    if (reader == nullptr)
        return r;

    // Asking for the recording's own rate avoids resampling, which would alter the spectra and
    // onsets measured later.
    r.rate = reader->sampleRate;
    const auto buffer = bramble::loadDrumSample (data, size, r.rate);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        r.audio.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());

    return r;
}

/** The hardest layer's first take. */
Recording hardest (const std::string& stem, int layers) { return decode (nameOf (stem, layers, 1)); }

// Reference level for the band checks: subtracting it leaves a figure that doesn't change with the
// gain of the recording.
double loudestOctaveDb (const Spectrum& s)
{
    const auto bands = octaveBands (s);
    return toDb (*std::max_element (bands.begin(), bands.end()));
}

//==============================================================================
TEST (DrumRecordingSound, HatsAndCymbalsHaveDenseNoiseLikeSpectra)
{
    struct Case
    {
        const char* stem;
        int layers;
    };

    // The number is the layer to fetch, so it must not exceed what the stem has; otherwise
    // decode() comes back empty and the test stops.
    const Case cases[] = { { "tk_hc", 4 }, { "tk_ho", 4 }, { "pb_h34", 4 }, { "pb_hp", 3 }, { "sw_hh", 3 }, { "pb_crash", 3 }, { "sw_splash", 3 }, { "hs_oh", 1 }, { "ht_cym", 1 } };

    for (const auto& c : cases)
    {
        const auto r = hardest (c.stem, c.layers);
        ASSERT_FALSE (r.audio.empty()) << c.stem;

        // Few narrow spectral lines in the first 150 ms: no chime.
        EXPECT_LE (narrowPeakShare (spectrumOf (mono (r.audio), r.rate, 0.0, 0.15)), 0.45) << c.stem;
    }
}

TEST (DrumRecordingSound, ClosedHatsChickAndKeepTheirBrightnessWhenSoft)
{
    for (const auto* stem : { "tk_hc", "pb_hc", "sw_ht" })
    {
        const auto hard = hardest (stem, 4);
        const auto soft = decode (nameOf (stem, 1, 1));
        ASSERT_FALSE (hard.audio.empty() || soft.audio.empty()) << stem;

        // The two cymbals clapping shut sound low in the first 20 ms.
        const auto first = spectrumOf (mono (hard.audio), hard.rate, 0.0, 0.02);
        // If the loudest octave stands at -20 dB, the 200 to 900 Hz band must reach at least -45
        // dB.
        EXPECT_GE (toDb (first.band (200.0, 900.0)) - loudestOctaveDb (first), -25.0) << stem;

        const auto hardCentroid = spectrumOf (mono (hard.audio), hard.rate, 0.0, 0.15).centroid();
        const auto softCentroid = spectrumOf (mono (soft.audio), soft.rate, 0.0, 0.15).centroid();
        // A hard stroke centred at 8000 Hz needs a soft one at 4800 Hz or above.
        EXPECT_GE (softCentroid, 0.6 * hardCentroid) << stem;
    }
}

TEST (DrumRecordingSound, CrashesWashOutAndDarkenAsTheyDecay)
{
    for (const auto& [stem, layers] : { std::pair { "pb_crash", 3 }, std::pair { "sw_crash", 3 }, std::pair { "hs_crash", 1 } })
    {
        const auto r = hardest (stem, layers);
        ASSERT_FALSE (r.audio.empty()) << stem;
        const auto x = mono (r.audio);

        // Bounded on both sides: a crash that drops 20 dB too soon sounds choked, and one that
        // takes too long doesn't clear.
        const auto down20 = decayTime (x, r.rate, 20.0);
        EXPECT_GE (down20, 0.7) << stem;
        EXPECT_LE (down20, 1.6) << stem;

        // After 1.5 s the top two octaves have died away against the body of the wash.
        const auto late = spectrumOf (x, r.rate, 1.5, 1.7);
        const auto bands = octaveBands (late);
        EXPECT_LE (toDb (bands[kNumOctaves - 2]) - loudestOctaveDb (late), -20.0) << stem;
        EXPECT_LE (toDb (bands[kNumOctaves - 1]) - loudestOctaveDb (late), -20.0) << stem;

        // The strike opens low: the first 50 ms are loudest below 4 kHz.
        const auto opening = octaveBands (spectrumOf (x, r.rate, 0.0, 0.05));
        // The position of the loudest band doubles as an index into kOctaveCentres, so both must
        // list the octaves in the same order.
        const auto loudest = std::max_element (opening.begin(), opening.end()) - opening.begin();
        EXPECT_LT (kOctaveCentres[loudest], 4000.0) << stem;
    }
}

TEST (DrumRecordingSound, RidesPingOverAWashThatLasts)
{
    for (const auto* stem : { "pb_ride", "sw_ride", "pb_bell" })
    {
        const auto r = hardest (stem, 3);
        ASSERT_FALSE (r.audio.empty()) << stem;
        const auto x = mono (r.audio);
        // The first 10 ms are the reference: with a strike at -12 dB, the level must be down to
        // -22 dB or less from 0.2 s but still at least -52 dB at 1 s.
        const auto strike = toDb (powerOver (x, r.rate, 0.0, 0.01));

        EXPECT_LE (toDb (powerOver (x, r.rate, 0.2, 0.3)) - strike, -10.0) << stem;
        EXPECT_GE (toDb (powerOver (x, r.rate, 1.0, 1.1)) - strike, -40.0) << stem;
    }
}

TEST (DrumRecordingSound, StickSnaresHaveWiresAndAHeadThatStops)
{
    for (const auto* stem : { "tk_sc", "tk_se", "pb_sno", "pb_rim", "pb_snm" })
    {
        const auto r = hardest (stem, 4);
        ASSERT_FALSE (r.audio.empty()) << stem;
        const auto x = mono (r.audio);

        // The window opens 50 ms in, so the stick's impact doesn't count towards either band.
        const auto body = spectrumOf (x, r.rate, 0.05, 0.2);
        EXPECT_GE (toDb (body.band (2000.0, 8000.0)) - toDb (body.band (120.0, 350.0)), -10.0) << stem;
        EXPECT_LE (bandDecayTime (x, r.rate, 120.0, 350.0, 40.0), 0.4) << stem;
    }
}

TEST (DrumRecordingSound, TakesOfDrumsDifferButLandTogether)
{
    const char* stems[] = { "tk_ks", "pb_kick", "sw_kick", "tk_tm", "pb_ltom", "sw_tl", "tk_sc", "pb_snm", "tk_ss", "sw_tap" };

    for (const auto* stem : stems)
    {
        std::vector<std::vector<double>> takes;
        double rate = 0.0;

        for (int rr = 1; rr <= 3; ++rr)
        {
            // These stems have four layers, so layer 4 is the hardest; three takes give three
            // pairs to compare.
            const auto r = decode (nameOf (stem, 4, rr));
            ASSERT_FALSE (r.audio.empty()) << stem << " " << rr;
            takes.push_back (mono (r.audio));
            rate = r.rate;
        }

        for (size_t a = 0; a < takes.size(); ++a)
            for (size_t b = a + 1; b < takes.size(); ++b)
            {
                // Correlation above 0.9 means two takes are too alike to pass as separate strokes,
                // while the onset check keeps them lined up in time. Casting to long keeps the
                // difference signed when the first onset is the earlier.
                EXPECT_LE (takeCorrelation (takes[a], takes[b], rate), 0.9) << stem << " takes " << a << ", " << b;
                EXPECT_LE (std::abs ((long) onsetOf (takes[a], rate) - (long) onsetOf (takes[b], rate)), 5) << stem;
            }
    }
}

TEST (DrumRecordingSound, EveryRecordingStartsAtZeroAndEndsInSilence)
{
    using namespace bramble::resources;
    // With an empty table the loop would run zero times and the test would pass without checking a
    // thing.
    ASSERT_GT (getNumResources(), 0);

    for (int i = 0; i < getNumResources(); ++i)
    {
        const std::string name = getResourceName (i);

        if (! name.ends_with ("_ogg"))
            continue;

        const auto r = decode (name);
        ASSERT_FALSE (r.audio.empty()) << name;

        // An abrupt start or a tail cut off while still sounding would be heard as a click.
        EXPECT_LE (startStep (r.audio), 0.05) << name;
        EXPECT_LE (levelAtFadeDb (r.audio, r.rate), -45.0) << name;
    }
}

TEST (DrumRecordingSound, TheBrushesKitPlaysBelowTheStickKits)
{
    // The hardest stroke of every pad, kit by kit (Dry 70s, Jazz, Brushes).
    const std::vector<std::pair<const char*, int>> kits[] = {
        { { "pb_crash", 3 }, { "pb_ride", 3 }, { "pb_bell", 3 }, { "tk_hf", 3 }, { "tk_th", 4 }, { "tk_tm", 4 }, { "tk_tl", 4 }, { "tk_ho", 4 }, { "tk_ss", 4 }, { "tk_se", 4 }, { "tk_hl", 4 }, { "tk_hh", 4 }, { "tk_ks", 4 }, { "tk_sc", 4 }, { "tk_hc", 4 }, { "tk_ht", 4 } },
        { { "pb_crash", 3 }, { "pb_ride", 3 }, { "pb_bell", 3 }, { "pb_hp", 3 }, { "pb_htom", 4 }, { "pb_ltom", 4 }, { "pb_ltm", 4 }, { "pb_ho", 4 }, { "pb_xst", 4 }, { "pb_rim", 4 }, { "pb_snm", 4 }, { "pb_hh", 4 }, { "pb_kick", 4 }, { "pb_sno", 4 }, { "pb_hc", 4 }, { "pb_h34", 4 } },
        { { "sw_crash", 3 }, { "sw_ride", 3 }, { "sw_splash", 3 }, { "sw_hf", 3 }, { "sw_th", 4 }, { "sw_tm", 4 }, { "sw_tl", 4 }, { "sw_ho", 3 }, { "sw_swirl", 3 }, { "sw_edge", 4 }, { "sw_dig", 4 }, { "sw_hh", 3 }, { "sw_kick", 4 }, { "sw_tap", 4 }, { "sw_hc", 4 }, { "sw_ht", 4 } },
    };

    std::vector<double> loudness;

    for (const auto& kit : kits)
    {
        auto power = 0.0;

        for (const auto& [stem, layers] : kit)
        {
            const auto r = hardest (stem, layers);
            ASSERT_FALSE (r.audio.empty()) << stem;
            // Averages power, not decibels, so loud strokes weigh more: -10 and -20 dB become 0.1
            // and 0.01, whose mean of 0.055 is about -12.6 dB, not -15.
            power += std::pow (10.0, strokeLoudnessDb (r.audio, r.rate) / 10.0);
        }

        loudness.push_back (toDb (power / (double) kit.size()));
    }

    // With a stick kit at -20 dB, the brushes may reach -22 dB at most.
    EXPECT_LE (loudness[2], loudness[0] - 2.0);
    EXPECT_LE (loudness[2], loudness[1] - 2.0);
}

} // namespace
