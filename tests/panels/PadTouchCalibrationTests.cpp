/*
 * Drives the calibration screen without a real pointer or timer. Screen joins a
 * PadTouchCalibration to a manual clock and a scripted touch reading, and tap() presses a zone
 * directly, so one press gives one reading. Soft and hard taps are collected into the response's
 * low and high, while a try tap turns its reading into a velocity through the current curve; plays
 * and sent record what comes out. Two tables check those paths, and the remaining tests check the
 * buttons, the layout, pixels of the drawn curve and the timed flash of a single zone.
 */
#include "PanelTestEvents.h"
#include "ui/ManualUiClock.h"
#include "ui/Snapshot.h"

#include "panels/PadTouchCalibration.h"
#include "ui/TouchStrength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using bramble::PadTouchResponse;
using bramble::test::click;
using bramble::test::mouseEventOn;
using bramble::test::pixelIs;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const char* const kNoTouch =
    "This screen is not saying how hard you tap, so there is nothing to tune. Use Position on the pads instead.";
const char* const kReady = "Pick a curve, then try it. Keep tapping the top zones to refine.";
const char* const kSame = "Soft and hard read the same. Try a lighter fingertip for soft and a flatter finger for hard.";
const char* const kStart = "Tap the left zone as softly as you would ever play, and the right as hard.";

const juce::Colour kGraphFill { 0xff222632 };
const juce::Colour kCurve { 0xffe8a33d };
const juce::Colour kZoneRest { 0xff2a2f3d };

/** Equal, or both not a number. */
bool same (float a, float b)
{
    // a == b comes first because equal infinities subtract to NaN, which the tolerance would
    // reject. Two NaNs need their own clause since NaN never equals itself. The tolerance absorbs
    // float rounding in learnt values such as 0.852.
    return a == b || (std::isnan (a) && std::isnan (b)) || std::abs (a - b) < 1.0e-5f;
}

enum class Provider
{
    none,
    fake,
    // Asks bramble::lastTouchStrength(), so the reading given to tap() is ignored; the cases
    // expect the same outcome as with no provider.
    platform
};

/** A 640 x 600 screen whose provider answers nextReading, recording what it plays and sends. */
struct Screen
{
    // The callbacks capture this, so a Screen must stay where it was built and not be copied or
    // moved. They are attached once calibration exists, so plays and sent hold what happens after
    // construction.
    explicit Screen (PadTouchResponse start = {}, Provider provider = Provider::fake)
        : calibration (start)
    {
        calibration.setBounds (0, 0, 640, 600);

        for (auto* zone : { &calibration.softZone, &calibration.hardZone, &calibration.tryZone })
            zone->setClock (clock);

        if (provider == Provider::fake)
            calibration.rawTouchProvider = [this] (const juce::MouseEvent&) { return nextReading; };
        else if (provider == Provider::platform)
            calibration.rawTouchProvider = [] (const juce::MouseEvent&) { return bramble::lastTouchStrength(); };

        calibration.onPlay = [this] (float velocity) { plays.push_back (velocity); };
        calibration.onResponseChanged = [this] (const PadTouchResponse& r) { sent.push_back (r); };
    }

    /** Taps zone 's' (soft), 'h' (hard) or 't' (try) with the provider answering reading. */
    void tap (char zone, float reading)
    {
        // Must be set before the press, because the provider is asked while mouseDown runs.
        nextReading = reading;
        auto& target = zone == 's' ? calibration.softZone : zone == 'h' ? calibration.hardZone
                                                                        : calibration.tryZone;
        target.mouseDown (mouseEventOn (target));
    }

    // Declared ahead of calibration so that it is destroyed after it, as the zones were handed
    // this clock.
    bramble::test::ManualUiClock clock;
    PadTouchCalibration calibration;
    float nextReading = 0.0f;
    std::vector<float> plays;
    // Holds copies, so later changes to the live response leave earlier entries as they were sent.
    std::vector<PadTouchResponse> sent;
};

struct Tap
{
    char zone;
    float reading;
};
} // namespace

