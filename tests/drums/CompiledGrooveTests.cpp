/*
 * Checks how a drum style written as step patterns becomes a list of timed events. Small styles
 * made by hand pin one rule at a time: step positions, swing, velocities, variations, slot order
 * and nudges. The built-in styles are then tested for known events and for rules that hold across
 * all of them. Events refer to instruments by slot, so the tests go through slotName to compare
 * names instead of numbers.
 */
#include "drums/CompiledGroove.h"
#include "drums/GrooveInstrument.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace
{

using bramble::CompiledGroove;
using bramble::GrooveSection;
using bramble::GrooveStyle;

// Leaves every section without lanes; a test adds the ones it needs through lanesOf.
GrooveStyle makeStyle (float swing, std::vector<std::pair<const char*, float>> nudges = {})
{
    return GrooveStyle { "test", "Test", false, 100.0, swing, std::move (nudges), {} };
}

// Returns a reference into the style, so assigning to it or pushing onto it changes the style
// itself. The enum value serves directly as the index.
std::vector<bramble::GrooveLane>& lanesOf (GrooveStyle& style, GrooveSection section)
{
    return style.sections[(std::size_t) section];
}

// Throws on an unknown id, so a misspelt or removed style fails the test with its name. The
// reference points into the list that grooveStyles() gives, which must outlive the call.
const GrooveStyle& builtIn (const std::string& id)
{
    for (const auto& style : bramble::grooveStyles())
        if (id == style.id)
            return style;

    throw std::runtime_error (id);
}

// Two look-ups: the slot gives an index into the instrument table, and that gives the name. The
// at() call throws when a slot is out of range, a negative one included.
std::string slotName (const CompiledGroove& groove, int slot)
{
    return bramble::grooveInstruments()[(std::size_t) groove.slots.at ((std::size_t) slot)].name;
}

TEST (CompiledGroove, PositionsVelocitiesAndSwing)
{
    struct Case
    {
        const char* what;
        float swing;
        const char* pattern;
        std::vector<float> positions;
        std::vector<float> velocities;
    };

    // Positions are fractions of a bar, and the length of the pattern sets the grid. In the first
    // case 'm' is step 4 of 16, so it lands at 0.25 with velocity 0.55, while 'a', '.' and 'M'
    // give no event, like '-'. Swing delays only the odd steps of a 16-step pattern: step 1 at
    // swing 0.1 moves from 1/16 to 1.1/16 = 0.06875, and step 15 at 0.16 reaches 0.9475, still
    // below 1.
    const Case cases[] = {
        { "velocities of the step characters", 0.0f, "X-x-m-s-g-a-.-M-", { 0.0f, 0.125f, 0.25f, 0.375f, 0.5f }, { 1.0f, 0.76f, 0.55f, 0.34f, 0.17f } },
        { "swung sixteenths: odd steps only", 0.1f, "xx-x------------", { 0.0f, (1 + 0.1f) / 16, (3 + 0.1f) / 16 }, { 0.76f, 0.76f, 0.76f } },
        { "the last swung step stays in the bar", 0.16f, "--------------xx", { 14.0f / 16, (15 + 0.16f) / 16 }, { 0.76f, 0.76f } },
        { "triplets never swing", 0.1f, "xx-x--------", { 0.0f, 1.0f / 12, 3.0f / 12 }, { 0.76f, 0.76f, 0.76f } },
        { "eighths never swing", 0.16f, "-x-----x", { 1.0f / 8, 7.0f / 8 }, { 0.76f, 0.76f } },
        { "sixteenth triplets never swing", 0.1f, "-x---------------------x", { 1.0f / 24, 23.0f / 24 }, { 0.76f, 0.76f } },
        { "thirty-seconds never swing", 0.1f, "-x-----------------------------x", { 1.0f / 32, 31.0f / 32 }, { 0.76f, 0.76f } },
        { "only rests", 0.1f, "----------------", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto style = makeStyle (c.swing);
        lanesOf (style, GrooveSection::A) = { { "snare", { c.pattern } } };

        const auto groove = bramble::compileGroove (style);
        ASSERT_EQ (groove.variationsOf (GrooveSection::A).size(), 1u);
        const auto& events = groove.variationsOf (GrooveSection::A)[0];
        ASSERT_EQ (events.size(), c.positions.size());

        for (size_t i = 0; i < events.size(); ++i)
        {
            // Compared exactly, so the compiler has to round as (step + swing) / 16 does in float;
            // reordering that arithmetic may change the last bit.
            EXPECT_EQ (events[i].position, c.positions[i]) << i;
            EXPECT_EQ (events[i].velocity, c.velocities[i]) << i;
            // Slots 0 and 1 go to the kick and the crash even though this style has neither, so
            // the first lane gets slot 2.
            EXPECT_EQ (events[i].slot, 2);
            EXPECT_EQ (events[i].nudgeMs, 0.0f);
        }

        // A lane of rests still takes its slot.
        ASSERT_EQ (groove.slots.size(), 3u);
        EXPECT_EQ (slotName (groove, 2), "snare");
    }
}

TEST (CompiledGroove, BuiltInStylePositions)
{
    // Pop A: the snare's step 4 is at a quarter; hat and kick on step 0 keep their lane order.
    const auto pop = bramble::compileGroove (builtIn ("pop-eighths"));
    const auto& popA = pop.variationsOf (GrooveSection::A)[0];
    ASSERT_GE (popA.size(), 3u);
    EXPECT_EQ (slotName (pop, popA[0].slot), "hat");
    EXPECT_EQ (slotName (pop, popA[1].slot), "kick");
    EXPECT_EQ (popA[1].position, 0.0f);
    EXPECT_EQ (popA[1].velocity, 1.0f);

    // Events are sorted by position, so the first snare found is the earliest in the bar.
    const auto snareOnFour = std::find_if (popA.begin(), popA.end(), [&] (const auto& e) { return slotName (pop, e.slot) == "snare"; });
    ASSERT_NE (snareOnFour, popA.end());
    EXPECT_EQ (snareOnFour->position, 0.25f);
    EXPECT_EQ (pop.tempo, 116.0);

    // Tight Funk swings by 0.1: the hat on step 1 moves to 1.1/16, step 2 stays; nudges per lane.
    const auto funk = bramble::compileGroove (builtIn ("tight-funk"));
    const auto& funkA = funk.variationsOf (GrooveSection::A)[0];
    auto hatAt = [&] (float position) {
        return std::find_if (funkA.begin(), funkA.end(), [&] (const auto& e) { return slotName (funk, e.slot) == "hat" && e.position == position; });
    };

    EXPECT_NE (hatAt (0.06875f), funkA.end());
    EXPECT_NE (hatAt (0.125f), funkA.end());
    // Nothing may remain at the straight position 1/16: the swung hit is moved, not added.
    EXPECT_EQ (hatAt (0.0625f), funkA.end());

    for (const auto& e : funkA)
    {
        const auto name = slotName (funk, e.slot);
        EXPECT_EQ (e.nudgeMs, name == "snare" ? 6.0f : name == "hat" ? -3.0f
                                                                     : 0.0f)
            << name;
    }
}

TEST (CompiledGroove, VariationsRepeatShorterLanes)
{
    auto style = makeStyle (0.0f);
    // The lane with the most patterns sets the number of variations. Kick has two, so there are
    // two, and the single hat pattern plays in both. In the second one kick's step 8 of 16 gives
    // 0.5.
    lanesOf (style, GrooveSection::B) = {
        { "hat", { "x---------------" } },
        { "kick", { "X---------------", "--------X-------" } },
    };
    // A lane without patterns, unlike the other sections, which have no lanes at all. Both must
    // end up without variations.
    lanesOf (style, GrooveSection::Fill) = { { "snare", {} } };

    const auto groove = bramble::compileGroove (style);
    const auto& b = groove.variationsOf (GrooveSection::B);
    ASSERT_EQ (b.size(), 2u);

    ASSERT_EQ (b[0].size(), 2u);
    EXPECT_EQ (slotName (groove, b[0][0].slot), "hat");
    EXPECT_EQ (slotName (groove, b[0][1].slot), "kick");
    EXPECT_EQ (b[0][1].position, 0.0f);

    ASSERT_EQ (b[1].size(), 2u);
    EXPECT_EQ (slotName (groove, b[1][0].slot), "hat");
    EXPECT_EQ (b[1][0].position, 0.0f);
    EXPECT_EQ (slotName (groove, b[1][1].slot), "kick");
    EXPECT_EQ (b[1][1].position, 0.5f);

    // Sections without lanes, or whose lanes have no patterns, get no variations.
    for (auto section : { GrooveSection::Intro, GrooveSection::A, GrooveSection::Fill, GrooveSection::Ending, GrooveSection::Lite })
        EXPECT_TRUE (groove.variationsOf (section).empty()) << (int) section;
}

TEST (CompiledGroove, SlotsKickCrashAndNudges)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> lanes; // of section A, one pattern each
        std::vector<std::pair<const char*, float>> nudges;
        // The index in this list is the expected slot number.
        std::vector<std::string> slots;
        float snareNudge;
    };

    // Kick and crash are chosen from all the lanes before any lane gets a slot. That is why hs_hat
    // brings in hs_crash although tr_hat comes first. In the first case the kick lane reuses slot
    // 0 and the second hat adds nothing, leaving hat at 2 and snare at 3. By contrast, tr_kick2 is
    // an instrument of its own and gets slot 2 beside tr_kick. Names are case-sensitive, so
    // "Snare" counts as unknown.
    const Case cases[] = {
        { "acoustic: kick, crash, then lanes by first appearance", { "hat", "snare", "hat", "kick" }, {}, { "kick", "crash", "hat", "snare" }, 0.0f },
        { "electronic lanes take the electronic kick and cymbal", { "tr_kick2", "snare" }, {}, { "tr_kick", "tr_cym", "tr_kick2", "snare" }, 0.0f },
        { "one hs_ lane chooses its crash", { "tr_hat", "hs_hat", "snare" }, {}, { "tr_kick", "hs_crash", "tr_hat", "hs_hat", "snare" }, 0.0f },
        { "hs_ alone still takes the electronic kick", { "hs_snare" }, {}, { "tr_kick", "hs_crash", "hs_snare" }, 0.0f },
        { "unknown instruments are skipped", { "Snare", "cowbell", "snare" }, {}, { "kick", "crash", "snare" }, 0.0f },
        { "the last of two nudges applies", { "snare" }, { { "snare", 4.0f }, { "hat", 2.0f }, { "snare", -7.5f } }, { "kick", "crash", "snare" }, -7.5f },
        { "nudges match names exactly", { "snare" }, { { "Snare", 4.0f } }, { "kick", "crash", "snare" }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto style = makeStyle (0.0f, c.nudges);

        for (auto* name : c.lanes)
            lanesOf (style, GrooveSection::A).push_back ({ name, { "x-------" } });

        const auto groove = bramble::compileGroove (style);
        ASSERT_EQ (groove.slots.size(), c.slots.size());

        for (size_t i = 0; i < c.slots.size(); ++i)
            EXPECT_EQ (slotName (groove, (int) i), c.slots[i]) << i;

        EXPECT_EQ (groove.kickSlot, 0);
        EXPECT_EQ (groove.crashSlot, 1);

        for (const auto& e : groove.variationsOf (GrooveSection::A).at (0))
        {
            // The case with only hs_snare checks no nudge, since the name has to be exactly
            // "snare".
            if (slotName (groove, e.slot) == "snare")
            {
                EXPECT_EQ (e.nudgeMs, c.snareNudge);
            }
        }
    }
}

// Any style added to the built-in list has to keep these rules: at most 12 slots with no
// instrument twice, and at least one variation in every section, each with at least one event.
TEST (CompiledGroove, InvariantsOfEveryBuiltInStyle)
{
    for (const auto& style : bramble::grooveStyles())
    {
        SCOPED_TRACE (style.name);
        const auto groove = bramble::compileGroove (style);
        const auto numSlots = (int) groove.slots.size();

        EXPECT_EQ (groove.tempo, style.bpm);
        EXPECT_LE (numSlots, 12);
        // A set drops duplicates, so equal sizes mean that no instrument holds two slots.
        EXPECT_EQ (std::set<int> (groove.slots.begin(), groove.slots.end()).size(), groove.slots.size());
        EXPECT_EQ (groove.kickSlot, 0);
        EXPECT_EQ (groove.crashSlot, 1);

        for (const auto& variations : groove.sections)
        {
            EXPECT_FALSE (variations.empty());

            for (const auto& events : variations)
            {
                EXPECT_FALSE (events.empty());

                for (size_t i = 0; i < events.size(); ++i)
                {
                    EXPECT_GE (events[i].slot, 0);
                    EXPECT_LT (events[i].slot, numSlots);
                    EXPECT_GE (events[i].position, 0.0f);
                    EXPECT_LT (events[i].position, 1.0f);
                    // 0.17 is the velocity of 'g', the quietest step character; 'X' gives the 1.0
                    // at the top.
                    EXPECT_GE (events[i].velocity, 0.17f);
                    EXPECT_LE (events[i].velocity, 1.0f);

                    // Equal positions are allowed, because lanes that strike on the same step give
                    // events at one position.
                    if (i > 0)
                    {
                        EXPECT_LE (events[i - 1].position, events[i].position);
                    }
                }
            }
        }
    }
}

} // namespace
