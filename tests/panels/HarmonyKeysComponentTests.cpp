/*
 * Drives a real HarmonyKeysComponent through its public methods and checks what comes back: key
 * rectangles, button states and texts, callback order and painted pixels. Many tests walk a table
 * and build a fresh keyboard per row, so no range, held note or hold state leaks from one row to
 * the next. The geometry tests derive the expected rectangles from the keys area, and the playing
 * tests write note callbacks into a text log whose exact order is compared. Notes are MIDI
 * numbers, with 48 to 71 as the range a new keyboard starts with.
 */
#include "HarmonyKeysTestHelpers.h"
#include "ui/Snapshot.h"

#include "panels/HarmonyKeysComponent.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

using bramble::test::findKey;
using bramble::test::pixelIs;
using bramble::test::pointOn;
using bramble::test::setKeysAreaSize;

namespace
{
/** The white keys of each row, bottom row first, as {first note, count}. */
std::vector<std::pair<int, int>> whiteRows (const HarmonyKeysComponent& keyboard)
{
    std::vector<std::pair<int, int>> rows;
    auto rowTop = -1.0f;

    // Depends on getKeys() listing the keys row by row, bottom row first, with notes rising inside
    // a row. Another order would split one row into several entries, or make the first note wrong.
    for (const auto& key : keyboard.getKeys())
    {
        if (key.isBlack)
            continue;

        // A change of top edge starts a new row. The exact float comparison works because keys of
        // one row are expected to carry the identical y, and the empty() test covers the first key
        // whatever its y is.
        if (rows.empty() || key.bounds.getY() != rowTop)
        {
            rows.push_back ({ key.note, 0 });
            rowTop = key.bounds.getY();
        }

        ++rows.back().second;
    }

    return rows;
}

int countBlackKeys (const HarmonyKeysComponent& keyboard)
{
    auto count = 0;

    for (const auto& key : keyboard.getKeys())
        count += key.isBlack ? 1 : 0;

    return count;
}
} // namespace

//==============================================================================
TEST (HarmonyKeysComponent, NoteNamesAndBlackKeys)
{
    // The octave number is note / 12 - 1, so 60 gives 4 and 0 gives -1, while note % 12 picks the
    // letter: 61 % 12 is 1, hence C#. The table covers both ends of the playable range, 24 and 96,
    // and note 0 far below it.
    const struct
    {
        int note;
        const char* name;
        bool black;
    } cases[] = {
        { 48, "C3", false },
        { 60, "C4", false },
        { 61, "C#4", true },
        { 63, "D#4", true },
        { 64, "E4", false },
        { 66, "F#4", true },
        { 68, "G#4", true },
        { 70, "A#4", true },
        { 71, "B4", false },
        { 24, "C1", false },
        { 96, "C7", false },
        { 0, "C-1", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        EXPECT_EQ (HarmonyKeysComponent::noteName (c.note), c.name);
        EXPECT_EQ (HarmonyKeysComponent::isBlackKey (c.note), c.black);
    }
}

TEST (HarmonyKeysComponent, SetRangeNormalisesAnyIntegersAndReportsOnlyRealChanges)
{
    // The order of the steps shows in the results: clamp, move black ends outwards, then widen to
    // five white keys. For 70, 50 the low end drops from A# to 69, and the high end then climbs
    // over 69, 71, 72, 74 and 76. For 95, 96 there is no room above, so the low end walks down
    // over 95, 93, 91 and 89.
    const struct
    {
        int low, high;
        int expectedLow, expectedHigh;
    } cases[] = {
        { 48, 71, 48, 71 }, // the default: nothing to report
        { 36, 84, 36, 84 }, //
        { 61, 62, 60, 67 }, // black low drops to C; the high end climbs to five white keys
        { 95, 96, 89, 96 }, // at the top the low end drops instead
        { 25, 30, 24, 31 }, // black ends move outwards
        { -5, 200, 24, 96 }, // clamped
        { INT_MIN, INT_MAX, 24, 96 }, //
        { 70, 50, 69, 76 }, // reversed: the high end climbs past the low end
        { 200, -5, 89, 96 }, //
        { 60, 60, 60, 67 }, //
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.low) + " " + juce::String (c.high));
        HarmonyKeysComponent keyboard;
        std::vector<std::pair<int, int>> reports;
        keyboard.onRangeChanged = [&] (int low, int high) { reports.push_back ({ low, high }); };

        keyboard.setRange (c.low, c.high);

        EXPECT_EQ (keyboard.getLowNote(), c.expectedLow);
        EXPECT_EQ (keyboard.getHighNote(), c.expectedHigh);
        // The static function must agree with what setRange stored, so that callers can work out a
        // range without a keyboard.
        EXPECT_EQ (HarmonyKeysComponent::normaliseRange (c.low, c.high),
                   std::make_pair (c.expectedLow, c.expectedHigh));

        // Comparing the whole vector pins both the count and the content: one report per call,
        // carrying the normalised ends and not the requested ones. Asking for 61, 62 has to report
        // 60, 67.
        if (c.expectedLow == 48 && c.expectedHigh == 71)
            EXPECT_TRUE (reports.empty());
        else
            EXPECT_EQ (reports, (std::vector<std::pair<int, int>> { { c.expectedLow, c.expectedHigh } }));
    }
}