//==============================================================================
struct LearnCase
{
    const char* name;
    PadTouchResponse start;
    Provider provider;
    std::vector<Tap> taps;
    // Expected ends of the range after the last tap. They may be NaN or infinite, since a damaged
    // start value stays in place when too few taps were made to learn.
    float low, high;
    const char* softCaption;
    const char* hardCaption;
    const char* info;
};

// Two taps in each zone are enough to learn. A zone reads the middle of its sorted readings, the
// upper one of two, so 0.2 and 0.3 read 0.30. low is the soft value and high lies 92% of the way
// from soft to hard: 0.3 + 0.92 * (0.9 - 0.3) = 0.852. Soft 0.6 and hard 0.4 give 0.6 - 0.184 =
// 0.416, a high below low, which is kept but brings the "read the same" message.
TEST (PadTouchCalibration, LearnsSoftAndHardTapsIntoTheResponse)
{
    // Eight soft taps, one more than is kept. Dropping the first 0.9 leaves three of 0.9 and four
    // of 0.1, whose middle is 0.1; with all eight the upper middle would be 0.9. The hard taps
    // then give 0.1 + 0.92 * 0.9 = 0.928.
    const auto sevenThenOne = std::vector<Tap> { { 's', 0.9f }, { 's', 0.9f }, { 's', 0.9f }, { 's', 0.9f }, { 's', 0.1f }, { 's', 0.1f }, { 's', 0.1f }, { 's', 0.1f }, { 'h', 1.0f }, { 'h', 1.0f } };
    const auto badHardTap = [] (float reading) {
        return std::vector<Tap> { { 's', 0.2f }, { 's', 0.3f }, { 'h', 0.8f }, { 'h', reading } };
    };

    // The info text depends on the last reading as well as the response: a bad reading brings
    // kNoTouch and the next good one clears it. A start range of 0.2 to 0.8 counts as ready and
    // survives a single tap, whereas a range with a NaN or infinite end still asks for taps.
    const LearnCase cases[] = {
        { "before any tap", {}, Provider::fake, {}, 0.0f, 0.0f, "a few times", "a few times", kStart },
        { "first soft tap", {}, Provider::fake, { { 's', 0.2f } }, 0.0f, 0.0f, "1 tap, reads 0.20", "a few times", kStart },
        { "two of each", {}, Provider::fake, { { 's', 0.2f }, { 's', 0.3f }, { 'h', 0.8f }, { 'h', 0.9f } }, 0.3f, 0.852f, "2 taps, reads 0.30", "2 taps, reads 0.90", kReady },
        { "soft and hard the same", {}, Provider::fake, { { 's', 0.5f }, { 's', 0.5f }, { 'h', 0.5f }, { 'h', 0.5f } }, 0.5f, 0.5f, "2 taps, reads 0.50", "2 taps, reads 0.50", kSame },
        { "hard below soft", {}, Provider::fake, { { 's', 0.6f }, { 's', 0.6f }, { 'h', 0.4f }, { 'h', 0.4f } }, 0.6f, 0.416f, "2 taps, reads 0.60", "2 taps, reads 0.40", kSame },
        { "an eighth tap drops the oldest", {}, Provider::fake, sevenThenOne, 0.1f, 0.928f, "7 taps, reads 0.10", "2 taps, reads 1.00", kReady },
        { "no provider", {}, Provider::none, { { 's', 0.2f }, { 'h', 0.9f } }, 0.0f, 0.0f, "a few times", "a few times", kNoTouch },
        { "platform without touch strength", {}, Provider::platform, { { 's', 0.2f }, { 'h', 0.9f } }, 0.0f, 0.0f, "a few times", "a few times", kNoTouch },
        { "NaN reading", {}, Provider::fake, badHardTap (kNaN), 0.0f, 0.0f, "2 taps, reads 0.30", "1 tap, reads 0.80", kNoTouch },
        { "infinite reading", {}, Provider::fake, badHardTap (kInf), 0.0f, 0.0f, "2 taps, reads 0.30", "1 tap, reads 0.80", kNoTouch },
        { "minus infinite reading", {}, Provider::fake, badHardTap (-kInf), 0.0f, 0.0f, "2 taps, reads 0.30", "1 tap, reads 0.80", kNoTouch },
        { "a reading after a bad one", {}, Provider::fake, { { 's', 0.2f }, { 'h', kInf }, { 's', 0.3f } }, 0.0f, 0.0f, "2 taps, reads 0.30", "a few times", kStart },
        { "calibrated at the start", { 0.2f, 0.8f, 0 }, Provider::fake, { { 's', 0.25f } }, 0.2f, 0.8f, "1 tap, reads 0.25", "a few times", kReady },
        { "low not a number at the start", { kNaN, 0.8f, 0 }, Provider::fake, { { 's', 0.25f } }, kNaN, 0.8f, "1 tap, reads 0.25", "a few times", kStart },
        { "high infinite at the start", { 0.1f, kInf, 0 }, Provider::fake, {}, 0.1f, kInf, "a few times", "a few times", kStart },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Screen screen (c.start, c.provider);
        std::vector<float> expectedPlays;

        for (const auto& tap : c.taps)
        {
            screen.tap (tap.zone, tap.reading);
            // Soft plays 0.3 and hard 1.0 whatever was read, even when the reading is refused. No
            // case here taps the try zone.
            expectedPlays.push_back (tap.zone == 's' ? 0.3f : 1.0f);
        }

        const auto& response = screen.calibration.getResponse();
        EXPECT_TRUE (same (response.low, c.low)) << response.low;
        EXPECT_TRUE (same (response.high, c.high)) << response.high;
        EXPECT_EQ (screen.calibration.softZone.caption, c.softCaption);
        EXPECT_EQ (screen.calibration.hardZone.caption, c.hardCaption);
        EXPECT_EQ (screen.calibration.tryZone.caption, "soft to hard");
        EXPECT_EQ (screen.calibration.infoLabel.getText(), c.info);

        // Every tap plays its fixed hit and sends the response, learnt or not.
        EXPECT_EQ (screen.plays, expectedPlays);
        // A refused reading still sends the unchanged response, so the counts match tap for tap.
        ASSERT_EQ (screen.sent.size(), c.taps.size());

        if (! screen.sent.empty())
        {
            EXPECT_TRUE (same (screen.sent.back().low, c.low));
            EXPECT_TRUE (same (screen.sent.back().high, c.high));
        }

        // Refused readings must not be stored, or a NaN or infinity could end up as the zone's
        // middle value.
        for (auto r : screen.calibration.getSoftReadings())
            EXPECT_TRUE (std::isfinite (r) && r >= 0.0f);

        for (auto r : screen.calibration.getHardReadings())
            EXPECT_TRUE (std::isfinite (r) && r >= 0.0f);
    }
}

