/*
 * Builds a fixed table of drum styles on first use and hands out one shared, read-only reference
 * to it. Each block in makeStyles appends a style through addStyle, then fills its sections by
 * assigning lane lists to the slots that lanes returns. The position of a block becomes its style
 * number, so reordering blocks renumbers styles for callers. A pattern's length sets its step
 * size, as each string spans four beats: 16 characters give quarter-beat steps, 12 give thirds and
 * 8 give halves.
 */
#include "drums/GrooveStyle.h"

namespace bramble
{

namespace
{

using Lanes = std::vector<GrooveLane>;
using Nudges = std::vector<std::pair<const char*, float>>;

// Appends a style with no lanes yet and returns a reference into the vector, which a later
// reallocation would leave dangling. The id, name and nudge keys are kept as bare pointers, so
// pass string literals or other text that outlives the table.
GrooveStyle& addStyle (std::vector<GrooveStyle>& styles, const char* id, const char* name, bool altKit, double bpm, float swing, Nudges nudges)
{
    // The values are matched to GrooveStyle's fields by position, so a change of field order there
    // must be made here too. The last braces leave every section an empty lane list.
    return styles.emplace_back (GrooveStyle { id, name, altKit, bpm, swing, std::move (nudges), {} });
}

// Gives the section's own list by reference, so assigning to the result replaces whatever lanes
// the section held.
Lanes& lanes (GrooveStyle& style, GrooveSection section)
{
    // The enumerator's value is the array index and is not range-checked, so each one must stay
    // below kNumGrooveSections.
    return style.sections[static_cast<std::size_t> (section)];
}

std::vector<GrooveStyle> makeStyles()
{
    std::vector<GrooveStyle> styles;
    // One slot for each style block below, so no append moves the styles already built or
    // invalidates a reference to them. Raise the number when adding a block.
    styles.reserve (17);

    //==============================================================================
    {
        // The first block is style number 0; a block inserted above it would shift every style's
        // number by one. Empty braces mean no lane is nudged.
        auto& s = addStyle (styles, "pop-eighths", "Pop", false, 116.0, 0.0f, {});

        // Hits on steps 0, 4, 8 and 12 of 16 are the four beats. At 116 bpm a beat lasts 60 / 116,
        // about 0.52 s.
        lanes (s, GrooveSection::Intro) = {
            { "stick", { "x---x---x---x---" } },
        };

        // The second kick pattern adds a hit on step 6, and the second snare pattern a ghost note
        // on step 15, the last quarter-beat of the bar.
        lanes (s, GrooveSection::A) = {
            { "hat", { "x-m-x-m-x-m-x-m-" } },
            { "kick", { "X-------X-m-----", "X-----m-X-m-----" } },
            { "snare", { "----X-------X---", "----X-------X--g" } },
        };

        // The ride takes over the hat's rhythm and the foot joins the snare on steps 4 and 12. The
        // second kick pattern adds step 14.
        lanes (s, GrooveSection::B) = {
            { "ride", { "x-m-x-m-x-m-x-m-" } },
            { "foot", { "----s-------s---" } },
            { "kick", { "X-----m-X-m-----", "X-----m-X-m---m-" } },
            { "snare", { "----X-------X---" } },
        };

        // The run passes from lane to lane without overlap: snare on 10 and 11, tom1 on 12 and 13,
        // tom3 on 14 and 15. The hat stops after step 8 to make room.
        lanes (s, GrooveSection::Fill) = {
            { "hat", { "x-m-x-m-x-------" } },
            { "kick", { "X-------X-------" } },
            { "snare", { "----X-----xx----" } },
            { "tom1", { "------------xx--" } },
            { "tom3", { "--------------xX" } },
        };

        // The hat falls silent after step 10, leaving the last beat to the snare on 12, 14 and 15.
        lanes (s, GrooveSection::Ending) = {
            { "hat", { "x-m-x-m-x-m-----" } },
            { "kick", { "X-------X-m-----" } },
            { "snare", { "----X-------X-XX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "hat", { "x-m-x-m-x-m-x-m-" } },
            { "kick", { "X---------------" } },
        };
    }

    //==============================================================================
    {
        // The nudge keys repeat the lane ids used below, so renaming a lane means renaming its
        // key. The two offsets have opposite signs.
        auto& s = addStyle (styles, "tight-funk", "Tight Funk", false, 98.0, 0.1f, { { "snare", 6.0f }, { "hat", -3.0f } });

        lanes (s, GrooveSection::Intro) = {
            { "stick", { "x---x---x---x---" } },
        };

        // The second hat pattern rests on step 14, exactly where the second open pattern hits. The
        // all-rest first open string keeps that hit in second place, so the two lists must stay in
        // the same order.
        lanes (s, GrooveSection::A) = {
            { "hat", { "xgmgxgmgxgmgxgmg", "xgmgxgmgxgmgxg-g" } },
            { "open", { "----------------", "--------------m-" } },
            { "kick", { "X--s---m--x-----", "X--s---m--x--s--" } },
            { "snare", { "----X-g--g--X--g", "----X-g--g--X-g-" } },
        };

        // The tight lane rests on steps 2, 6, 10 and 14, and the loose lane plays just those. Edit
        // the two together or they will collide.
        lanes (s, GrooveSection::B) = {
            { "tight", { "xg-gxg-gxg-gxg-g" } },
            { "loose", { "--m---m---m---m-" } },
            { "kick", { "X--x--x---X--x--", "X--x--x---X-x---" } },
            { "snare", { "----X--g-g--X-g-", "----X--g-g--X--g" } },
        };

        // Hat and kick end by step 7, then the snare leads into the toms. Step 14 has both tom1
        // and tom3, a deliberate-sounding double before the accent on 15.
        lanes (s, GrooveSection::Fill) = {
            { "hat", { "xgmgxg----------" } },
            { "kick", { "X--s---m--------" } },
            { "snare", { "----X-g-s-xx----" } },
            { "tom1", { "------------x-x-" } },
            { "tom3", { "--------------xX" } },
        };

        // The kick repeats the first pattern of section A, while the hat clears the last beat for
        // the snare's 12, 14 and 15.
        lanes (s, GrooveSection::Ending) = {
            { "hat", { "xgmgxgmgxgmg----" } },
            { "kick", { "X--s---m--x-----" } },
            { "snare", { "----X-g--g--X-xX" } },
        };

        // The stick marks beats 2 and 4 (steps 4 and 12) in place of the snare, and there is no
        // kick.
        lanes (s, GrooveSection::Lite) = {
            { "hat", { "x-m-x-m-x-m-x-m-" } },
            { "stick", { "----x-------x---" } },
        };
    }

    //==============================================================================
    {
        auto& s = addStyle (styles, "syncopated-funk", "Syncopated Funk", false, 106.0, 0.06f, { { "snare", 4.0f } });

        lanes (s, GrooveSection::Intro) = {
            { "stick", { "x---x---x---x---" } },
        };

        // The snare's second accent moves from step 12 in the first pattern to step 14 in the
        // second, half a beat later. The open lane uses odd steps only, so it misses the hat,
        // which plays the even ones.
        lanes (s, GrooveSection::A) = {
            { "hat", { "x-m-x-m-x-m-x-m-" } },
            { "open", { "-------s--------", "---------------s" } },
            { "kick", { "X-----x--x-x----", "X--x--x---x-----" } },
            { "snare", { "----X--g-g-gX---", "----X--g-g----X-" } },
        };

        // The second snare pattern keeps a ghost note on step 12, where the first has its accent,
        // and puts the accent on 14. The bell lands on the beats, together with the loose lane.
        lanes (s, GrooveSection::B) = {
            { "loose", { "x-m-x-m-x-m-x-m-" } },
            { "bell", { "x---m---x---m---" } },
            { "kick", { "X-----x--x-x----", "X--x--x---x--x--" } },
            { "snare", { "----X--g-g-gX--g", "----X--g-g--g-X-" } },
        };

        // The snare plays 8, 9 and 11, then tom2 takes 12 and 13 and tom3 ends with two full
        // accents on 14 and 15.
        lanes (s, GrooveSection::Fill) = {
            { "hat", { "x-m-x-m---------" } },
            { "kick", { "X-----x---------" } },
            { "snare", { "----X--gxx-x----" } },
            { "tom2", { "------------xx--" } },
            { "tom3", { "--------------XX" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "hat", { "x-m-x-m-x-m-----" } },
            { "kick", { "X-----x--x-x----" } },
            { "snare", { "----X--g-g-gX-XX" } },
        };

        // A single stick hit on step 12, beat 4, stands for the backbeat.
        lanes (s, GrooveSection::Lite) = {
            { "hat", { "x-m-x-m-x-m-x-m-" } },
            { "kick", { "X---------------" } },
            { "stick", { "------------x---" } },
        };
    }

    //==============================================================================
    {
        // The nudge applies to tamb, a lane that the intro does not have.
        auto& s = addStyle (styles, "motown", "Motown", false, 124.0, 0.0f, { { "tamb", -4.0f } });

        // The first eight steps are rests, so the pick-up begins on beat 3 and half the bar is
        // silent.
        lanes (s, GrooveSection::Intro) = {
            { "snare", { "--------x-x-x-xx" } },
        };

        // The snare plays all four beats, with the accents on 2 and 4. Hat and tamb share the even
        // steps, the tamb being louder on the beats.
        lanes (s, GrooveSection::A) = {
            { "hat", { "m-s-m-s-m-s-m-s-" } },
            { "tamb", { "x-s-x-s-x-s-x-s-" } },
            { "kick", { "X-------X-m-----", "X-----m-X-m-----" } },
            { "snare", { "x---X---x---X---" } },
        };

        // The tamb doubles from 8 hits a bar to 16 while the hat stays as it was, which is what
        // lifts this section above A.
        lanes (s, GrooveSection::B) = {
            { "hat", { "m-s-m-s-m-s-m-s-" } },
            { "tamb", { "xsmsxsmsxsmsxsms" } },
            { "kick", { "X-----m-X-m-----", "X-----m-X-m---m-" } },
            { "snare", { "x---X---x---X---", "x---X---x---X-m-" } },
        };

        // No toms here: the tamb keeps time through the whole bar and the snare alone makes the
        // fill, on 8, 10, 11, 12, 14 and 15.
        lanes (s, GrooveSection::Fill) = {
            { "tamb", { "x-s-x-s-x-s-x-s-" } },
            { "kick", { "X-------X-------" } },
            { "snare", { "x---X---x-xxX-XX" } },
        };

        // The snare fills each step of the last beat, 12 to 15, after the tamb has stopped on step
        // 10.
        lanes (s, GrooveSection::Ending) = {
            { "tamb", { "x-s-x-s-x-s-----" } },
            { "kick", { "X-------X-m-----" } },
            { "snare", { "x---X---x---XxXX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "tamb", { "x-s-x-s-x-s-x-s-" } },
            { "stick", { "----x-------x---" } },
        };
    }

    //==============================================================================
    {
        // Swing is zero because the patterns already hold the long-short feel: with 12 steps,
        // "x-s" hits at 0 and two thirds of a beat. A swing amount would come on top of that.
        auto& s = addStyle (styles, "shuffle", "Shuffle", false, 118.0, 0.0f, { { "snare", 5.0f } });

        // On a 12-step grid the beats fall on steps 0, 3, 6 and 9, not on multiples of four.
        lanes (s, GrooveSection::Intro) = {
            { "stick", { "x--x--x--x--" } },
        };

        // The soft kick sits on step 11 in the first pattern, leading into the next bar, and on
        // step 5 in the second, leading into beat 3.
        lanes (s, GrooveSection::A) = {
            { "hat", { "x-sx-sx-sx-s" } },
            { "kick", { "X-----X----m", "X----mX-----" } },
            { "snare", { "---X-----X--", "---X-----X-g" } },
        };

        // The first kick pattern has both pick-ups of section A, on 5 and 11; the second swaps the
        // later one for step 8.
        lanes (s, GrooveSection::B) = {
            { "ride", { "x-sx-sx-sx-s" } },
            { "foot", { "---s-----s--" } },
            { "kick", { "X----mX----m", "X----mX-m---" } },
            { "snare", { "---X-----X--", "---X-g---X--" } },
        };

        // Snare and tom3 land together on step 11, the last third of the bar.
        lanes (s, GrooveSection::Fill) = {
            { "hat", { "x-sx-s------" } },
            { "kick", { "X-----X-----" } },
            { "snare", { "---X--x-xx-x" } },
            { "tom3", { "-----------X" } },
        };

        // The hat stops on step 8, so the last beat is the snare's three hits on 9, 10 and 11.
        lanes (s, GrooveSection::Ending) = {
            { "hat", { "x-sx-sx-s---" } },
            { "kick", { "X-----X-----" } },
            { "snare", { "---X-----XxX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "hat", { "x-sx-sx-sx-s" } },
            { "stick", { "---x-----x--" } },
        };
    }

    //==============================================================================
    {
        // The half-time feel comes from the patterns, not the tempo: the main snare accent falls
        // once a bar, on step 6, which is beat 3.
        auto& s = addStyle (styles, "halftime-shuffle", "Half-time Shuffle", false, 88.0, 0.0f, { { "snare", 4.0f } });

        lanes (s, GrooveSection::Intro) = {
            { "hat", { "x-sx-sx-sx-s" } },
        };

        // The snare's ghost notes on 1, 4, 7 and 10 fill the middle third of each beat, where the
        // hat rests. The second hat pattern gives up step 11 to the open lane.
        lanes (s, GrooveSection::A) = {
            { "hat", { "x-sx-sx-sx-s", "x-sx-sx-sx--" } },
            { "open", { "------------", "-----------s" } },
            { "kick", { "X----m-----m", "X-m--m------" } },
            { "snare", { "-g--g-Xg--g-", "-g--g-Xg--gg" } },
        };

        // The bell doubles the ride on beats 1 and 3. The second snare pattern adds a ghost note
        // on step 9.
        lanes (s, GrooveSection::B) = {
            { "ride", { "x-sx-sx-sx-s" } },
            { "bell", { "x-----x-----" } },
            { "kick", { "X----m-----m", "X-m--m--m---" } },
            { "snare", { "-g--g-Xg--g-", "-g--g-Xg-gg-" } },
        };

        // The snare runs from step 6 to 10 and leaves only step 11 free, which tom2 takes.
        lanes (s, GrooveSection::Fill) = {
            { "hat", { "x-sx-s------" } },
            { "kick", { "X----m------" } },
            { "snare", { "-g--g-XgxXx-" } },
            { "tom2", { "-----------x" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "hat", { "x-sx-sx-s---" } },
            { "kick", { "X----m------" } },
            { "snare", { "-g--g-Xg-xXX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "hat", { "x-sx-sx-sx-s" } },
            { "stick", { "------x-----" } },
        };
    }

    //==============================================================================
    {
        // The tempo counts four beats of three steps each, so at 62 bpm a step lasts 60 / 62 / 3,
        // about 0.32 s.
        auto& s = addStyle (styles, "soul-ballad-12-8", "Soul Ballad 12/8", false, 62.0, 0.0f, { { "snare", 8.0f } });

        lanes (s, GrooveSection::Intro) = {
            { "tight", { "xssxssxssxss" } },
        };

        // The stick plays the backbeat here, so the snare nudge has no lane to act on until
        // section B brings the snare in.
        lanes (s, GrooveSection::A) = {
            { "tight", { "xssxssxssxss" } },
            { "kick", { "X----sX-----", "X----sX---s-" } },
            { "stick", { "---x-----x--" } },
        };

        lanes (s, GrooveSection::B) = {
            { "ride", { "xssxssxssxss" } },
            { "foot", { "---s-----s--" } },
            { "kick", { "X----sX-----", "X----sX--s--" } },
            { "snare", { "---X-----X--", "---X-----X-g" } },
        };

        // The snare climbs in level over the second half, s s s m x X on steps 6 to 11, so the
        // build-up is in the letters and not in added hits.
        lanes (s, GrooveSection::Fill) = {
            { "tight", { "xssxss------" } },
            { "kick", { "X-----------" } },
            { "snare", { "---X--sssmxX" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "tight", { "xssxssxss---" } },
            { "kick", { "X----sX-----" } },
            { "snare", { "---X-----mxX" } },
        };

        // The stick keeps only step 9, beat 4, where section A also has step 3.
        lanes (s, GrooveSection::Lite) = {
            { "tight", { "xssxssxssxss" } },
            { "stick", { "---------x--" } },
        };
    }

    //==============================================================================
    {
        // Eight steps make a bar here, so each is half a beat: 60 / 140 / 2, about 0.21 s.
        auto& s = addStyle (styles, "bossa", "Bossa", true, 140.0, 0.0f, { { "stick", 3.0f } });

        // The two stick patterns form one two-bar figure. Read end to end they hit 0, 3, 6, 10 and
        // 13 of 16, so swapping them changes the rhythm.
        lanes (s, GrooveSection::Intro) = {
            { "stick", { "x--x--x-", "--x--x--" } },
        };

        lanes (s, GrooveSection::A) = {
            { "hat", { "mgmgmgmg" } },
            { "kick", { "X--mX--m" } },
            { "stick", { "x--x--x-", "--x--x--" } },
        };

        // The second stick pattern adds step 7, and the shaker fills all eight steps.
        lanes (s, GrooveSection::B) = {
            { "ride", { "msmsmsms" } },
            { "foot", { "--s---s-" } },
            { "shaker", { "xsmsxsms" } },
            { "kick", { "X--mX--m" } },
            { "stick", { "x--x--x-", "--x--x-x" } },
        };

        // The stick has just the first half of its two-bar figure. The toms take the last two
        // steps, 6 and 7.
        lanes (s, GrooveSection::Fill) = {
            { "hat", { "mgmgmgmg" } },
            { "kick", { "X--mX--m" } },
            { "stick", { "x--x--x-" } },
            { "tom1", { "------m-" } },
            { "tom2", { "-------x" } },
        };

        // The kick drops its soft hit on step 7, which would otherwise lead into another bar.
        lanes (s, GrooveSection::Ending) = {
            { "hat", { "mgmgmg--" } },
            { "kick", { "X--mX---" } },
            { "stick", { "x--x--x-" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "hat", { "mgmgmgmg" } },
            { "stick", { "x--x--x-", "--x--x--" } },
        };
    }

    //==============================================================================
    {
        // The two nudges pull in opposite directions, and the shaker one matters only in section
        // B, where that lane appears.
        auto& s = addStyle (styles, "samba", "Samba", true, 140.0, 0.0f, { { "shaker", -3.0f }, { "stick", 2.0f } });

        // Read end to end, the stick pair hits 0, 3, 6, 10 and 12 of 16: the last hit comes one
        // step earlier than in the bossa figure.
        lanes (s, GrooveSection::Intro) = {
            { "stick", { "x--x--x-", "--x-x---" } },
        };

        // The foot plays steps 2 and 6, between the kick's pairs on 3 and 4 and on 7 and 0.
        lanes (s, GrooveSection::A) = {
            { "hat", { "msxsmsxs" } },
            { "kick", { "x--sx--s" } },
            { "foot", { "--m---m-" } },
            { "stick", { "x--x--x-", "--x-x--x" } },
        };

        // The two agogo lanes share one melody: 0 and 6 high with 3 low, then 4 high with 1 and 7
        // low. They never meet on a step, so change them as a pair.
        lanes (s, GrooveSection::B) = {
            { "ride", { "msxsmsxs" } },
            { "kick", { "x--sx--s" } },
            { "foot", { "--m---m-" } },
            { "shaker", { "sgmgsgmg" } },
            { "dead", { "m-gm-gm-", "g-m-m-gm" } },
            { "agogoH", { "x-----x-", "----x---" } },
            { "agogoL", { "---x----", "-x-----x" } },
        };

        // Kick and foot go on unchanged under the fill, while the dead lane rises from m and s to
        // x beside the toms.
        lanes (s, GrooveSection::Fill) = {
            { "kick", { "x--sx--s" } },
            { "foot", { "--m---m-" } },
            { "dead", { "m-smsmxx" } },
            { "tom1", { "------m-" } },
            { "tom2", { "-------x" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "hat", { "msxsms--" } },
            { "kick", { "x--sx---" } },
            { "foot", { "--m-----" } },
            { "dead", { "m-gm-mxX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "hat", { "msxsmsxs" } },
            { "foot", { "--m---m-" } },
        };
    }

    //==============================================================================
    {
        // Despite the name, swing is zero: the 12-step patterns place the late notes on the last
        // third of the beat.
        auto& s = addStyle (styles, "swing", "Swing", true, 152.0, 0.0f, { { "ride", -4.0f } });

        lanes (s, GrooveSection::Intro) = {
            { "foot", { "---x-----x--" } },
            { "ride", { "x--x-mx--x-m" } },
        };

        // The kick ghosts all four beats. The snare's soft hits on 5, 8 and 11 are each the last
        // third of a beat.
        lanes (s, GrooveSection::A) = {
            { "ride", { "x--x-mx--x-m" } },
            { "foot", { "---x-----x--" } },
            { "kick", { "g--g--g--g--" } },
            { "snare", { "-----g------", "--------g--s" } },
        };

        // Kick and snare trade their m hits: kick on 8 and snare on 5 in the first patterns, then
        // kick on 5 and snare on 8. Reordering one list alone would make them coincide.
        lanes (s, GrooveSection::B) = {
            { "ride", { "x--x-mx--x-m" } },
            { "foot", { "---x-----x--" } },
            { "kick", { "g--g--g-m---", "g--g-mg--g--" } },
            { "snare", { "-----m-----g", "--g-----m---" } },
        };

        // The snare stops on step 8, then tom1 and tom2 alternate on 9, 10 and 11.
        lanes (s, GrooveSection::Fill) = {
            { "foot", { "---x-----x--" } },
            { "kick", { "g--g--g--g--" } },
            { "snare", { "x-xx-xx-x---" } },
            { "tom1", { "---------x-x" } },
            { "tom2", { "----------x-" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "ride", { "x--x-mx--x--" } },
            { "foot", { "---x-----x--" } },
            { "kick", { "g--g--g--g--" } },
            { "snare", { "---------mxX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "ride", { "x--x-mx--x-m" } },
            { "foot", { "---x-----x--" } },
        };
    }

    //==============================================================================
    {
        auto& s = addStyle (styles, "sixteenths", "Sixteenths", false, 100.0, 0.0f, {});

        lanes (s, GrooveSection::Intro) = {
            { "stick", { "x---x---x---x---" } },
        };

        lanes (s, GrooveSection::A) = {
            { "hat", { "xsmsxsmsxsmsxsms" } },
            { "kick", { "----X-------X---" } },
        };

        // The hat gives up step 14 in its second pattern for the open hit there.
        lanes (s, GrooveSection::B) = {
            { "hat", { "xsmsxsmsxsmsxsms", "xsmsxsmsxsmsxs-s" } },
            { "open", { "----------------", "--------------m-" } },
            { "kick", { "----X-----m-X---", "----X-----m-X--m" } },
        };

        // The hat covers steps 0 to 7 and the snare takes over from step 8, splitting the bar in
        // half.
        lanes (s, GrooveSection::Fill) = {
            { "hat", { "xsmsxsms--------" } },
            { "kick", { "----X-----------" } },
            { "snare", { "--------x-xxX-XX" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "hat", { "xsmsxsmsxsms----" } },
            { "kick", { "----X-------X---" } },
            { "snare", { "--------------XX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "hat", { "xsmsxsmsxsmsxsms" } },
        };
    }

    //==============================================================================
    {
        auto& s = addStyle (styles, "brushes-ballad", "Brushes Ballad", true, 66.0, 0.0f, { { "tap", 6.0f } });

        // The swirl touches every beat and is one level louder on 2 and 4.
        lanes (s, GrooveSection::Intro) = {
            { "swirl", { "s--m--s--m--" } },
        };

        // The tap patterns differ only on the last step, a g in the first and an s in the second.
        lanes (s, GrooveSection::A) = {
            { "swirl", { "s--m--s--m--" } },
            { "tap", { "s--s-gs--s-g", "s--s-gs--s-s" } },
            { "foot", { "---s-----s--" } },
            { "kick", { "g-----g-----" } },
        };

        // The bride lane has the rhythm of the swing style's ride, each hit one level softer. The
        // tap thins out to beats 2 and 4.
        lanes (s, GrooveSection::B) = {
            { "swirl", { "s--m--s--m--" } },
            { "bride", { "m--m-sm--m-s" } },
            { "tap", { "---s-----s--", "---s-----s-g" } },
            { "foot", { "---s-----s--" } },
            { "kick", { "g-----g--g--", "g-----g-----" } },
        };

        // The fill peaks at m, unlike the stick styles' fills, and the swirl carries on beneath
        // it.
        lanes (s, GrooveSection::Fill) = {
            { "swirl", { "s--m--s--m--" } },
            { "tap", { "s--s-gs-smsm" } },
            { "foot", { "---s-----s--" } },
            { "kick", { "g-----------" } },
        };

        // Swirl, tap and kick all end on step 6, beat 3, and the rest of the bar is silent.
        lanes (s, GrooveSection::Ending) = {
            { "swirl", { "s--m--m-----" } },
            { "tap", { "s--s-gm-----" } },
            { "foot", { "---s--------" } },
            { "kick", { "g-----s-----" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "swirl", { "s--m--s--m--" } },
            { "foot", { "---s-----s--" } },
        };
    }

    //==============================================================================
    {
        auto& s = addStyle (styles, "trap", "Trap", false, 140.0, 0.0f, {});

        lanes (s, GrooveSection::Intro) = {
            { "tr_hat", { "x-m-x-m-x-m-x-m-" } },
        };

        // The second hat pattern has 32 steps, so each is an eighth of a beat. Its roll on steps
        // 24 to 31 fills beat 4, while the 16-step lanes beside it keep their own grid.
        lanes (s, GrooveSection::A) = {
            { "tr_hat", { "x-m-x-m-x-m-x-m-", "x---m---x---m---x---m---xsmsxsmx" } },
            { "tr_open", { "----------------", "----------m-----" } },
            { "tr_kick", { "X------x--x-----", "X-----x---x--x--" } },
            { "tr_clap", { "--------X-------" } },
            { "tr_snare", { "--------x-------" } },
        };

        // The second hat pattern has 24 steps, six to a beat. Its run starts on step 12, which is
        // beat 3, the same moment as step 8 in the clap lane.
        lanes (s, GrooveSection::B) = {
            { "tr_hat", { "x-m-x-m-xsm-x-m-", "x--m--x--m--xmsxmsx--m--" } },
            { "tr_kick", { "X------x--x-----", "X-----x---x--x--" } },
            { "tr_clap", { "--------X-------" } },
            { "tr_snare", { "--------x-------", "--------x-----s-" } },
            { "tr_rim", { "---s--------s---" } },
        };

        // The snare's 32 steps begin with two beats of rest. Hits then come every quarter-beat
        // from step 16 and every eighth of a beat from step 24.
        lanes (s, GrooveSection::Fill) = {
            { "tr_hat", { "x-m-x-m---------" } },
            { "tr_kick", { "X------x--------" } },
            { "tr_snare", { "----------------m-m-m-m-xxxxXXXX" } },
            { "tr_tom", { "--------x--x----" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "tr_hat", { "x-m-x-m-x-m-----" } },
            { "tr_kick", { "X------x--x-----" } },
            { "tr_clap", { "--------X-------" } },
            { "tr_snare", { "--------x-----xX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "tr_hat", { "x-m-x-m-x-m-x-m-" } },
            { "tr_rim", { "--------x-------" } },
        };
    }

    //==============================================================================
    {
        // The nudge key is tr_snare, matching the lane id here; a key of plain snare would name no
        // lane in this style.
        auto& s = addStyle (styles, "boom-bap", "Boom Bap", false, 90.0, 0.16f, { { "tr_snare", 5.0f } });

        lanes (s, GrooveSection::Intro) = {
            { "tr_hat", { "x-m-x-m-x-m-x-m-" } },
        };

        lanes (s, GrooveSection::A) = {
            { "tr_hat", { "x-m-x-m-x-m-x-m-" } },
            { "tr_open", { "----------------", "--------------s-" } },
            { "tr_kick2", { "X-----x---x-----", "X--x--x---x--x--" } },
            { "tr_snare", { "----X-------X---" } },
            { "tr_clap", { "----s-------s---" } },
        };

        // The hat gains ghost notes on the odd steps, and tr_mar doubles its m hits on 2, 6, 10
        // and 14.
        lanes (s, GrooveSection::B) = {
            { "tr_hat", { "xgmgxgmgxgmgxgmg" } },
            { "tr_mar", { "--s---s---s---s-" } },
            { "tr_kick2", { "X-----xx--x-----", "X--x--x---xx-x--" } },
            { "tr_snare", { "----X--g----X---", "----X--g----X-g-" } },
            { "tr_clap", { "----s-------s---" } },
        };

        // The tom's steps 9 and 12 are the snare's only gaps after step 8, so the second half has
        // a hit on every step.
        lanes (s, GrooveSection::Fill) = {
            { "tr_hat", { "x-m-x-m---------" } },
            { "tr_kick2", { "X-----x---------" } },
            { "tr_snare", { "----X---x-xx-xXX" } },
            { "tr_tom", { "---------x--x---" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "tr_hat", { "x-m-x-m-x-m-----" } },
            { "tr_kick2", { "X-----x---x-----" } },
            { "tr_snare", { "----X-------X-XX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "tr_hat", { "x-m-x-m-x-m-x-m-" } },
            { "tr_rim", { "----x-------x---" } },
        };
    }

    //==============================================================================
    {
        auto& s = addStyle (styles, "drill", "Drill", false, 142.0, 0.0f, {});

        // The hits on 0, 3, 6 and on 8, 11, 14 group each half bar as 3 + 3 + 2 steps.
        lanes (s, GrooveSection::Intro) = {
            { "tr_hat", { "x--m--x-x--m--x-" } },
        };

        lanes (s, GrooveSection::A) = {
            { "tr_hat", { "x--m--x-x--m--x-", "x--m--x-x--m-xsx" } },
            { "tr_kick", { "X--x------x-----", "X--x---x--x-----" } },
            { "tr_snare", { "--------X-------", "--------X-----x-" } },
            { "tr_clap", { "--------x-------" } },
        };

        // The tr_cow lane has its hit in the first pattern and a written-out bar of rests as the
        // second.
        lanes (s, GrooveSection::B) = {
            { "tr_hat", { "x--m--x-x--m--x-", "x--m--x-x-sm-xsx" } },
            { "tr_open", { "------m---------" } },
            { "tr_kick", { "X--x------x--x--", "X--x---x--x-----" } },
            { "tr_snare", { "--------X-----x-" } },
            { "tr_clap", { "--------x-------" } },
            { "tr_cow", { "---------------s", "----------------" } },
        };

        // Each tom hit, on 10 and 13, comes one step before a snare hit, on 11 and 14.
        lanes (s, GrooveSection::Fill) = {
            { "tr_hat", { "x--m--x---------" } },
            { "tr_kick", { "X--x------------" } },
            { "tr_snare", { "--------x--x--xx" } },
            { "tr_tom", { "----------x--x--" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "tr_hat", { "x--m--x-x--m----" } },
            { "tr_kick", { "X--x------x-----" } },
            { "tr_snare", { "--------X-----xX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "tr_hat", { "x--m--x-x--m--x-" } },
            { "tr_rim", { "--------x-------" } },
        };
    }

    //==============================================================================
    {
        // At 172 bpm a sixteen-step pattern moves every 60 / 172 / 4, about 0.087 s.
        auto& s = addStyle (styles, "drum-n-bass", "Drum and Bass", false, 172.0, 0.0f, {});

        lanes (s, GrooveSection::Intro) = {
            { "hat", { "x-m-x-m-x-m-x-m-" } },
        };

        lanes (s, GrooveSection::A) = {
            { "hat", { "x-m-x-m-x-m-x-m-" } },
            { "open", { "----------------", "--------------m-" } },
            { "kick", { "X---------X-----", "X---------X--m--" } },
            { "snare", { "----X-------X---", "----X--g-g--X---" } },
        };

        lanes (s, GrooveSection::B) = {
            { "ride", { "x-m-x-m-x-m-x-m-" } },
            { "tight", { "--s---s---s---s-" } },
            { "kick", { "X-----m---X-----", "X--m------X--x--" } },
            { "snare", { "----X--g-g--X--g", "----X-g--g--X-g-" } },
        };

        // From step 7 on each step is covered by one lane: the toms take 8 and 13, the kick 10 and
        // the snare the others.
        lanes (s, GrooveSection::Fill) = {
            { "hat", { "x-m-x-m---------" } },
            { "kick", { "X---------x-----" } },
            { "snare", { "----X--x-x-xX-xX" } },
            { "tom1", { "--------x-------" } },
            { "tom3", { "-------------x--" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "hat", { "x-m-x-m-x-m-----" } },
            { "kick", { "X---------X-----" } },
            { "snare", { "----X-------X-XX" } },
        };

        lanes (s, GrooveSection::Lite) = {
            { "hat", { "x-m-x-m-x-m-x-m-" } },
            { "stick", { "----x-------x---" } },
        };
    }

    //==============================================================================
    {
        auto& s = addStyle (styles, "big-room", "Big Room", false, 128.0, 0.0f, {});

        lanes (s, GrooveSection::Intro) = {
            { "tr_kick", { "X---X---X---X---" } },
        };

        // Kick, open and hat interlock: beats, the half-beats between them, and all odd steps.
        // Together they cover the 16 steps without a clash.
        lanes (s, GrooveSection::A) = {
            { "tr_kick", { "X---X---X---X---" } },
            { "hs_open", { "--x---x---x---x-" } },
            { "tr_clap", { "----X-------X---" } },
            { "hs_hat", { "-g-g-g-g-g-g-g-g" } },
        };

        lanes (s, GrooveSection::B) = {
            { "tr_kick", { "X---X---X---X---" } },
            { "hs_open", { "--x---x---x---x-" } },
            { "tr_clap", { "----X-------X---" } },
            { "hs_snare", { "----m-------m---", "----m-------m-s-" } },
            { "hs_hat", { "s-ssg-sss-ssg-ss" } },
            { "tr_mar", { "sgsgsgsgsgsgsgsg" } },
        };

        // The snare roll speeds up and grows louder in three stages: every half beat at s, every
        // quarter at m, then every eighth from x to X. The kick stops after beat 2.
        lanes (s, GrooveSection::Fill) = {
            { "tr_kick", { "X---X-----------" } },
            { "hs_snare", { "s---s---s---s---m-m-m-m-xxxxXXXX" } },
            { "tr_clap", { "----X-----------" } },
        };

        lanes (s, GrooveSection::Ending) = {
            { "tr_kick", { "X---X---X---X---" } },
            { "hs_open", { "--x---x---x-----" } },
            { "tr_clap", { "----X-------X---" } },
        };

        // The open and clap lanes keep their steps from section A but are written at softer
        // levels, and the kick is left out.
        lanes (s, GrooveSection::Lite) = {
            { "hs_open", { "--s---s---s---s-" } },
            { "tr_clap", { "----x-------x---" } },
            { "hs_hat", { "-g-g-g-g-g-g-g-g" } },
        };
    }
    return styles;
}

} // namespace

const std::vector<GrooveStyle>& grooveStyles()
{
    // A function-local static is initialised once even if several threads arrive together; the
    // others wait for the build to end.
    static const std::vector<GrooveStyle> styles = makeStyles();
    // The vector lives until the program shuts down, so callers may keep references to its styles.
    return styles;
}

} // namespace bramble
