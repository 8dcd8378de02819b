/*
 * Pins the built-in groove styles to hand-kept tables, so an edit to a style fails here until its
 * expected row is updated too. One test walks style, section, lane and pattern, adding up counts
 * and building a text that fnv1a reduces to a digest, then compiles the same style and compares
 * its slots and variation counts with the same row. The other test compares the header values:
 * name, tempo, kit flag, swing and nudges. Rows are matched to styles by position, so a new,
 * removed or moved style needs the same change in both tables.
 */
#include "TextDigest.h"

#include "drums/CompiledGroove.h"
#include "drums/GrooveInstrument.h"
#include "drums/GrooveStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

using bramble::GrooveSection;
using bramble::test::fnv1a;

// The five letters count alike, so turning an 'X' into a 'g' leaves the hit count unchanged and
// shows up only in the digest. A new hit letter must be added here and to the character check in
// the test below, otherwise it is rejected or left uncounted.
bool isHit (char c)
{
    return c == 'X' || c == 'x' || c == 'm' || c == 's' || c == 'g';
}

struct SectionFigures
{
    int lanes;
    int hits; // hit characters over all patterns of all lanes
    int steps; // characters over all patterns of all lanes
};

struct StyleFigures
{
    const char* id;
    // Largest number of patterns held by one lane of the section, not the sum over its lanes.
    // Indexed in the same section order as the array below.
    int variations[6];
    SectionFigures sections[6];
    // Kick and crash count even when no lane names them.
    int slots; // kick, crash and every instrument the lanes name, each once
    // The compiled groove must have this instrument in slot 0 and the crash in slot 1.
    const char* kick;
    const char* crash;
    std::uint32_t digest; // of "instrument:pattern/pattern;" per lane and "|" per section
};

// Counted from the written patterns, section by section: Intro, A, B, Fill, Ending, Lite.
const StyleFigures kExpected[] = {
    { "pop-eighths", { 1, 2, 2, 1, 1, 1 }, { { 1, 4, 16 }, { 3, 20, 80 }, { 4, 21, 80 }, { 5, 14, 80 }, { 3, 13, 48 }, { 2, 9, 32 } }, 9, "kick", "crash", 0x66d30c5au },
    { "tight-funk", { 1, 2, 2, 1, 1, 1 }, { { 1, 4, 16 }, { 4, 51, 128 }, { 4, 36, 96 }, { 5, 18, 80 }, { 3, 22, 48 }, { 2, 10, 32 } }, 10, "kick", "crash", 0x575259ddu },
    { "syncopated-funk", { 1, 2, 2, 1, 1, 1 }, { { 1, 4, 16 }, { 4, 27, 112 }, { 4, 32, 96 }, { 5, 15, 80 }, { 3, 17, 48 }, { 3, 10, 48 } }, 10, "kick", "crash", 0x5d4a8b10u },
    { "motown", { 1, 2, 2, 1, 1, 1 }, { { 1, 5, 16 }, { 4, 27, 80 }, { 4, 42, 96 }, { 3, 18, 48 }, { 3, 16, 48 }, { 2, 10, 32 } }, 6, "kick", "crash", 0x7a222fd9u },
    { "shuffle", { 1, 2, 2, 1, 1, 1 }, { { 1, 4, 12 }, { 3, 19, 60 }, { 4, 23, 72 }, { 4, 12, 48 }, { 3, 12, 36 }, { 2, 10, 24 } }, 8, "kick", "crash", 0xb6701ef6u },
    { "halftime-shuffle", { 1, 2, 2, 1, 1, 1 }, { { 1, 8, 12 }, { 4, 33, 96 }, { 4, 28, 72 }, { 4, 14, 48 }, { 3, 15, 36 }, { 2, 9, 24 } }, 9, "kick", "crash", 0x0101c49au },
    { "soul-ballad-12-8", { 1, 2, 2, 1, 1, 1 }, { { 1, 12, 12 }, { 3, 21, 48 }, { 4, 26, 72 }, { 3, 14, 36 }, { 3, 16, 36 }, { 2, 13, 24 } }, 7, "kick", "crash", 0xa808e24au },
    { "bossa", { 2, 2, 2, 1, 1, 2 }, { { 1, 5, 16 }, { 3, 17, 32 }, { 5, 28, 48 }, { 5, 17, 40 }, { 3, 12, 24 }, { 2, 13, 24 } }, 9, "kick", "crash", 0x29464f7bu },
    { "samba", { 2, 2, 2, 1, 1, 1 }, { { 1, 5, 16 }, { 4, 20, 40 }, { 7, 38, 80 }, { 5, 15, 40 }, { 4, 16, 32 }, { 2, 10, 16 } }, 12, "kick", "crash", 0x4a9cfd3cu },
    { "swing", { 1, 2, 2, 1, 1, 1 }, { { 2, 8, 24 }, { 4, 15, 60 }, { 4, 21, 72 }, { 5, 15, 60 }, { 4, 14, 48 }, { 2, 8, 24 } }, 7, "kick", "crash", 0xf45661b7u },
    { "sixteenths", { 1, 1, 2, 1, 1, 1 }, { { 1, 4, 16 }, { 2, 18, 32 }, { 3, 39, 96 }, { 3, 15, 48 }, { 3, 16, 48 }, { 1, 16, 16 } }, 6, "kick", "crash", 0x5f9ecc2cu },
    { "brushes-ballad", { 1, 2, 2, 1, 1, 1 }, { { 1, 4, 12 }, { 4, 20, 60 }, { 5, 22, 84 }, { 4, 15, 48 }, { 4, 10, 48 }, { 2, 6, 24 } }, 6, "kick", "crash", 0x6bef4636u },
    { "trap", { 1, 2, 2, 1, 1, 1 }, { { 1, 8, 16 }, { 5, 32, 144 }, { 5, 34, 136 }, { 4, 20, 80 }, { 4, 13, 64 }, { 2, 9, 32 } }, 8, "tr_kick", "tr_cym", 0x80c55ff8u },
    { "boom-bap", { 1, 2, 2, 1, 1, 1 }, { { 1, 8, 16 }, { 5, 21, 112 }, { 5, 39, 112 }, { 4, 15, 64 }, { 3, 13, 48 }, { 2, 10, 32 } }, 10, "tr_kick", "tr_cym", 0x360e1bc4u },
    { "drill", { 1, 2, 2, 1, 1, 1 }, { { 1, 6, 16 }, { 4, 25, 112 }, { 6, 28, 144 }, { 4, 11, 64 }, { 3, 11, 48 }, { 2, 7, 32 } }, 9, "tr_kick", "tr_cym", 0x5d9170f8u },
    { "drum-n-bass", { 1, 2, 2, 1, 1, 1 }, { { 1, 8, 16 }, { 4, 20, 112 }, { 4, 29, 96 }, { 5, 15, 80 }, { 3, 12, 48 }, { 2, 10, 32 } }, 10, "kick", "crash", 0x54b470f9u },
    { "big-room", { 1, 1, 2, 1, 1, 1 }, { { 1, 4, 16 }, { 4, 18, 64 }, { 6, 43, 112 }, { 3, 19, 64 }, { 3, 9, 48 }, { 3, 14, 48 } }, 7, "tr_kick", "hs_crash", 0x9e7a1a60u },
};