//==============================================================================
struct TryCase
{
    const char* name;
    PadTouchResponse response;
    Provider provider;
    float reading;
    float velocity;
    const char* caption;
    float position;
    const char* info;
};

// The reading becomes a position t within the range, the curve bends t, and the velocity is 0.15 +
// 0.85 * bent t. For t = 0.4, linear gives 0.49; light takes the square root, 0.632, giving
// 0.6876; heavy takes the square, 0.16, giving 0.286; the S-curve gives 3 * 0.16 - 2 * 0.064 =
// 0.352 and so 0.4492. The caption rounds the velocity to a whole percentage.
TEST (PadTouchCalibration, TestTapPlaysTheCurvesVelocityOrNinetyPercentWithoutAReading)
{
    // Without usable calibrated ends a default range applies, and readings above 1 use a wider
    // one: 2.0 lands at 0.4 just as 0.37 does, and 3.5 at the top. A reading at the calibrated low
    // gives the quietest velocity, 0.15. NaN, infinite and negative readings leave the caption
    // alone and the position at -1.
    const TryCase cases[] = {
        { "linear", {}, Provider::fake, 0.37f, 0.49f, "49%  (reads 0.37)", 0.4f, kStart },
        { "light touch", { 0.0f, 0.0f, 1 }, Provider::fake, 0.37f, 0.687578f, "69%  (reads 0.37)", 0.4f, kStart },
        { "heavy touch", { 0.0f, 0.0f, 2 }, Provider::fake, 0.37f, 0.286f, "29%  (reads 0.37)", 0.4f, kStart },
        { "S-curve", { 0.0f, 0.0f, 3 }, Provider::fake, 0.37f, 0.4492f, "45%  (reads 0.37)", 0.4f, kStart },
        { "reading above 1", {}, Provider::fake, 2.0f, 0.49f, "49%  (reads 2.00)", 0.4f, kStart },
        { "top of the wide range", {}, Provider::fake, 3.5f, 1.0f, "100%  (reads 3.50)", 1.0f, kStart },
        { "calibrated, at low", { 0.3f, 0.852f, 0 }, Provider::fake, 0.3f, 0.15f, "15%  (reads 0.30)", 0.0f, kReady },
        { "damaged ends use the default range", { kNaN, kInf, 0 }, Provider::fake, 0.37f, 0.49f, "49%  (reads 0.37)", 0.4f, kStart },
        { "NaN reading", {}, Provider::fake, kNaN, 0.9f, "soft to hard", -1.0f, kNoTouch },
        { "infinite reading", {}, Provider::fake, kInf, 0.9f, "soft to hard", -1.0f, kNoTouch },
        { "negative reading", {}, Provider::fake, -0.5f, 0.9f, "soft to hard", -1.0f, kNoTouch },
        { "platform without touch strength", {}, Provider::platform, 0.5f, 0.9f, "soft to hard", -1.0f, kNoTouch },
        { "no provider", {}, Provider::none, 0.5f, 0.9f, "soft to hard", -1.0f, kNoTouch },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Screen screen (c.response, c.provider);
        screen.tap ('t', c.reading);

        ASSERT_EQ (screen.plays.size(), 1u);
        EXPECT_NEAR (screen.plays[0], c.velocity, 1.0e-4f);
        EXPECT_EQ (screen.calibration.tryZone.caption, c.caption);
        EXPECT_NEAR (screen.calibration.getTryPosition(), c.position, 1.0e-5f);
        EXPECT_EQ (screen.calibration.infoLabel.getText(), c.info);
        // Trying the curve does not alter the response, so nothing may be sent.
        EXPECT_TRUE (screen.sent.empty());
        EXPECT_EQ (screen.calibration.getResponse().curve, c.response.curve);
    }
}