//==============================================================================
TEST (HarmonyKeysComponent, KeyRectanglesAndRowBreaks)
{
    // Rows split where no black key is cut, at B-C or E-F, as long as the width allows it. In "E-F
    // seam" the 29 white keys become 10 + 7 + 12, breaking after E3 (52) and E4 (64). "breaks
    // capped" is too narrow for that: only two keys fit in 76 px, so the first row ends at D4,
    // with D#4 still belonging to it.
    const struct
    {
        const char* name;
        int low, high, width, height;
        std::vector<std::pair<int, int>> rows; // bottom row first
        int blackKeys;
    } cases[] = {
        { "one row", 48, 71, 956, 200, { { 48, 14 } }, 10 },
        { "B-C seam", 48, 71, 300, 200, { { 48, 7 }, { 60, 7 } }, 10 },
        { "E-F seam", 36, 84, 600, 300, { { 36, 10 }, { 53, 7 }, { 65, 12 } }, 20 },
        { "whole range", 24, 96, 600, 320, { { 24, 10 }, { 41, 11 }, { 60, 10 }, { 77, 12 } }, 30 },
        { "breaks capped", 60, 67, 76, 300, { { 60, 2 }, { 64, 1 }, { 65, 1 }, { 67, 1 } }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HarmonyKeysComponent keyboard;
        keyboard.setRange (c.low, c.high);
        setKeysAreaSize (keyboard, c.width, c.height);

        const auto area = keyboard.getKeysArea();
        ASSERT_EQ (area, juce::Rectangle<float> (12.0f, 48.0f, (float) c.width, (float) c.height));
        // Fatal on purpose: the loops below index into these rows and step through the key array,
        // which makes sense only when the row structure is already right.
        ASSERT_EQ (whiteRows (keyboard), c.rows);
        EXPECT_EQ (keyboard.getRowCount(), (int) c.rows.size());
        EXPECT_EQ (countBlackKeys (keyboard), c.blackKeys);

        auto widest = 0;

        for (const auto& row : c.rows)
            widest = std::max (widest, row.second);

        const auto rowCount = (float) c.rows.size();
        // One key width serves the whole keyboard, set by the fullest row, so shorter rows keep
        // the same key size and leave space at their sides. With rows of 10, 7 and 12 keys in 600
        // px, each white key is 50 px wide.
        const auto kw = (float) c.width / (float) widest;
        // The 8 px gaps lie between rows only, so n rows have n - 1 of them. Four rows in 320 px
        // leave (320 - 24) / 4 = 74 px each.
        const auto rh = ((float) c.height - (rowCount - 1.0f) * 8.0f) / rowCount;

        // Rows stack upwards from the bottom, centred; black keys straddle the step above their
        // white key, or sit inside it at the end of a row.
        const std::vector<HarmonyKeysComponent::Key>& keys = keyboard.getKeys();

        for (size_t r = 0; r < c.rows.size(); ++r)
        {
            const auto [first, count] = c.rows[r];
            const auto y = area.getBottom() - rh - (float) r * (rh + 8.0f);
            const auto x0 = area.getX() + (area.getWidth() - (float) count * kw) / 2.0f;
            const auto* key = findKey (keyboard, first);
            ASSERT_NE (key, nullptr);

            // The pointer walks the contiguous key array, and i counts white keys only. A black
            // key directly follows its white one and is consumed inside the body, so the ++key in
            // the loop header lands on the next white key.
            for (auto i = 0; i < count; ++i, ++key)
            {
                SCOPED_TRACE (key->note);
                ASSERT_FALSE (key->isBlack);
                EXPECT_EQ (key->bounds, juce::Rectangle<float> (x0 + (float) i * kw, y, kw, rh));

                // The test against c.high keeps the walk from expecting a black key beyond the
                // range. Normalised ranges end on a white key, so a black key inside the range
                // still has a white key above it, though perhaps in the next row.
                if (key->note < c.high && HarmonyKeysComponent::isBlackKey (key->note + 1))
                {
                    const auto& white = *key++;
                    // The pointer was advanced just above, so it has to be checked against the end
                    // of the array before it is read.
                    ASSERT_LT (key, keys.data() + keys.size());
                    ASSERT_TRUE (key->isBlack);
                    EXPECT_EQ (key->note, white.note + 1);
                    const auto bw = 0.62f * kw;
                    // At the end of a row there is no right-hand neighbour to straddle, so the
                    // black key moves left by half its width to stay within the row. With 38 px
                    // keys it is 23.56 px wide: C#4 reaches 11.78 px into D4, while D#4 ends flush
                    // with the right edge of D4.
                    const auto x = i == count - 1 ? white.bounds.getRight() - bw : white.bounds.getRight() - bw / 2.0f;
                    EXPECT_EQ (key->bounds, juce::Rectangle<float> (x, y, bw, 0.58f * rh));
                }
            }
        }
    }
}

TEST (HarmonyKeysComponent, TooSmallKeysAreaHasNoKeysAndTapsDoNothing)
{
    HarmonyKeysComponent keyboard;
    // 19 px is one less than the smallest height that holds a row. The 20 px at the end of the
    // test pins the other side of that limit.
    setKeysAreaSize (keyboard, 600, 19);
    auto notes = 0;
    keyboard.onNoteOn = [&] (int) { ++notes; };

    EXPECT_TRUE (keyboard.getKeys().empty());
    EXPECT_EQ (keyboard.getRowCount(), 0);

    // The area spans y 48 to 67, so taps from 40 to 76 in steps of 3 land above it, inside it and
    // below it. None may reach a key, because the key list is empty.
    for (auto y = 40.0f; y < 77.0f; y += 3.0f)
        keyboard.touchDown (0, { 300.0f, y });

    EXPECT_EQ (notes, 0);

    setKeysAreaSize (keyboard, 600, 20);
    EXPECT_EQ (keyboard.getRowCount(), 1);
}

//==============================================================================
TEST (HarmonyKeysComponent, TopStripLayoutAndCompactTexts)
{
    using R = juce::Rectangle<int>;
    // The range box takes whatever the fixed widths leave. In the full layout those add up to 384
    // px with margins and gaps, so 600 leaves 216 and 464 leaves 80. One pixel less switches to
    // the compact layout, whose fixed parts need 282 px, leaving 181. At 200 px the mode and
    // harmonizer buttons keep their size, hold shrinks from 50 to 40, and the rest collapse to
    // zero width but not below.
    const struct
    {
        int width;
        bool compact;
        const char *range, *harmonizer;
        R mode, down, rangeBox, up, hold, harmony;
    } cases[] = {
        { 600, false, "C3 to B4", "Harmony off", { 12, 10, 92, 30 }, { 112, 10, 40, 30 }, { 156, 10, 216, 30 }, { 376, 10, 40, 30 }, { 424, 10, 60, 30 }, { 492, 10, 96, 30 } },
        { 464, false, "C3 to B4", "Harmony off", { 12, 10, 92, 30 }, { 112, 10, 40, 30 }, { 156, 10, 80, 30 }, { 240, 10, 40, 30 }, { 288, 10, 60, 30 }, { 356, 10, 96, 30 } },
        { 463, true, "C3-B4", "Off", { 12, 10, 84, 30 }, { 100, 10, 32, 30 }, { 134, 10, 181, 30 }, { 317, 10, 32, 30 }, { 353, 10, 50, 30 }, { 407, 10, 44, 30 } },
        // Widths are capped by the space left.
        { 200, true, "C3-B4", "Off", { 12, 10, 84, 30 }, { 100, 10, 0, 30 }, { 102, 10, 0, 30 }, { 100, 10, 0, 30 }, { 100, 10, 40, 30 }, { 144, 10, 44, 30 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        HarmonyKeysComponent keyboard;
        keyboard.setSize (c.width, 200);

        EXPECT_EQ (keyboard.isCompact(), c.compact);
        EXPECT_EQ (keyboard.getRangeButton().getButtonText(), c.range);
        EXPECT_EQ (keyboard.getHarmonizerButton().getButtonText(), c.harmonizer);
        EXPECT_EQ (keyboard.modeButton.getBounds(), c.mode);
        EXPECT_EQ (keyboard.getOctaveDownButton().getBounds(), c.down);
        EXPECT_EQ (keyboard.getRangeButton().getBounds(), c.rangeBox);
        EXPECT_EQ (keyboard.getOctaveUpButton().getBounds(), c.up);
        EXPECT_EQ (keyboard.getHoldButton().getBounds(), c.hold);
        EXPECT_EQ (keyboard.getHarmonizerButton().getBounds(), c.harmony);
    }

    // Crossing the width back refreshes the texts, the harmonizer's state included.
    HarmonyKeysComponent keyboard;
    // One keyboard is resized here, unlike in the table, because the texts must be rebuilt when
    // the layout mode flips and not just when the harmonizer or the range changes.
    keyboard.setSize (463, 200);
    keyboard.setHarmonizerOn (true);
    EXPECT_EQ (keyboard.getHarmonizerButton().getButtonText(), "On");
    keyboard.setSize (464, 200);
    EXPECT_EQ (keyboard.getHarmonizerButton().getButtonText(), "Harmony on");
    EXPECT_EQ (keyboard.getRangeButton().getButtonText(), "C3 to B4");
}

TEST (HarmonyKeysComponent, OctaveButtonsShiftWhileTheRangeAllows)
{
    // A button is enabled only if the whole range still fits within 24 to 96 after moving by 12.
    // The limits are inclusive: 84 + 12 = 96 is allowed and 86 + 12 = 98 is not, and 35 - 12 = 23
    // disables the down button.
    const struct
    {
        int low, high;
        bool downEnabled, upEnabled;
    } cases[] = {
        { 36, 59, true, true },
        { 24, 47, false, true },
        { 35, 59, false, true },
        { 72, 84, true, true },
        { 72, 86, true, false },
        { 89, 96, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.low) + " " + juce::String (c.high));
        HarmonyKeysComponent keyboard;
        keyboard.setRange (c.low, c.high);
        EXPECT_EQ (keyboard.getOctaveDownButton().isEnabled(), c.downEnabled);
        EXPECT_EQ (keyboard.getOctaveUpButton().isEnabled(), c.upEnabled);
    }

    HarmonyKeysComponent keyboard;
    keyboard.setRange (36, 59);
    std::vector<std::pair<int, int>> reports;
    keyboard.onRangeChanged = [&] (int low, int high) { reports.push_back ({ low, high }); };

    EXPECT_TRUE (bramble::test::clickIfEnabled (keyboard.getOctaveDownButton()));
    EXPECT_EQ (reports, (std::vector<std::pair<int, int>> { { 24, 47 } }));
    EXPECT_FALSE (keyboard.getOctaveDownButton().isEnabled());

    // Calls the method directly, since the button is disabled by now. shiftOctave has to refuse
    // the move itself: passing 12, 35 on to setRange would clamp the low end and change the width
    // of the range.
    keyboard.shiftOctave (-1);
    EXPECT_EQ (reports.size(), 1u);
    EXPECT_EQ (keyboard.getLowNote(), 24);

    EXPECT_TRUE (bramble::test::clickIfEnabled (keyboard.getOctaveUpButton()));
    // Going down and up again returns to the starting range, because a shift moves both ends by
    // the same 12 semitones.
    EXPECT_EQ (reports.back(), std::make_pair (36, 59));
}

TEST (HarmonyKeysComponent, ButtonsReportTheirClicks)
{
    HarmonyKeysComponent keyboard;
    keyboard.setSize (600, 200);
    auto menus = 0;
    std::vector<bool> toggles;
    keyboard.onModeMenu = [&] { ++menus; };
    // Receives the state after the click, so the first click on a new keyboard, whose harmonizer
    // is off, delivers true.
    keyboard.onHarmonizerToggled = [&] (bool on) { toggles.push_back (on); };

    EXPECT_TRUE (bramble::test::clickIfEnabled (keyboard.modeButton));
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (keyboard.modeButton.getButtonText(), "Harmony");

    auto& harmonizer = keyboard.getHarmonizerButton();
    EXPECT_EQ (harmonizer.getTooltip(), "The harmonizer is off, so the keys make no sound. Tap to turn it on.");
    EXPECT_TRUE (bramble::test::clickIfEnabled (harmonizer));
    EXPECT_EQ (harmonizer.getButtonText(), "Harmony on");
    EXPECT_EQ (harmonizer.getTooltip(), "The harmonizer is on. Tap to turn it off.");
    EXPECT_TRUE (bramble::test::clickIfEnabled (harmonizer));
    // Both clicks are checked together, so a doubled or missing report shows up as well as a wrong
    // value.
    EXPECT_EQ (toggles, (std::vector<bool> { true, false }));

    // The owner's switch shows the state without reporting it back.
    keyboard.setHarmonizerOn (true);
    EXPECT_TRUE (keyboard.isHarmonizerOn());
    EXPECT_EQ (harmonizer.getButtonText(), "Harmony on");
    EXPECT_EQ (toggles.size(), 2u);
}

//==============================================================================
namespace
{
// The steps a PlayCase can script. The letters a and b below are the fields of Event, whose
// meaning depends on the step.
enum class Op
{
    down, // touch a, note b (-1: off the keys)
    move, // touch a to note b (-1: off the keys)
    up, // touch a
    keyDown, // computer key a pressed for note b
    keyUp, // computer key a let go, then releaseComputerKeys
    hold, // click the hold button
    harmonizer, // setHarmonizerOn (a != 0)
    range, // setRange (a, b)
    hide,
    destroy,
    mark, // "|" in the log
};

// One scripted step. Fields a step does not use stay 0, so { Op::up, 0 } lifts touch 0 and needs
// no note.
struct Event
{
    Op op;
    int a = 0, b = 0;
};

// A script and the exact callback log it must produce. A mark step adds "|" to the log, which
// shows whether a note-off came before or after a given step, something the order of the notes
// alone cannot tell.
struct PlayCase
{
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> log;
};
} // namespace

TEST (HarmonyKeysComponent, TouchesAndComputerKeysAgainstTheCallbacks)
{
    // A note is reported on when its first holder arrives and off when its last one leaves,
    // whether the holders are fingers or computer keys. Releases of everything at once run in
    // ascending note order: with 67 played before 60, destroying the keyboard logs "off 60" and
    // then "off 67". Switching the harmonizer is the exception, as it drops the held notes
    // silently, so the later lift logs nothing and a new touch on 60 logs "on 60" again.
    const PlayCase cases[] = {
        { "two fingers on one key",
          { { Op::down, 0, 60 }, { Op::down, 1, 60 }, { Op::up, 0 }, { Op::mark }, { Op::up, 1 } },
          { "on 60", "|", "off 60" } },
        { "two fingers on two keys",
          { { Op::down, 0, 60 }, { Op::down, 1, 64 }, { Op::up, 0 }, { Op::up, 1 } },
          { "on 60", "on 64", "off 60", "off 64" } },
        { "a black key over its white neighbours",
          { { Op::down, 0, 61 }, { Op::up, 0 } },
          { "on 61", "off 61" } },
        { "a slide starts the new note before it stops the old",
          { { Op::down, 0, 60 }, { Op::move, 0, 62 }, { Op::move, 0, 62 }, { Op::up, 0 } },
          { "on 60", "on 62", "off 60", "off 62" } },
        { "sliding off the keys keeps the note until the finger lifts",
          { { Op::down, 0, 60 }, { Op::move, 0, 62 }, { Op::move, 0, -1 }, { Op::mark }, { Op::up, 0 } },
          { "on 60", "on 62", "off 60", "|", "off 62" } },
        { "a slide onto a note another finger holds",
          { { Op::down, 0, 60 }, { Op::down, 1, 62 }, { Op::move, 0, 62 }, { Op::up, 1 }, { Op::mark }, { Op::up, 0 } },
          { "on 60", "on 62", "off 60", "|", "off 62" } },
        { "a touch off the keys is not tracked",
          { { Op::down, 0, -1 }, { Op::move, 0, 60 }, { Op::up, 0 } },
          {} },
        { "hold mode latches and lets go on the second tap",
          { { Op::hold }, { Op::down, 0, 60 }, { Op::move, 0, 62 }, { Op::up, 0 }, { Op::mark }, { Op::down, 0, 60 }, { Op::up, 0 } },
          { "on 60", "|", "off 60" } },
        { "hold switched off releases every latched note",
          { { Op::hold }, { Op::down, 0, 64 }, { Op::up, 0 }, { Op::down, 1, 60 }, { Op::up, 1 }, { Op::mark }, { Op::hold } },
          { "on 64", "on 60", "|", "off 60", "off 64" } },
        { "hold switched on releases the fingers",
          { { Op::down, 0, 60 }, { Op::hold }, { Op::mark }, { Op::up, 0 }, { Op::down, 0, 60 } },
          { "on 60", "off 60", "|", "on 60" } },
        { "hidden while notes sound",
          { { Op::down, 0, 60 }, { Op::keyDown, 'A', 48 }, { Op::hide }, { Op::mark }, { Op::up, 0 }, { Op::keyUp, 'A' } },
          { "on 60", "on 48", "off 48", "off 60", "|" } },
        { "harmonizer switched: held notes forgotten without note-offs",
          { { Op::down, 0, 60 }, { Op::keyDown, 'A', 62 }, { Op::harmonizer, 1 }, { Op::up, 0 }, { Op::keyUp, 'A' }, { Op::harmonizer, 1 }, { Op::mark }, { Op::down, 0, 60 } },
          { "on 60", "on 62", "|", "on 60" } },
        { "destroyed with notes held",
          { { Op::down, 0, 67 }, { Op::keyDown, 'A', 60 }, { Op::destroy } },
          { "on 67", "on 60", "off 60", "off 67" } },
        { "a range change releases everything",
          { { Op::down, 0, 60 }, { Op::range, 36, 59 }, { Op::mark }, { Op::up, 0 } },
          { "on 60", "off 60", "|" } },
        { "a finger and a computer key share a note",
          { { Op::keyDown, 'A', 60 }, { Op::down, 0, 60 }, { Op::up, 0 }, { Op::mark }, { Op::keyUp, 'A' } },
          { "on 60", "|", "off 60" } },
        { "key repeat is ignored",
          { { Op::keyDown, 'A', 60 }, { Op::keyDown, 'A', 60 }, { Op::keyDown, 'A', 62 }, { Op::keyUp, 'A' }, { Op::mark }, { Op::keyUp, 'A' } },
          { "on 60", "off 60", "|" } },
        { "only the keys no longer down are released",
          { { Op::keyDown, 'A', 60 }, { Op::keyDown, 'S', 64 }, { Op::keyUp, 'S' }, { Op::mark }, { Op::keyUp, 'A' } },
          { "on 60", "on 64", "off 64", "|", "off 60" } },
        { "hold-mode keys keep their note when let go",
          { { Op::hold }, { Op::keyDown, 'A', 60 }, { Op::keyUp, 'A' }, { Op::mark }, { Op::keyDown, 'S', 60 }, { Op::keyUp, 'S' } },
          { "on 60", "|", "off 60" } },
        { "computer keys for notes outside 0..127 are ignored",
          { { Op::keyDown, 'A', -1 }, { Op::keyDown, 'S', 128 }, { Op::keyDown, 'D', INT_MIN }, { Op::mark }, { Op::keyDown, 'A', 60 }, { Op::keyDown, 'S', 62 }, { Op::keyUp, 'A' }, { Op::keyUp, 'S' } },
          { "|", "on 60", "on 62", "off 60", "off 62" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The log and the key set are declared before the keyboard and so are destroyed after it.
        // The destructor of a keyboard with held notes still calls onNoteOff, which writes to the
        // log; some scripts end with a note held.
        std::vector<std::string> log;
        std::set<int> keysDown;
        auto keyboard = std::make_unique<HarmonyKeysComponent>();
        setKeysAreaSize (*keyboard, 956, 200);
        // A JUCE component starts out invisible, so without this the hide step would change
        // nothing and release no notes.
        keyboard->setVisible (true);
        keyboard->onNoteOn = [&] (int note) { log.push_back ("on " + std::to_string (note)); };
        keyboard->onNoteOff = [&] (int note) { log.push_back ("off " + std::to_string (note)); };
        // Stands in for the state of the physical keyboard. releaseComputerKeys() is not told
        // which key went up, so it asks this query about the keys it holds.
        keyboard->setKeyQuery ([&] (int code) { return keysDown.count (code) > 0; });

        // Turns a scripted note into a point. Negative notes map to (4, 4), which lies outside the
        // keys area that starts at (12, 48). The keyboard is read at call time, so a script cannot
        // touch it after a destroy step.
        const auto at = [&] (int note) {
            return note < 0 ? juce::Point<float> (4.0f, 4.0f) : pointOn (*keyboard, note);
        };

        for (const auto& e : c.events)
        {
            switch (e.op)
            {
                case Op::down:
                    keyboard->touchDown (e.a, at (e.b));
                    break;
                case Op::move:
                    keyboard->touchMove (e.a, at (e.b));
                    break;
                case Op::up:
                    // The lift passes the origin instead of the finger's last position, so the
                    // expected note-offs show that a touch is matched by its index and not by
                    // where it ends.
                    keyboard->touchUp (e.a, {});
                    break;
                case Op::keyDown:
                    // The key has to count as down before the press is delivered, otherwise the
                    // query would contradict the event.
                    keysDown.insert (e.a);
                    keyboard->pressComputerKey (e.a, e.b);
                    break;
                case Op::keyUp:
                    // Erased first, because the release below lets go of just those keys the query
                    // no longer reports. In the 'A' and 'S' case this stops 64 while 60 keeps
                    // sounding.
                    keysDown.erase (e.a);
                    keyboard->releaseComputerKeys();
                    break;
                case Op::hold:
                    // Each click flips the mode, so a second hold step in a script switches it off
                    // again. A click that did not go through would make the rest of the script
                    // meaningless, hence the assertion.
                    ASSERT_TRUE (bramble::test::clickIfEnabled (keyboard->getHoldButton()));
                    break;
                case Op::harmonizer:
                    keyboard->setHarmonizerOn (e.a != 0);
                    break;
                case Op::range:
                    keyboard->setRange (e.a, e.b);
                    break;
                case Op::hide:
                    keyboard->setVisible (false);
                    break;
                case Op::destroy:
                    keyboard.reset();
                    break;
                case Op::mark:
                    log.push_back ("|");
                    break;
            }
        }

        EXPECT_EQ (log, c.log);
    }
}

TEST (HarmonyKeysComponent, MouseHandlersPlayTheTouchOfTheirSource)
{
    HarmonyKeysComponent keyboard;
    setKeysAreaSize (keyboard, 956, 200);
    std::vector<std::string> log;
    keyboard.onNoteOn = [&] (int note) { log.push_back ("on " + std::to_string (note)); };
    keyboard.onNoteOff = [&] (int note) { log.push_back ("off " + std::to_string (note)); };

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Builds an event in the keyboard's own coordinates, with the keyboard as both event component
    // and originator. All events share one source, so the handlers must treat them as a single
    // touch.
    const auto event = [&] (juce::Point<float> p) {
        return juce::MouseEvent (source, p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &keyboard, &keyboard, {}, p, {}, 1,
                                 false);
    };

    keyboard.mouseDown (event (pointOn (keyboard, 60)));
    keyboard.mouseDrag (event (pointOn (keyboard, 61)));
    keyboard.mouseUp (event (pointOn (keyboard, 61)));
    // The drag behaves like a slide: the new note starts before the old one stops, and the release
    // ends the note the drag reached.
    EXPECT_EQ (log, (std::vector<std::string> { "on 60", "on 61", "off 60", "off 61" }));
}

//==============================================================================
TEST (HarmonyKeysComponent, KeyFillsByPixel)
{
    // Declared before the keyboard, so the look is still alive when the keyboard is destroyed.
    bramble::test::ScopedBrambleLookAndFeel look;
    HarmonyKeysComponent keyboard;
    setKeysAreaSize (keyboard, 956, 200);
    keyboard.setVisible (true);

    const juce::Colour warm (0xffe3a55f), white (0xffc9ccd6), black (0xff11141c);
    const auto* c4 = findKey (keyboard, 60);
    const auto* d4 = findKey (keyboard, 62);
    const auto* cSharp4 = findKey (keyboard, 61);
    ASSERT_TRUE (c4 != nullptr && d4 != nullptr && cSharp4 != nullptr);

    // Below the black keys, above the labels; the gap between two white keys shows the panel.
    const auto y = (int) (c4->bounds.getY() + 0.66f * c4->bounds.getHeight());
    const auto whiteX = (int) c4->bounds.getX() + 6;
    // White keys are drawn with a margin inside their bounds, so the left edge of D4 falls in the
    // gap and shows bare panel.
    const auto gapX = (int) d4->bounds.getX();
    const auto blackX = (int) cSharp4->bounds.getCentreX();
    const auto blackY = (int) (cSharp4->bounds.getY() + 0.3f * cSharp4->bounds.getHeight());
    // The black key is compared with the panel at its own height, so the sample needs a gap that
    // no black key covers there.
    const auto openGapX = (int) findKey (keyboard, 65)->bounds.getX(); // E-F: no black key above

    const struct
    {
        bool harmonizer;
        bool sounding;
        const char* name;
    } cases[] = {
        { true, false, "keys-on" },
        { false, false, "keys-off" },
        { false, true, "keys-sounding" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before any touch, since a switch that changes the state makes the keyboard forget
        // its held notes. The sounding case comes last, so its two touches never need lifting.
        keyboard.setHarmonizerOn (c.harmonizer);

        if (c.sounding)
        {
            keyboard.touchDown (0, pointOn (keyboard, 60));
            keyboard.touchDown (1, pointOn (keyboard, 61));
        }

        const auto image = bramble::test::snapshotAndSave (keyboard, juce::String ("harmony-") + c.name);
        const auto panel = image.getPixelAt (gapX, y);
        const auto alpha = c.harmonizer ? 1.0f : 0.7f;
        // The panel colour is read from the image itself, and the key colour is blended over it:
        // opaque with the harmonizer on, 70 percent with it off. Sounding keys are compared with
        // the plain warm colour, so they are not dimmed even while the harmonizer is off.
        const auto restingWhite = panel.overlaidWith (white.withAlpha (alpha));

        EXPECT_EQ (panel.getAlpha(), 0xff);
        EXPECT_FALSE (pixelIs (image, gapX, y, restingWhite, 8));
        EXPECT_TRUE (pixelIs (image, whiteX, y, c.sounding ? warm : restingWhite, 2));
        // A black key's middle lies over the gap between its white neighbours.
        const auto panelAtBlack = image.getPixelAt (openGapX, blackY);
        EXPECT_TRUE (pixelIs (image, blackX, blackY,
                              c.sounding ? warm : panelAtBlack.overlaidWith (black.withAlpha (alpha)), 2));

        // A black key is opaque: over its white neighbour it shows what it shows over the gap.
        const auto overWhiteX = (int) (cSharp4->bounds.getX() + 0.2f * cSharp4->bounds.getWidth());
        EXPECT_TRUE (pixelIs (image, overWhiteX, blackY, image.getPixelAt (blackX, blackY), 2));

        // The untouched neighbours keep their resting fill.
        EXPECT_TRUE (pixelIs (image, (int) d4->bounds.getX() + 6, y, restingWhite, 2));
    }
}

TEST (HarmonyKeysComponent, LabelsAndTheBackgroundOutsideTheLook)
{
    // Counts dark pixels in a 12 px high band near the bottom of a key, where the label sits.
    // Label text falls below the brightness limit and the resting white fill stays above it, so a
    // key without a label counts zero.
    const auto darkPixels = [] (const juce::Image& image, juce::Rectangle<float> key) {
        // Clear of the keys' rounded corners.
        const auto band = key.reduced (9.0f, 0.0f).withTop (key.getBottom() - 20.0f).withTrimmedBottom (8.0f);
        return bramble::test::countPixels (
            image, [] (juce::Colour p) { return p.getBrightness() < 0.65f; }, band.toNearestInt());
    };

    // A stock JUCE look with nothing of the application's own in it: the panel must still paint
    // its background and labels. It is declared first, so it outlives the keyboard even if an
    // assertion ends the test early.
    juce::LookAndFeel_V4 plain;
    HarmonyKeysComponent keyboard;
    keyboard.setLookAndFeel (&plain);
    keyboard.setHarmonizerOn (true);
    setKeysAreaSize (keyboard, 956, 200);

    auto image = bramble::test::snapshotAndSave (keyboard, "harmony-plain-look");
    // x = 6 is inside the 12 px left margin, so this pixel is background only. Its alpha stays at
    // 0.85 because nothing is painted behind the panel.
    EXPECT_TRUE (pixelIs (image, 6, 150, juce::Colour (0xff1a1f2c).withAlpha (0.85f), 2));
    EXPECT_GT (darkPixels (image, findKey (keyboard, 60)->bounds), 10); // "C4"
    EXPECT_GT (darkPixels (image, findKey (keyboard, 64)->bounds), 3); // "E"

    // Keys narrower than 18 px after their 2 px margins go without a label.
    keyboard.setRange (24, 96);
    // The range 24 to 96 has 43 white keys, so each is exactly 21 px wide if they stay in one row,
    // which the assertion below makes sure of. 21 - 4 = 17 px is just under the limit for a label.
    setKeysAreaSize (keyboard, 43 * 21, 60);
    ASSERT_EQ (keyboard.getRowCount(), 1);
    image = bramble::test::snapshotAndSave (keyboard, "harmony-narrow-keys");
    EXPECT_EQ (darkPixels (image, findKey (keyboard, 60)->bounds), 0);
    // Detaches the look while both objects still exist, so the keyboard never refers to a look
    // that is being destroyed.
    keyboard.setLookAndFeel (nullptr);
}