TEST (GrooveStyle, EveryStyleMatchesItsWrittenPatterns)
{
    const auto& styles = bramble::grooveStyles();
    // A fatal check, because the loop uses one index for both lists and would read past the
    // shorter one.
    ASSERT_EQ (styles.size(), std::size (kExpected));

    for (size_t n = 0; n < styles.size(); ++n)
    {
        const auto& style = styles[n];
        const auto& expected = kExpected[n];
        SCOPED_TRACE (style.name);

        EXPECT_STREQ (style.id, expected.id);

        std::string text;
        // Holds strings rather than pointers, so equal names merge by content. Starting from kick
        // and crash, a style whose lanes name kick, snare and hat ends with four entries.
        std::set<std::string> slots { expected.kick, expected.crash };

        // The expected arrays have six entries per style, so a larger section count needs wider
        // arrays and rows before this loop may run further.
        for (int s = 0; s < bramble::kNumGrooveSections; ++s)
        {
            SCOPED_TRACE ("section " + std::to_string (s));
            const auto& lanes = style.sections[(size_t) s];
            // Kept as size_t because std::max below needs both arguments to have the same type.
            size_t variations = 0;
            int hits = 0, steps = 0;

            for (const auto& lane : lanes)
            {
                EXPECT_GE (bramble::findGrooveInstrument (lane.instrument), 0) << lane.instrument;
                EXPECT_FALSE (lane.patterns.empty()) << lane.instrument;
                slots.insert (lane.instrument);
                // Lanes of one section may hold different numbers of patterns; with lanes of 2, 1
                // and 2 patterns the section has 2 variations.
                variations = std::max (variations, lane.patterns.size());
                text += std::string (lane.instrument) + ":";

                for (size_t p = 0; p < lane.patterns.size(); ++p)
                {
                    const std::string pattern = lane.patterns[p];
                    const auto length = (int) pattern.size();
                    EXPECT_TRUE (length == 8 || length == 12 || length == 16 || length == 24 || length == 32) << pattern;
                    // Letters are case-sensitive and '-' is the only character allowed that is not
                    // a hit.
                    EXPECT_EQ (pattern.find_first_not_of ("Xxmsg-"), std::string::npos) << pattern;

                    steps += length;
                    hits += (int) std::count_if (pattern.begin(), pattern.end(), isHit);
                    // Two patterns "X---" and "x---" in a kick lane give "kick:X---/x---;". The
                    // order of lanes and patterns is part of the digest, so swapping them changes
                    // it even when the counts stay equal.
                    text += (p > 0 ? "/" : "") + pattern;
                }

                text += ";";
            }

            // Closes the section even if it has no lanes, so moving a lane to the neighbouring
            // section alters the text.
            text += "|";
            EXPECT_EQ ((int) variations, expected.variations[s]);
            EXPECT_EQ ((int) lanes.size(), expected.sections[s].lanes);
            EXPECT_EQ (hits, expected.sections[s].hits);
            EXPECT_EQ (steps, expected.sections[s].steps);
        }

        EXPECT_EQ ((int) slots.size(), expected.slots);
        EXPECT_GE (bramble::findGrooveInstrument (expected.kick), 0);
        EXPECT_GE (bramble::findGrooveInstrument (expected.crash), 0);
        // A mismatch prints the whole text, which shows what was actually digested.
        EXPECT_EQ (fnv1a (text), expected.digest) << text;

        // Compiled, every lane finds its instrument: one slot each, kick and crash first.
        const auto groove = bramble::compileGroove (style);
        const auto& instruments = bramble::grooveInstruments();
        // Fatal, since slots 0 and 1 are read next. It also ends the test for the remaining
        // styles.
        ASSERT_EQ ((int) groove.slots.size(), expected.slots);
        EXPECT_STREQ (instruments[(std::size_t) groove.slots[0]].name, expected.kick);
        EXPECT_STREQ (instruments[(std::size_t) groove.slots[1]].name, expected.crash);

        // The lane with the most patterns decides how many variations a compiled section has.
        for (int s = 0; s < bramble::kNumGrooveSections; ++s)
            EXPECT_EQ ((int) groove.sections[(std::size_t) s].size(), expected.variations[s]) << s;
    }
}