//==============================================================================
TEST (PadTouchCalibration, CurveButtonsStartAgainAndDone)
{
    Screen screen ({ 0.0f, 0.0f, 1 });
    auto& buttons = screen.calibration.curveButtons;
    const auto toggles = [&] {
        std::vector<bool> on;

        for (auto& b : buttons)
            on.push_back (b.getToggleState());

        return on;
    };

    EXPECT_EQ (toggles(), (std::vector<bool> { false, true, false, false }));
    EXPECT_TRUE (screen.sent.empty());

    // The button turned off by the radio group sends nothing.
    click (buttons[2]);
    EXPECT_EQ (toggles(), (std::vector<bool> { false, false, true, false }));
    ASSERT_EQ (screen.sent.size(), 1u);
    EXPECT_EQ (screen.sent.back().curve, 2);

    click (buttons[2]);
    EXPECT_EQ (toggles(), (std::vector<bool> { false, false, true, false }));
    ASSERT_EQ (screen.sent.size(), 2u);
    EXPECT_EQ (screen.sent.back().curve, 2);

    // Gives "start again" something to clear. The four taps each send and the try tap does not, so
    // with the two clicks sentBefore is 6.
    for (const auto& tap : std::vector<Tap> { { 's', 0.2f }, { 's', 0.3f }, { 'h', 0.8f }, { 'h', 0.9f } })
        screen.tap (tap.zone, tap.reading);

    screen.tap ('t', 0.5f);
    ASSERT_TRUE (screen.calibration.getResponse().isCalibrated());
    ASSERT_GE (screen.calibration.getTryPosition(), 0.0f);
    const auto sentBefore = screen.sent.size();

    click (screen.calibration.startAgainButton);
    const auto& response = screen.calibration.getResponse();
    EXPECT_EQ (response.low, 0.0f);
    EXPECT_EQ (response.high, 0.0f);
    EXPECT_EQ (response.curve, 2);
    EXPECT_TRUE (screen.calibration.getSoftReadings().empty());
    EXPECT_TRUE (screen.calibration.getHardReadings().empty());
    EXPECT_EQ (screen.calibration.getTryPosition(), -1.0f);
    EXPECT_EQ (screen.calibration.softZone.caption, "a few times");
    EXPECT_EQ (screen.calibration.hardZone.caption, "a few times");
    EXPECT_EQ (screen.calibration.infoLabel.getText(), kStart);
    EXPECT_EQ (toggles(), (std::vector<bool> { false, false, true, false }));
    ASSERT_EQ (screen.sent.size(), sentBefore + 1);
    EXPECT_FALSE (screen.sent.back().isCalibrated());
    EXPECT_EQ (screen.sent.back().curve, 2);

    // This click finds no onDone and must pass quietly; the count of 1 comes from the second click
    // alone.
    click (screen.calibration.doneButton);
    int done = 0;
    screen.calibration.onDone = [&done] { ++done; };
    click (screen.calibration.doneButton);
    EXPECT_EQ (done, 1);
}

