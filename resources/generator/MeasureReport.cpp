/*
 * Measures decoded drum recordings and prints one table per kit, with a mark on each value outside
 * its target. For a pad, the first take of its highest layer supplies most of the numbers, while
 * the other files serve the comparisons between takes and the start and fade checks. The kind
 * looked up from the pad's stem decides which columns apply. The finished row goes to printRow,
 * which prints it and counts misses in a variable shared across the file. printMeasures clears
 * that counter before the first row and returns it after the last, so two calls must not run at
 * once.
 */
#include "MeasureReport.h"

#include "Catalogue.h"
#include "Kits.h"
#include "SoundMeasures.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace gen
{

namespace
{

using namespace measures;

// Selects which columns are judged. The closed hat, hat, crash and cymbal kinds share the narrow
// peak check, and the drum and stick snare kinds share the comparison between takes. A ride is
// left out of the peak check.
enum class Kind
{
    closedHat,
    hat,
    crash,
    cymbal,
    ride,
    stickSnare,
    drum, // kicks, toms and the other snares: their takes must differ
    other
};

// Compares the whole stem, so a new pad needs its own entry here. A stem not in the table becomes
// Kind::other and is judged only on start step and closing fade. The stem must not be null.
Kind kindOf (const char* stem)
{
    struct Entry
    {
        const char* stem;
        Kind kind;
    };

    static const Entry kinds[] = {
        { "tk_hc", Kind::closedHat },
        { "tk_ht", Kind::closedHat },
        { "pb_hc", Kind::closedHat },
        { "sw_hc", Kind::closedHat },
        { "sw_ht", Kind::closedHat },
        { "tk_hf", Kind::hat },
        { "tk_hl", Kind::hat },
        { "tk_hh", Kind::hat },
        { "tk_ho", Kind::hat },
        { "pb_hp", Kind::hat },
        { "pb_h34", Kind::hat },
        { "pb_hh", Kind::hat },
        { "pb_ho", Kind::hat },
        { "sw_hf", Kind::hat },
        { "sw_hh", Kind::hat },
        { "sw_ho", Kind::hat },
        { "ht_hat", Kind::hat },
        { "ht_oh", Kind::hat },
        { "hs_hat", Kind::hat },
        { "hs_oh", Kind::hat },
        { "pb_crash", Kind::crash },
        { "sw_crash", Kind::crash },
        { "hs_crash", Kind::crash },
        { "sw_splash", Kind::cymbal },
        { "ht_cym", Kind::cymbal },
        { "pb_ride", Kind::ride },
        { "sw_ride", Kind::ride },
        { "pb_bell", Kind::ride },
        { "tk_sc", Kind::stickSnare },
        { "tk_se", Kind::stickSnare },
        { "pb_sno", Kind::stickSnare },
        { "pb_rim", Kind::stickSnare },
        { "pb_snm", Kind::stickSnare },
        { "tk_ks", Kind::drum },
        { "pb_kick", Kind::drum },
        { "sw_kick", Kind::drum },
        { "tk_th", Kind::drum },
        { "tk_tm", Kind::drum },
        { "tk_tl", Kind::drum },
        { "pb_htom", Kind::drum },
        { "pb_ltom", Kind::drum },
        { "pb_ltm", Kind::drum },
        { "sw_th", Kind::drum },
        { "sw_tm", Kind::drum },
        { "sw_tl", Kind::drum },
        { "tk_ss", Kind::drum },
        { "pb_xst", Kind::drum },
        { "sw_tap", Kind::drum },
        { "sw_dig", Kind::drum },
        { "sw_edge", Kind::drum },
    };

    for (const auto& e : kinds)
        if (std::strcmp (e.stem, stem) == 0)
            return e.kind;

    return Kind::other;
}

// One cell of a row. When applies is false, value and ok are ignored, so callers may fill them
// with whatever the defaults give.
struct Column
{
    const char* title;
    double value;
    bool applies;
    bool ok;
};

// Added to by printRow and reset by printMeasures, so the total covers all kits of one call.
int misses = 0;

void printRow (const char* stem, const std::vector<Column>& columns)
{
    std::printf ("  %-10s", stem);

    for (const auto& c : columns)
    {
        // Both branches print nine characters, the same as a title in the header, so the columns
        // stay aligned.
        if (! c.applies)
            std::printf (" %8s", "-");
        else
            std::printf (" %7.2f%c", c.value, c.ok ? ' ' : '!');

        // A cell that does not apply cannot count as a miss: crash20 stays 0.0 for a kick, which
        // fails its 0.7 minimum, yet it is only printed as a dash.
        misses += c.applies && ! c.ok ? 1 : 0;
    }

    std::printf ("\n");
}

} // namespace

int printMeasures (const std::map<std::string, DecodedSound>& sounds)
{
    misses = 0;
    // The row built further down refers to these by index, so a new or moved title must be matched
    // there.
    const char* titles[] = { "peaks%", "chickdB", "softC", "crash20", "hf1.5dB", "openHz", "ride250", "wash1s",
                             "wiresdB", "head40", "rrCorr", "onsetD", "step%", "fadedB", "loudDb", "sideDb" };

    for (const auto& kit : demoKits())
    {
        std::printf ("%s\n  %-10s", kit.name, "pad");

        for (const auto* t : titles)
            std::printf (" %8s", t);

        std::printf ("\n");
        auto loudnessSum = 0.0;
        auto pads = 0;

        for (const auto& pad : kit.pads)
        {
            if (pad.stem == nullptr)
                continue;

            // Gives null when the map has no such file. The pointers lead into the caller's map
            // and stay good because nothing here changes it.
            const auto find = [&] (int layer, int rr) -> const DecodedSound* {
                const auto found = sounds.find (resourceName (pad.stem, layer, rr));
                return found == sounds.end() ? nullptr : &found->second;
            };

            // Layers and takes count from 1, and the highest layer is the hardest stroke.
            const auto* hard = find (pad.layers, 1);

            // Without this file the pad gets no row, adds no miss and stays out of the kit
            // loudness.
            if (hard == nullptr)
                continue;

            const auto kind = kindOf (pad.stem);
            const auto rate = static_cast<double> (hard->rate);
            const auto x = mono (*hard->audio);
            const auto early = spectrumOf (x, rate, 0.0, 0.15);
            const auto metal = kind == Kind::closedHat || kind == Kind::hat || kind == Kind::crash || kind == Kind::cymbal;
            const auto peaks = 100.0 * narrowPeakShare (early);

            // The closed hat's chick and the brightness of its softest stroke.
            auto chick = 0.0, softCentroid = 0.0;

            if (kind == Kind::closedHat)
            {
                const auto first = spectrumOf (x, rate, 0.0, 0.02);
                const auto bands = octaveBands (first);
                // Level of the 200 to 900 Hz range against the loudest octave of the first 20 ms.
                // A result of -18 dB passes the -25 dB limit, and -30 dB is marked.
                chick = toDb (first.band (200.0, 900.0)) - toDb (*std::max_element (bands.begin(), bands.end()));

                // Ratio of soft to hard brightness: centroids of 3000 and 6000 Hz give 0.5, below
                // the 0.6 target. If the softest file is absent the value stays 0.0 and counts as
                // a miss.
                if (const auto* soft = find (1, 1))
                    softCentroid = spectrumOf (mono (*soft->audio), rate, 0.0, 0.15).centroid() / early.centroid();
            }

            // The crash's decay and its top octaves after 1.5 s.
            auto crash20 = 0.0, topOctaves = 0.0, opening = 0.0;

            if (kind == Kind::crash)
            {
                crash20 = decayTime (x, rate, 20.0);
                const auto late = octaveBands (spectrumOf (x, rate, 1.5, 1.7));
                const auto loudest = toDb (*std::max_element (late.begin(), late.end()));
                // Takes the louder of the two highest octaves, so both must lie at least 20 dB
                // under the loudest octave of the same window to pass.
                topOctaves = std::max (toDb (late[kNumOctaves - 2]), toDb (late[kNumOctaves - 1])) - loudest;

                // Where the strike opens: the loudest octave of the first 50 ms.
                const auto first = octaveBands (spectrumOf (x, rate, 0.0, 0.05));
                // The position of the loudest band picks its centre frequency, so both arrays must
                // keep the same octave order.
                opening = kOctaveCentres[std::max_element (first.begin(), first.end()) - first.begin()];
            }

            // The ride's ping over its wash.
            auto ride250 = 0.0, wash = 0.0;

            if (kind == Kind::ride)
            {
                // The first 10 ms are the reference for both later windows. With the strike at -12
                // dB, -25 dB around 250 ms gives -13 and passes, and -50 dB after one second gives
                // -38 and passes.
                const auto strike = toDb (powerOver (x, rate, 0.0, 0.01));
                ride250 = toDb (powerOver (x, rate, 0.2, 0.3)) - strike;
                wash = toDb (powerOver (x, rate, 1.0, 1.1)) - strike;
            }

            // The snare's wires against its head, and how fast the head stops.
            auto wires = 0.0, head40 = 0.0;

            if (kind == Kind::stickSnare)
            {
                const auto body = spectrumOf (x, rate, 0.05, 0.2);
                wires = toDb (body.band (2000.0, 8000.0)) - toDb (body.band (120.0, 350.0));
                head40 = bandDecayTime (x, rate, 120.0, 350.0, 40.0);
            }

            // Takes of the hardest stroke against each other.
            auto correlation = -1.0, onsetSpread = 0.0;
            const auto differs = kind == Kind::drum || kind == Kind::stickSnare;

            if (differs && pad.roundRobins > 1)
            {
                std::vector<std::vector<double>> takes;

                for (int rr = 1; rr <= pad.roundRobins; ++rr)
                    if (const auto* s = find (pad.layers, rr))
                        takes.push_back (mono (*s->audio));

                // Compares each pair once, six pairs for four takes, and keeps the worst, so one
                // pair that is too alike fails the pad.
                for (std::size_t a = 0; a < takes.size(); ++a)
                    for (std::size_t b = a + 1; b < takes.size(); ++b)
                    {
                        correlation = std::max (correlation, takeCorrelation (takes[a], takes[b], rate));
                        onsetSpread = std::max (onsetSpread, std::abs (static_cast<double> (onsetOf (takes[a], rate))
                                                                       - static_cast<double> (onsetOf (takes[b], rate))));
                    }
            }

            // Every file of the pad: no step at the start, faded out only once quiet.
            auto step = 0.0, fade = kSilenceDb;

            // Keeps the worst value over all layers and takes found, so a single bad file marks
            // the pad. Absent files are passed over.
            for (int layer = 1; layer <= pad.layers; ++layer)
                for (int rr = 1; rr <= pad.roundRobins; ++rr)
                    if (const auto* s = find (layer, rr))
                    {
                        step = std::max (step, 100.0 * startStep (*s->audio));
                        fade = std::max (fade, levelAtFadeDb (*s->audio, static_cast<double> (s->rate)));
                    }

            const auto loudness = strokeLoudnessDb (*hard->audio, rate);
            // Decibels cannot be averaged directly, so each loudness is turned into power first:
            // -10 dB becomes 0.1 and -20 dB becomes 0.01.
            loudnessSum += std::pow (10.0, loudness / 10.0);
            ++pads;
            const auto side = sideToMidDb (*hard->audio);

            // Loudness and side level are for reading only, as their ok is fixed at true. A side
            // level no higher than kSilenceDb, as with equal channels, shows as a dash.
            printRow (pad.stem, { { titles[0], peaks, metal, peaks <= 45.0 },
                                  { titles[1], chick, kind == Kind::closedHat, chick >= -25.0 },
                                  { titles[2], softCentroid, kind == Kind::closedHat, softCentroid >= 0.6 },
                                  { titles[3], crash20, kind == Kind::crash, crash20 >= 0.7 && crash20 <= 1.6 },
                                  { titles[4], topOctaves, kind == Kind::crash, topOctaves <= -20.0 },
                                  { titles[5], opening, kind == Kind::crash, opening < 4000.0 },
                                  { titles[6], ride250, kind == Kind::ride, ride250 <= -10.0 },
                                  { titles[7], wash, kind == Kind::ride, wash >= -40.0 },
                                  { titles[8], wires, kind == Kind::stickSnare, wires >= -10.0 },
                                  { titles[9], head40, kind == Kind::stickSnare, head40 <= 0.4 },
                                  { titles[10], correlation, differs && pad.roundRobins > 1, correlation <= 0.9 },
                                  { titles[11], onsetSpread, differs && pad.roundRobins > 1, onsetSpread <= 5.0 },
                                  { titles[12], step, true, step <= 5.0 },
                                  { titles[13], fade, true, fade <= -45.0 },
                                  { titles[14], loudness, true, true },
                                  { titles[15], side, side > kSilenceDb, true } });
        }

        // Prints the mean power in dB, so loud pads weigh most. The lower limit of 1 avoids
        // dividing by zero when no pad of the kit was found.
        std::printf ("  kit loudness %.1f dB over %d pads\n\n", toDb (loudnessSum / std::max (1, pads)), pads);
    }

    std::printf ("%d measures miss their targets\n", misses);
    return misses;
}

} // namespace gen