TEST (GrooveStyle, HeaderFieldsOfTheStyles)
{
    struct Header
    {
        const char* name;
        double bpm;
        bool altKit;
        float swing;
        // Instrument name and amount, listed in the same order as in the style, because the pairs
        // are compared index by index.
        std::vector<std::pair<std::string, float>> nudges;
    };

    const Header headers[] = {
        { "Pop", 116, false, 0, {} },
        { "Tight Funk", 98, false, 0.1f, { { "snare", 6 }, { "hat", -3 } } },
        { "Syncopated Funk", 106, false, 0.06f, { { "snare", 4 } } },
        { "Motown", 124, false, 0, { { "tamb", -4 } } },
        { "Shuffle", 118, false, 0, { { "snare", 5 } } },
        { "Half-time Shuffle", 88, false, 0, { { "snare", 4 } } },
        { "Soul Ballad 12/8", 62, false, 0, { { "snare", 8 } } },
        { "Bossa", 140, true, 0, { { "stick", 3 } } },
        { "Samba", 140, true, 0, { { "shaker", -3 }, { "stick", 2 } } },
        { "Swing", 152, true, 0, { { "ride", -4 } } },
        { "Sixteenths", 100, false, 0, {} },
        { "Brushes Ballad", 66, true, 0, { { "tap", 6 } } },
        { "Trap", 140, false, 0, {} },
        { "Boom Bap", 90, false, 0.16f, { { "tr_snare", 5 } } },
        { "Drill", 142, false, 0, {} },
        { "Drum and Bass", 172, false, 0, {} },
        { "Big Room", 128, false, 0, {} },
    };

    const auto& styles = bramble::grooveStyles();
    ASSERT_EQ (styles.size(), std::size (headers));
    // Repeated calls must return the same list object, not a fresh one per call.
    EXPECT_EQ (&styles, &bramble::grooveStyles());

    for (size_t n = 0; n < styles.size(); ++n)
    {
        const auto& style = styles[n];
        const auto& expected = headers[n];
        SCOPED_TRACE (expected.name);

        EXPECT_STREQ (style.name, expected.name);
        EXPECT_EQ (style.bpm, expected.bpm);
        EXPECT_EQ (style.altKit, expected.altKit);
        // Exact comparison works because the table holds floats: 0.1f equals 0.1f, while the
        // double 0.1 would differ from it.
        EXPECT_EQ (style.swing, expected.swing);
        // Stops before the loop below could index past the end of the expected nudges.
        ASSERT_EQ (style.nudges.size(), expected.nudges.size());

        for (size_t i = 0; i < style.nudges.size(); ++i)
        {
            EXPECT_EQ (style.nudges[i].first, expected.nudges[i].first);
            EXPECT_EQ (style.nudges[i].second, expected.nudges[i].second);
        }
    }
}

} // namespace