//==============================================================================
TEST (PadTouchCalibration, LaysOutTheBlocks)
{
    Screen screen;
    auto& c = screen.calibration;
    using R = juce::Rectangle<int>;

    // A 16 px margin leaves 608 px across. Two zones of 298 with a 12 px gap fill it, while the
    // curve buttons get (608 - 3 * 6) / 4 = 147.5, cut to 147, leaving 2 px over on the right.
    // Downwards, the zones end at 236 and the curve buttons start 12 below, and the bottom row
    // ends at 584, 16 above the edge.
    const std::pair<juce::Component*, R> expected[] = {
        { &c.titleLabel, { 16, 16, 608, 34 } },
        { &c.infoLabel, { 16, 50, 608, 44 } },
        { &c.softZone, { 16, 102, 298, 134 } },
        { &c.hardZone, { 326, 102, 298, 134 } },
        { &c.curveButtons[0], { 16, 248, 147, 40 } },
        { &c.curveButtons[1], { 169, 248, 147, 40 } },
        { &c.curveButtons[2], { 322, 248, 147, 40 } },
        { &c.curveButtons[3], { 475, 248, 147, 40 } },
        { &c.tryZone, { 16, 394, 608, 134 } },
        { &c.startAgainButton, { 16, 540, 140, 44 } },
        { &c.doneButton, { 484, 540, 140, 44 } },
    };

    for (const auto& [child, bounds] : expected)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    EXPECT_EQ (c.getGraphArea(), R (16, 296, 608, 86));

    // Too small for the fixed rows: everything shrinks into the space left.
    c.setSize (120, 90);

    for (auto* child : c.getChildren())
        EXPECT_TRUE (c.getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();

    EXPECT_NO_FATAL_FAILURE (bramble::test::snapshot (c));
}

//==============================================================================
TEST (PadTouchCalibration, CurveGraphPassesThroughEachCurvesMidpoint)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;

    // At 640 x 600 the plot runs from x 26, 588 wide, baseline 372, 66 high: t = 0.5 is at x 320.
    struct CurveCase
    {
        int curve;
        int y;
        const char* name;
    };

    // Each y is 372 - 66 * bent 0.5: linear and S give 0.5 and 339, light 0.707 and about 325,
    // heavy 0.25 and about 355.
    const CurveCase cases[] = { { 0, 339, "linear" }, { 1, 325, "light" }, { 2, 355, "heavy" }, { 3, 339, "s" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Screen screen ({ 0.0f, 0.0f, c.curve });
        const auto image = bramble::test::snapshotAndSave (screen.calibration,
                                                           juce::String ("pad-touch-calibration-") + c.name);

        EXPECT_TRUE (pixelIs (image, 320, c.y, kCurve, 8));

        for (const auto& other : cases)
        {
            // Linear and S meet at the midpoint, so neither can be expected absent where the other
            // runs. The condition also skips the curve being tested.
            if (std::abs (other.y - c.y) > 4)
            {
                EXPECT_TRUE (pixelIs (image, 320, other.y, kGraphFill, 2)) << other.name;
            }
        }
    }

    // The test tap's marker sits on the curve at its position (0.37 reads t = 0.4: x 261, y 346).
    Screen screen;
    screen.tap ('t', 0.37f);
    const auto image = bramble::test::snapshotAndSave (screen.calibration, "pad-touch-calibration-marker");
    EXPECT_TRUE (pixelIs (image, 261, 345, juce::Colours::white, 8));
    EXPECT_TRUE (pixelIs (image, 261, 352, kGraphFill, 2));
}

//==============================================================================
TEST (PadTouchCalibration, TapZoneFlashFadesInSevenSteps)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    bramble::test::ManualUiClock clock;
    PadTouchCalibration::TapZone zone;
    zone.setBounds (0, 0, 200, 100);
    zone.setClock (clock);
    int taps = 0;
    zone.onTap = [&taps] (const juce::MouseEvent&) { ++taps; };

    const auto fill = [&] { return bramble::test::snapshot (zone).getPixelAt (5, 50); };
    EXPECT_TRUE (pixelIs (bramble::test::snapshot (zone), 5, 50, kZoneRest, 1));

    zone.mouseDown (mouseEventOn (zone));
    EXPECT_EQ (taps, 1);

    // Each tick takes off 0.15; the last one, from 0.1, stops at 0 instead of going to -0.05.
    const float steps[] = { 1.0f, 0.85f, 0.7f, 0.55f, 0.4f, 0.25f, 0.1f, 0.0f };

    for (int i = 0; i < (int) std::size (steps); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_NEAR (zone.flash, steps[i], 1.0e-5f);
        EXPECT_TRUE (pixelIs (bramble::test::snapshot (zone), 5, 50,
                              kZoneRest.interpolatedWith (kCurve, 0.8f * steps[i]), 2))
            << fill().toDisplayString (true);
        // One tick is pending while the flash lasts and none once it reaches 0, so a resting zone
        // schedules nothing.
        EXPECT_EQ (clock.pendingCalls(), i < 7 ? 1 : 0);
        clock.advance (PadTouchCalibration::TapZone::kTickMs);
    }

    // A tap during the fade starts it again without a second tick chain.
    zone.mouseDown (mouseEventOn (zone));
    // Three ticks bring the flash to 0.55 with the next one pending, and the second press must
    // reuse that one. Two chains would take off 0.15 twice, giving 0.7 and two pending calls.
    clock.advance (3 * PadTouchCalibration::TapZone::kTickMs);
    zone.mouseDown (mouseEventOn (zone));
    EXPECT_EQ (zone.flash, 1.0f);
    clock.advance (PadTouchCalibration::TapZone::kTickMs);
    EXPECT_NEAR (zone.flash, 0.85f, 1.0e-5f);
    EXPECT_EQ (clock.pendingCalls(), 1);

    // A zone deleted during its fade leaves a tick that does nothing.
    auto doomed = std::make_unique<PadTouchCalibration::TapZone>();
    doomed->setClock (clock);
    doomed->mouseDown (mouseEventOn (*doomed));
    doomed.reset();
    // Ten ticks are more than the first zone needs to finish from 0.85, so a count of 0 covers
    // both: its fade is over and the deleted zone's tick has not scheduled another.
    clock.advance (10 * PadTouchCalibration::TapZone::kTickMs);
    EXPECT_EQ (clock.pendingCalls(), 0);
}
