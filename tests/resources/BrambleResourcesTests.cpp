/*
 * Checks the table of compiled-in resources from both sides: each drum recording must decode and
 * keep within set limits, and the set of recordings must match what the pad kits and the drum
 * machine ask for. Recordings are told from other resources by their "_ogg" ending, and small
 * helpers build a name from stem, layer and take or cut it back to its stem. The last test covers
 * lookups that must fail.
 */
#include "drums/DrumSampleLoader.h"
#include "drums/GrooveInstrument.h"
#include "resources/BrambleResources.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <set>
#include <string>

namespace
{

// Layers and takes are counted from 1, so { "tk_ks", 4, 3 } stands for 12 recordings.
struct PadStem
{
    const char* stem;
    int layers;
    int roundRobins;
};

// The sample stems of the four pad kits, pad by pad.
const PadStem kKitStems[4][16] = {
    { { "pb_crash", 3, 3 }, { "pb_ride", 3, 3 }, { "pb_bell", 3, 3 }, { "tk_hf", 3, 3 }, { "tk_th", 4, 3 }, { "tk_tm", 4, 3 }, { "tk_tl", 4, 3 }, { "tk_ho", 4, 3 }, { "tk_ss", 4, 3 }, { "tk_se", 4, 3 }, { "tk_hl", 4, 3 }, { "tk_hh", 4, 3 }, { "tk_ks", 4, 3 }, { "tk_sc", 4, 3 }, { "tk_hc", 4, 3 }, { "tk_ht", 4, 3 } },
    { { "pb_crash", 3, 3 }, { "pb_ride", 3, 3 }, { "pb_bell", 3, 3 }, { "pb_hp", 3, 3 }, { "pb_htom", 4, 3 }, { "pb_ltom", 4, 3 }, { "pb_ltm", 4, 3 }, { "pb_ho", 4, 3 }, { "pb_xst", 4, 3 }, { "pb_rim", 4, 3 }, { "pb_snm", 4, 3 }, { "pb_hh", 4, 3 }, { "pb_kick", 4, 3 }, { "pb_sno", 4, 3 }, { "pb_hc", 4, 3 }, { "pb_h34", 4, 3 } },
    { { "ht_cym", 1, 1 }, { "ht_cow", 1, 1 }, { "ht_mar", 1, 1 }, { "ht_oh", 1, 1 }, { "ht_tomh", 1, 1 }, { "ht_toml", 1, 1 }, { "ht_rim", 1, 1 }, { "ht_hat", 1, 1 }, { "ht_clap", 1, 1 }, { "ht_snv", 1, 1 }, { "ht_snt", 1, 1 }, { "ht_kickt", 1, 1 }, { "ht_kick", 1, 1 }, { "ht_snare", 1, 1 }, { "ht_808", 1, 1 }, { "ht_808p", 1, 1 } },
    { { "sw_crash", 3, 3 }, { "sw_ride", 3, 3 }, { "sw_splash", 3, 3 }, { "sw_hf", 3, 3 }, { "sw_th", 4, 3 }, { "sw_tm", 4, 3 }, { "sw_tl", 4, 3 }, { "sw_ho", 3, 3 }, { "sw_swirl", 3, 3 }, { "sw_edge", 4, 3 }, { "sw_dig", 4, 3 }, { "sw_hh", 3, 3 }, { "sw_kick", 4, 3 }, { "sw_tap", 4, 3 }, { "sw_hc", 4, 3 }, { "sw_ht", 4, 3 } },
};

std::string nameOf (const std::string& stem, int layer, int roundRobin)
{
    return stem + "_l" + std::to_string (layer) + "_r" + std::to_string (roundRobin) + "_ogg";
}

bool exists (const std::string& name)
{
    // Starts at -1 so a lookup that returns data but leaves the size unset counts as missing.
    int size = -1;
    return bramble::resources::getNamedResource (name.c_str(), size) != nullptr && size > 0;
}

bool isRecording (const std::string& name)
{
    // The length test comes first because size() - 4 would wrap round for a shorter name.
    return name.size() > 4 && name.compare (name.size() - 4, 4, "_ogg") == 0;
}

std::string stemOf (const std::string& name)
{
    // Searches from the end because a stem can hold "_l" itself: "pb_ltom_l4_r2_ogg" must give
    // "pb_ltom", where the first match would give "pb".
    return name.substr (0, name.rfind ("_l"));
}

TEST (BrambleResources, EveryRecordingDecodesWithinLimits)
{
    using namespace bramble::resources;

    std::set<std::string> names;
    std::set<std::string> stems;
    std::set<std::string> stereo, mono;
    juce::OggVorbisAudioFormat ogg;
    int recordings = 0;

    for (int i = 0; i < getNumResources(); ++i)
    {
        const std::string name = getResourceName (i);
        // A repeated name would leave one of the two entries out of reach of a lookup by name.
        ASSERT_TRUE (names.insert (name).second) << name;

        // The icons beside the recordings are checked with the buttons.
        if (! isRecording (name))
            continue;

        ++recordings;
        stems.insert (stemOf (name));

        int size = 0;
        const auto* data = getNamedResource (name.c_str(), size);
        ASSERT_NE (data, nullptr) << name;
        // Stops here on a shorter resource, since the next check reads four bytes.
        ASSERT_GT (size, 4) << name;
        EXPECT_EQ (std::memcmp (data, "OggS", 4), 0) << name;

        // Decoded at its own rate the recording is left as it is.
        std::unique_ptr<juce::AudioFormatReader> reader (
            ogg.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
        ASSERT_NE (reader, nullptr) << name;
        const auto buffer = bramble::loadDrumSample (data, size, reader->sampleRate);

        EXPECT_TRUE (buffer.getNumChannels() == 1 || buffer.getNumChannels() == 2) << name;
        EXPECT_EQ (buffer.getNumChannels(), (int) reader->numChannels) << name;
        EXPECT_EQ (buffer.getNumSamples(), (int) reader->lengthInSamples) << name;
        EXPECT_GT (buffer.getNumSamples(), 0) << name;
        // Peak over all channels: 0.944 is about 0.5 dB below full scale, and the 0.03 floor about
        // 30 dB below.
        EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 0.944f) << name;
        // Strokes are balanced by loudness: the softest brush strokes peak lowest.
        EXPECT_GT (buffer.getMagnitude (0, buffer.getNumSamples()), 0.03f) << name;

        (buffer.getNumChannels() == 2 ? stereo : mono).insert (stemOf (name));
    }

    // The four kits name 61 different stems with 520 recordings, counting shared pads once; the
    // other 8 stems and 28 recordings belong to the drum machine alone.
    EXPECT_EQ (recordings, 548);
    EXPECT_EQ (stems.size(), 69u);

    // The cymbals and hats are heard through a pair of overheads, the drum machine's wide set
    // in stereo; every take of such a stem has two channels.
    EXPECT_EQ (stereo, (std::set<std::string> { "hs_crash", "hs_hat", "hs_oh", "hs_snare", "pb_bell", "pb_crash", "pb_h34",
                                                "pb_hc", "pb_hh", "pb_ho", "pb_hp", "pb_ride", "sw_crash", "sw_hc", "sw_hf",
                                                "sw_hh", "sw_ho", "sw_ht", "sw_ride", "sw_splash", "tk_hc", "tk_hf", "tk_hh",
                                                "tk_hl", "tk_ho", "tk_ht" }));

    // A stem lands in both sets if its takes differ in channel count, so absence from mono proves
    // that all of them are stereo.
    for (const auto& stem : stereo)
        EXPECT_EQ (mono.count (stem), 0u) << stem;
    EXPECT_EQ (getResourceName (-1), nullptr);
    EXPECT_NE (getResourceName (getNumResources() - 1), nullptr);
    EXPECT_EQ (getResourceName (getNumResources()), nullptr);
}

TEST (BrambleResources, HoldsEverySampleTheKitsAndTheDrumMachineName)
{
    std::set<std::string> namedStems;

    for (const auto& kit : kKitStems)
        for (const auto& pad : kit)
        {
            namedStems.insert (pad.stem);

            for (int layer = 1; layer <= pad.layers; ++layer)
                for (int rr = 1; rr <= pad.roundRobins; ++rr)
                    EXPECT_TRUE (exists (nameOf (pad.stem, layer, rr))) << nameOf (pad.stem, layer, rr);

            // One layer and one take past the stated counts must be missing, so the table can't
            // understate them: for tk_ks that is tk_ks_l5_r1_ogg and tk_ks_l1_r4_ogg.
            EXPECT_FALSE (exists (nameOf (pad.stem, pad.layers + 1, 1))) << pad.stem;
            EXPECT_FALSE (exists (nameOf (pad.stem, 1, pad.roundRobins + 1))) << pad.stem;
        }

    // The drum machine asks for three takes per layer; every layer has at least the first.
    for (const auto& instrument : bramble::grooveInstruments())
        for (const auto& [stem, layers] : { std::pair { instrument.stem, instrument.layers },
                                            std::pair { instrument.altStem, instrument.altLayers } })
        {
            // Kept together with the kit stems, as the check at the end accepts a recording that
            // either one names.
            namedStems.insert (stem);

            for (int layer = 1; layer <= layers; ++layer)
                EXPECT_TRUE (exists (nameOf (stem, layer, 1))) << nameOf (stem, layer, 1);

            EXPECT_FALSE (exists (nameOf (stem, layers + 1, 1))) << stem;
        }

    // No recording is compiled in that neither names.
    for (int i = 0; i < bramble::resources::getNumResources(); ++i)
    {
        const std::string name = bramble::resources::getResourceName (i);

        if (isRecording (name))
        {
            EXPECT_EQ (namedStems.count (stemOf (name)), 1u) << name;
        }
    }
}

TEST (BrambleResources, AnswersNullForNamesThatDoNotExist)
{
    // Includes near misses of a real name: a layer or take too many, a letter cut or added,
    // capitals, a dot for an underscore.
    const char* missing[] = { "tk_ks_l5_r1_ogg", "", "nope", "tk_ks_l1_r1_og", "tk_ks_l1_r1_oggx", "TK_KS_L1_R1_OGG",
                              "tk_ks_l1_r4_ogg", "aaa", "zzz", "tk_ks_l1_r1.ogg", nullptr };

    for (const auto* name : missing)
    {
        // Starts non-zero so the size check below proves that a failed lookup clears it.
        int size = 123;
        EXPECT_EQ (bramble::resources::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0);
    }

    // The name the near misses are built on does exist, so they fail for their difference alone.
    int size = 0;
    EXPECT_NE (bramble::resources::getNamedResource ("tk_ks_l1_r1_ogg", size), nullptr);
    EXPECT_GT (size, 0);
}

} // namespace
