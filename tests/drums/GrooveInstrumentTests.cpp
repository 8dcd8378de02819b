/*
 * Pins down the drum instrument table and its lookup by name. One test turns the table into text
 * and compares a digest of it, then checks the rules that rows keep by position: stem prefixes,
 * layer counts and choke groups. The other looks names up and expects a row index, or -1 when
 * nothing matches exactly. Row numbers are written out in both, so inserting or moving a row means
 * updating them along with the digest.
 */
#include "TextDigest.h"

#include "drums/GrooveInstrument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace
{

using bramble::test::fnv1a;

std::string describe (const bramble::GrooveInstrument& i)
{
    char line[160];
    std::snprintf (line, sizeof (line), "%s %s %d %g %s %d %g %d %d\n", i.name, i.stem, i.layers, (double) i.gain,
                   i.altStem, i.altLayers, (double) i.altGain, (int) i.chokeGroup, i.gmNote);
    return line;
}

TEST (GrooveInstrument, TableMatchesItsTranscription)
{
    const auto& table = bramble::grooveInstruments();
    ASSERT_EQ (table.size(), 39u);

    // Digest of every row as "name stem layers gain altStem altLayers altGain choke gmNote".
    std::string rows;

    for (const auto& i : table)
        rows += describe (i);

    // The text is printed on failure, so the changed row can be found before the digest is
    // replaced.
    EXPECT_EQ (fnv1a (rows), 0x6c4aacccu) << rows;

    std::set<std::string> names;
    const std::set<int> hiHatGroup { 6, 7, 8, 9, 10, 28, 29, 35, 36 };

    for (int row = 0; row < (int) table.size(); ++row)
    {
        const auto& i = table[(size_t) row];
        const std::string stem = i.stem, altStem = i.altStem;

        EXPECT_TRUE (names.insert (i.name).second) << i.name;
        EXPECT_EQ (i.chokeGroup, hiHatGroup.count (row) ? 1 : 0) << row;
        EXPECT_GE (i.layers, 1);
        EXPECT_EQ (i.layers, i.altLayers) << row;

        if (row <= 13)
        {
            EXPECT_EQ (stem.substr (0, 3), "tk_") << row;
            EXPECT_EQ (altStem.substr (0, 3), "pb_") << row;
        }
        else
        {
            EXPECT_EQ (stem, altStem) << row;
            EXPECT_EQ (i.gain, i.altGain) << row;
            // Rows 14 to 20 take "pb_", 21 to 23 "sw_", 24 to 33 and 38 "ht_", and 34 to 37 "hs_":
            // row 37 fails the earlier conditions and lands on the last.
            const auto* prefix = row <= 20 ? "pb_" : row <= 23              ? "sw_"
                                                 : (row <= 33 || row == 38) ? "ht_"
                                                                            : "hs_";
            EXPECT_EQ (stem.substr (0, 3), prefix) << row;
        }
    }

    EXPECT_STREQ (table[0].name, "kick");
    EXPECT_STREQ (table[38].name, "tr_mar");
    EXPECT_EQ (&table, &bramble::grooveInstruments());
}

TEST (GrooveInstrument, FindsRowsByExactName)
{
    const std::pair<const char*, int> cases[] = {
        { "kick", 0 },
        { "tr_kick", 24 },
        { "tr_mar", 38 },
        { "crash", 14 },
        { "hs_crash", 37 },
        { "Kick", -1 },
        { "", -1 },
        { "kick ", -1 },
        { "tr_", -1 },
    };

    for (const auto& [name, row] : cases)
        EXPECT_EQ (bramble::findGrooveInstrument (name), row) << '"' << name << '"';
}

} // namespace
