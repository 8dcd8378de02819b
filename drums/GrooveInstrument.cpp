/*
 * Holds the fixed table of groove instruments and looks rows up by index or by name. Row numbers
 * serve as identifiers: GrooveMachine uses the values in a compiled groove's slots to index this
 * table, then takes the normal or alternate stem, layer count and gain depending on the style's
 * altKit. Rows with a single sample set repeat it in the alternate columns, so that choice needs
 * no special case. The hi-hat rows share choke group 1 across all sets.
 */
#include "drums/GrooveInstrument.h"

namespace bramble
{

namespace
{

// Rows 0-13 drums ("tk_" with "pb_" alternates), 14-20 cymbals and hand percussion, 21-23
// brushes, 24-33 and 38 electronic, 34-37 the "hs_" set.
constexpr GrooveInstrument kInstruments[] = {
    { "kick", "tk_ks", 4, 1.0f, "pb_kick", 4, 1.0f, 0, 36 },
    { "snare", "tk_sc", 4, 0.9f, "pb_sno", 4, 0.85f, 0, 38 },
    { "dead", "tk_sc", 4, 0.9f, "pb_snm", 4, 0.9f, 0, 40 },
    { "edge", "tk_se", 4, 0.85f, "pb_sno", 4, 0.8f, 0, 38 },
    { "rim", "tk_se", 4, 0.85f, "pb_rim", 4, 0.8f, 0, 40 },
    { "stick", "tk_ss", 4, 0.7f, "pb_xst", 4, 0.75f, 0, 37 },
    { "hat", "tk_hc", 4, 0.55f, "pb_hc", 4, 0.55f, 1, 42 },
    { "tight", "tk_ht", 4, 0.55f, "pb_hc", 4, 0.55f, 1, 42 },
    { "loose", "tk_hl", 4, 0.5f, "pb_h34", 4, 0.5f, 1, 46 },
    { "open", "tk_ho", 4, 0.5f, "pb_ho", 4, 0.5f, 1, 46 },
    { "foot", "tk_hf", 3, 0.5f, "pb_hp", 3, 0.6f, 1, 44 },
    { "tom1", "tk_th", 4, 0.85f, "pb_htom", 4, 0.85f, 0, 50 },
    { "tom2", "tk_tm", 4, 0.85f, "pb_ltom", 4, 0.85f, 0, 47 },
    { "tom3", "tk_tl", 4, 0.85f, "pb_ltm", 4, 0.85f, 0, 43 },
    { "crash", "pb_crash", 3, 0.6f, "pb_crash", 3, 0.6f, 0, 49 },
    { "ride", "pb_ride", 3, 0.55f, "pb_ride", 3, 0.55f, 0, 51 },
    { "bell", "pb_bell", 3, 0.5f, "pb_bell", 3, 0.5f, 0, 53 },
    { "shaker", "pb_shaker", 2, 0.4f, "pb_shaker", 2, 0.4f, 0, 70 },
    { "tamb", "pb_tamb", 1, 0.4f, "pb_tamb", 1, 0.4f, 0, 54 },
    { "agogoH", "pb_agogoh", 3, 0.4f, "pb_agogoh", 3, 0.4f, 0, 67 },
    { "agogoL", "pb_agogol", 2, 0.4f, "pb_agogol", 2, 0.4f, 0, 68 },
    { "swirl", "sw_swirl", 3, 0.22f, "sw_swirl", 3, 0.22f, 0, 40 },
    { "tap", "sw_tap", 4, 0.8f, "sw_tap", 4, 0.8f, 0, 38 },
    { "bride", "sw_ride", 3, 0.5f, "sw_ride", 3, 0.5f, 0, 51 },
    { "tr_kick", "ht_kick", 1, 1.0f, "ht_kick", 1, 1.0f, 0, 36 },
    { "tr_kick2", "ht_kickt", 1, 1.0f, "ht_kickt", 1, 1.0f, 0, 36 },
    { "tr_snare", "ht_snare", 1, 0.8f, "ht_snare", 1, 0.8f, 0, 38 },
    { "tr_clap", "ht_clap", 1, 0.7f, "ht_clap", 1, 0.7f, 0, 39 },
    { "tr_hat", "ht_hat", 1, 0.45f, "ht_hat", 1, 0.45f, 1, 42 },
    { "tr_open", "ht_oh", 1, 0.4f, "ht_oh", 1, 0.4f, 1, 46 },
    { "tr_rim", "ht_rim", 1, 0.6f, "ht_rim", 1, 0.6f, 0, 37 },
    { "tr_cow", "ht_cow", 1, 0.4f, "ht_cow", 1, 0.4f, 0, 56 },
    { "tr_cym", "ht_cym", 1, 0.5f, "ht_cym", 1, 0.5f, 0, 49 },
    { "tr_tom", "ht_toml", 1, 0.8f, "ht_toml", 1, 0.8f, 0, 45 },
    { "hs_snare", "hs_snare", 1, 0.7f, "hs_snare", 1, 0.7f, 0, 38 },
    { "hs_hat", "hs_hat", 1, 0.4f, "hs_hat", 1, 0.4f, 1, 42 },
    { "hs_open", "hs_oh", 1, 0.45f, "hs_oh", 1, 0.45f, 1, 46 },
    { "hs_crash", "hs_crash", 1, 0.5f, "hs_crash", 1, 0.5f, 0, 49 },
    { "tr_mar", "ht_mar", 1, 0.4f, "ht_mar", 1, 0.4f, 0, 70 },
};

} // namespace

const std::vector<GrooveInstrument>& grooveInstruments()
{
    // A function-local static is initialised once even if threads race to the first call. Building
    // the vector allocates, though, so that call belongs outside the audio thread. Copying the
    // rows is cheap, as their strings are pointers to literals.
    static const std::vector<GrooveInstrument> instruments (std::begin (kInstruments), std::end (kInstruments));
    return instruments;
}

// Linear search that compares the characters, case included: "hat" gives 6, "Hat" gives -1.
int findGrooveInstrument (const std::string& name)
{
    const auto& instruments = grooveInstruments();

    for (size_t i = 0; i < instruments.size(); ++i)
        if (name == instruments[i].name)
            return (int) i;

    // Callers must test for -1 before indexing, since cast to size_t it becomes a huge number.
    return -1;
}

} // namespace bramble
