/*
 * Paints tiles into images and checks pixels, texts and repaint areas against the geometry the
 * tile reports about itself. The usual path is makeTile, then update() with a view from record(),
 * then a snapshot, which is compared with an image taken before the change or with positions
 * worked out from the ring and meter areas. Pixels are mostly compared through differs(), which
 * lets small colour differences pass, while alphaSum tells how much is painted in an area. The
 * glow tests also step a manual clock and pump the message loop, as the glow is detached by a
 * posted message.
 */
#include "ui/ManualUiClock.h"
#include "ui/RepaintProbe.h"
#include "ui/Snapshot.h"
#include "ui/TrackControlComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using bramble::test::alphaSum;
using bramble::test::snapshot;
using bramble::test::snapshotAndSave;
using State = LoopStateMachine::State;
using Role = TrackControlComponent::HarmonyRole;

namespace
{
/** A tile whose meters are 200 px tall and whose ring is 180 px. */
std::unique_ptr<TrackControlComponent> makeTile()
{
    auto tile = std::make_unique<TrackControlComponent> (0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr);
    tile->setBounds (0, 0, 300, 390);
    return tile;
}

TrackViewState record (State state, float progress = 0.0f, float seconds = 0.0f)
{
    TrackViewState view;
    view.trackIndex = 6;
    view.state = state;
    view.progress = progress;
    view.timeSeconds = seconds;
    view.loopBeats = 8;
    return view;
}

/** The linear peak whose meter reading is exactly lit of n segments. */
float levelLighting (int lit, int n)
{
    // Inverts a scale that runs from -60 dB at the bottom to 0 dB at the top: 11 of 22 segments is
    // -30 dB, a peak of about 0.032. Zero segments get true silence, as the formula would give -60
    // dB, or 0.001.
    if (lit == 0)
        return 0.0f;

    return std::pow (10.0f, ((float) lit / (float) n * 60.0f - 60.0f) / 20.0f);
}

// Sums the differences of the three colour channels and leaves alpha out. A change of 8 in each
// gives 24, which still counts as equal.
bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
               + std::abs (a.getBlue() - b.getBlue())
           > 24;
}
} // namespace

//==============================================================================
TEST (TrackTilePainting, SnapshotsPerState)
{
    // Declared before the tiles, so that it is in force when they are built and outlives them.
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;

    const struct
    {
        const char* name;
        TrackViewState view;
        Role role = Role::none;
    } cases[] = {
        { "empty", record (State::Empty) },
        { "armed", [] { auto v = record (State::Armed); v.countdownText = "Starts in 2 bars"; v.inputLevel = 0.4f; return v; }() },
        { "recording", [] { auto v = record (State::Recording, 0.3f, 12.0f); v.inputLevel = 0.8f; return v; }() },
        { "finishing", [] { auto v = record (State::Recording, 0.6f, 24.0f); v.pending = true; return v; }() },
        { "overdub", [] { auto v = record (State::Overdub, 0.7f, 5.0f); v.outputLevel = 0.6f; v.canUndo = true; return v; }() },
        { "playing", [] { auto v = record (State::Playing, 0.5f, 75.4f); v.outputLevel = 0.9f; v.gain = 2.0f; return v; }() },
        { "stopped", record (State::Stopped) },
        { "queued", [] { auto v = record (State::Stopped); v.pending = true; return v; }() },
        { "muted", [] { auto v = record (State::Playing, 0.25f, 3.0f); v.muted = true; return v; }() },
        { "leader", record (State::Playing, 0.4f, 6.0f), Role::leader },
        { "follower", record (State::Playing, 0.4f, 6.0f), Role::follower },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto tile = makeTile();
        tile->setHarmonyRole (c.role, c.role == Role::leader ? 8 : 2);
        tile->setShaderCutout (true);
        tile->update (c.view);
        tile->setMidiActivity (true, false);

        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = snapshotAndSave (*tile, juce::String ("track-tile-") + c.name, scale);
            // The bound grows with the pixel count: 58500 for the 300 x 390 image and 234000 at
            // scale 2.
            EXPECT_GT (alphaSum (image), 0.5 * image.getWidth() * image.getHeight());
        }
    }
}

// A tile shows before its first update (a new track, a window just opened): it must already look
// as the empty track it stands for, or its buttons flash lit until the first tick.
TEST (TrackTilePainting, AFreshTileLooksAsTheEmptyTrackItShows)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    auto tile = makeTile();
    const auto fresh = snapshot (*tile);

    // The view is brought down to what a new tile stands for; record() alone would put index 6 and
    // 8 beats into the second image.
    auto view = record (State::Empty);
    view.trackIndex = 0;
    view.loopBeats = 0.0;
    tile->update (view);
    const auto updated = snapshot (*tile);

    int differing = 0;

    for (int y = 0; y < fresh.getHeight(); ++y)
        for (int x = 0; x < fresh.getWidth(); ++x)
            differing += differs (fresh.getPixelAt (x, y), updated.getPixelAt (x, y)) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

TEST (TrackTilePainting, MeterLightsWholeSegmentsOnly)
{
    auto tile = makeTile();
    const auto strip = tile->getOutputMeterArea();
    ASSERT_EQ (strip.getHeight(), 200);

    // Segments are 5 px high at a pitch of 9 px. 22 of them take 22 * 9 - 4 = 194 px, and centring
    // that in 200 px leaves 3 px above the first.
    const auto n = TrackControlComponent::meterSegmentCount (200);
    const auto top0 = TrackControlComponent::meterBlockTop (200);
    ASSERT_EQ (n, 22);
    ASSERT_EQ (top0, 3);

    auto view = record (State::Playing, 0.5f, 2.0f);
    tile->update (view);
    // The same view before an output level is set; rows that differ from this image later count as
    // lit.
    const auto dark = snapshot (*tile);
    const auto column = strip.getCentreX();

    for (int lit = 0; lit <= n; ++lit)
    {
        SCOPED_TRACE (lit);
        view.outputLevel = levelLighting (lit, n);
        tile->update (view);
        const auto image = snapshot (*tile);

        std::set<int> litRows, expected;

        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            if (differs (image.getPixelAt (column, y), dark.getPixelAt (column, y)))
                litRows.insert (y - strip.getY());

        // Segment 0 is at the top and lighting starts at the bottom. With lit = 1 the loop visits
        // just i = 21, whose rows are 3 + 189 = 192 to 196.
        for (int i = n - lit; i < n; ++i)
            for (int row = 0; row < 5; ++row)
                expected.insert (top0 + 9 * i + row);

        EXPECT_EQ (litRows, expected);
    }
}

TEST (TrackTilePainting, ShortMeterStillHasSixSegments)
{
    // At a 9 px pitch a 40 px strip has room for 4 segments, but the count does not go below 6.
    // Those take 6 * 9 - 4 = 50 px, so the centred block starts at (40 - 50) / 2 = -5, above the
    // strip.
    EXPECT_EQ (TrackControlComponent::meterSegmentCount (40), 6);
    EXPECT_EQ (TrackControlComponent::meterBlockTop (40), -5);
    EXPECT_EQ (TrackControlComponent::meterSegmentCount (0), 6);
}

TEST (TrackTilePainting, MeterImagesAreBuiltAtThePhysicalScale)
{
    auto tile = makeTile();
    tile->update (record (State::Playing, 0.5f, 2.0f));
    const auto strip = tile->getOutputMeterArea();

    for (const auto scale : { 1.0f, 2.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        // Painting builds the images, so the scale is read after the snapshot. One tile runs
        // through the three scales, so images kept from one scale must be replaced at the next.
        snapshot (*tile, scale);
        EXPECT_EQ (tile->getMeterImageScale(), scale);
        EXPECT_EQ (tile->getMeterLitImage().getWidth(), juce::roundToInt ((float) strip.getWidth() * scale));
        EXPECT_EQ (tile->getMeterLitImage().getHeight(), juce::roundToInt ((float) strip.getHeight() * scale));
    }
}

TEST (TrackTilePainting, ProgressArcAndHead)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    auto tile = makeTile();
    const auto ring = tile->getRingArea().toFloat();
    // The circle lies 8 px inside the ring square: 180 - 16 = 164 gives a radius of 82. The
    // thickness t is 0.06 * 164, about 9.8, and at least 5 on small rings.
    const auto iw = ring.getWidth() - 16.0f;
    const auto r = iw / 2.0f;
    const auto t = juce::jmax (0.06f * iw, 5.0f);
    const auto centre = ring.getCentre();
    // Angles run clockwise from twelve o'clock, so half a pi is three o'clock; the cosine is
    // subtracted because y grows downwards.
    const auto at = [&] (float angle, float radius) {
        return juce::Point<int> (juce::roundToInt (centre.x + radius * std::sin (angle)),
                                 juce::roundToInt (centre.y - radius * std::cos (angle)));
    };
    const auto pi = juce::MathConstants<float>::pi;

    // Progress 0 with the same state and time is the base image, so later differences come from
    // the arc and its head.
    tile->update (record (State::Playing, 0.0f, 1.0f));
    const auto none = snapshot (*tile);

    const auto changed = [&] (const juce::Image& image, juce::Point<int> p) {
        return differs (image.getPixelAt (p.x, p.y), none.getPixelAt (p.x, p.y));
    };

    // Half: the right half of the track is lit, the head's glow sits at six o'clock.
    tile->update (record (State::Playing, 0.5f, 1.0f));
    const auto half = snapshotAndSave (*tile, "track-tile-progress-half");
    EXPECT_TRUE (changed (half, at (0.5f * pi, r)));
    EXPECT_FALSE (changed (half, at (1.5f * pi, r)));
    // 1.2 t beyond the radius is about 94 px from the centre, past the ring square's half width of
    // 90, so this point tests the head's glow and not the arc.
    EXPECT_TRUE (changed (half, at (pi, r + 1.2f * t)));
    EXPECT_FALSE (changed (half, at (0.0f, r + 1.2f * t)));

    // Full: the whole circle, the head at twelve o'clock.
    tile->update (record (State::Playing, 1.0f, 1.0f));
    const auto full = snapshotAndSave (*tile, "track-tile-progress-full");
    EXPECT_TRUE (changed (full, at (0.5f * pi, r)));
    EXPECT_TRUE (changed (full, at (1.5f * pi, r)));
    EXPECT_TRUE (changed (full, at (0.0f, r + 1.2f * t)));
    EXPECT_FALSE (changed (full, at (pi, r + 1.2f * t)));
}

TEST (TrackTilePainting, CutoutIsClearInsideTheRing)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    auto tile = makeTile();
    tile->setShaderCutout (true);
    tile->update (record (State::Playing, 0.0f, 0.0f));
    const auto image = snapshotAndSave (*tile, "track-tile-cutout");

    const auto ring = tile->getRingArea().toFloat();
    const auto r = (ring.getWidth() - 16.0f) / 2.0f;
    const auto c = ring.getCentre();
    // A 3 x 3 px patch down and left of the centre, at about 0.78 of the radius (0.55 * sqrt 2):
    // inside the circle and away from the middle.
    const auto probe = juce::Rectangle<int> (3, 3).withCentre ({ juce::roundToInt (c.x - 0.55f * r),
                                                                 juce::roundToInt (c.y + 0.55f * r) });
    EXPECT_EQ (alphaSum (image, probe), 0.0);

    // Back to Empty the hole closes.
    tile->update (record (State::Empty));
    EXPECT_GT (alphaSum (snapshot (*tile), probe), 2.0);
}

TEST (TrackTilePainting, GainLine)
{
    const struct
    {
        float gain;
        bool muted;
        const char* text;
    } cases[] = {
        { 1.0f, false, "" },
        { 1.04f, false, "" },
        { 1.06f, false, "+1 dB" },
        { 2.0f, false, "+6 dB" },
        { 0.5f, false, "-6 dB" },
        { 0.005f, false, "OFF" },
        { 0.0f, false, "OFF" },
        { 0.011f, false, "-39 dB" },
        { 0.5f, true, "MUTED" },
        { 1.0f, true, "MUTED" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TrackControlComponent::gainText (c.gain, c.muted), c.text) << c.gain;
}

// A time that is not empty is shown as it is, whatever the role. The hints fill the line when
// there is no time, except for a follower, whose line stays blank.
TEST (TrackTilePainting, TimeLineHints)
{
    const struct
    {
        const char* time;
        State state;
        bool pending;
        Role role;
        const char* text;
    } cases[] = {
        { "1:15", State::Playing, false, Role::none, "1:15" },
        { "", State::Stopped, false, Role::none, "Tap to Play" },
        { "", State::Stopped, true, Role::none, "Tap to cancel" },
        { "", State::Empty, false, Role::none, "Tap to Record" },
        { "", State::Recording, true, Role::leader, "Tap to Record" },
        { "", State::Stopped, false, Role::follower, "" },
        { "0:06", State::Playing, false, Role::follower, "0:06" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TrackControlComponent::timeLineText (c.time, c.state, c.pending, c.role), c.text);
}

TEST (TrackTilePainting, RingRepaintDrawsOnlyTheRing)
{
    auto tile = makeTile();
    auto& probe = bramble::test::RepaintProbe::install (*tile);
    tile->update (record (State::Playing, 0.2f, 1.0f));
    // Drops the areas of the first update, so that just the move from 0.2 to 0.3 is judged. The
    // time stays at 1 s, so its text gives no reason for a repaint.
    probe.clear();
    tile->update (record (State::Playing, 0.3f, 1.0f));
    ASSERT_FALSE (probe.isEmpty());
    EXPECT_EQ (probe.areas.front(), tile->getHeadSweepArea (0.2f, 0.3f));

    // The ring's square and the head's glow where it reaches past it: never a meter or a button.
    for (const auto& area : probe.areas)
    {
        EXPECT_TRUE (tile->getRingRepaintArea().getUnion (tile->getHeadGlowArea (0.2f)).getUnion (tile->getHeadGlowArea (0.3f)).contains (area));
        EXPECT_FALSE (area.intersects (tile->getOutputMeterArea()));
        EXPECT_FALSE (area.intersects (tile->getInputMeterArea()));
        EXPECT_FALSE (area.intersects (tile->getMuteButton().getBounds()));
    }
}

TEST (TrackTilePainting, RingRepaintLeavesNoStaleGlow)
{
    // The progress head's glow reaches past the ring's square, and a new time repaints only its
    // line: a ring-only repaint drawn over the last frame must give the same pixels as painting
    // the whole tile afresh.
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;

    for (const auto height : { 390, 560 })
    {
        auto tile = makeTile();
        tile->setSize (height == 390 ? 300 : 440, height);
        auto& probe = bramble::test::RepaintProbe::install (*tile);
        tile->update (record (State::Playing, 0.999f, 1.0f));
        // Taken once and then patched step by step, so a trace left behind by one step stays in
        // the image for later comparisons.
        auto frame = snapshot (*tile);

        // Jumps across the quarters, small steps, the wrap and a stop at 0; the time's text grows
        // from one digit of minutes to two and back, and goes.
        const struct
        {
            float progress, seconds;
        } steps[] = { { 0.25f, 1.0f }, { 0.5f, 2.0f }, { 0.75f, 2.0f }, { 0.999f, 61.0f }, { 0.02f, 601.0f }, { 0.03f, 602.0f }, { 0.26f, 599.0f }, { 0.74f, 7.0f }, { 0.0f, 0.0f }, { 0.01f, 0.0f } };

        for (const auto [progress, seconds] : steps)
        {
            probe.clear();
            tile->update (record (State::Playing, progress, seconds));
            ASSERT_FALSE (probe.unionArea().isEmpty());
            {
                juce::RectangleList<int> repainted;

                for (const auto& area : probe.areas)
                    repainted.add (area);

                // The tile paints over the old frame, clipped to the areas it asked for, as it
                // would on screen. The inner block ends the Graphics before the pixels are read.
                juce::Graphics g (frame);
                g.reduceClipRegion (repainted);
                tile->paintEntireComponent (g, false);
            }
            const auto fresh = snapshot (*tile);
            int stale = 0;

            for (int y = 0; y < fresh.getHeight(); ++y)
                for (int x = 0; x < fresh.getWidth(); ++x)
                {
                    const auto a = frame.getPixelAt (x, y);
                    const auto b = fresh.getPixelAt (x, y);
                    const auto channel = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v); };

                    // Stricter than differs(): the largest difference in a single channel counts,
                    // alpha included, and it may be 2 levels at most.
                    if (juce::jmax (channel (a.getRed(), b.getRed()), channel (a.getGreen(), b.getGreen()),
                                    channel (a.getBlue(), b.getBlue()), channel (a.getAlpha(), b.getAlpha()))
                        > 2)
                        ++stale;
                }

            EXPECT_EQ (stale, 0) << "tile " << height << " px high, head at " << progress << ", " << seconds << " s";
        }
    }
}

TEST (TrackTilePainting, SmallOrEmptyRingsDrawSafely)
{
    // A move of the head changes pixels only within the ring's square and the head's glow, and
    // none at all where no ring fits; the tile around it paints either way.
    for (const auto height : { 0, 60, 150, 390 })
    {
        SCOPED_TRACE (height);
        auto tile = makeTile();
        tile->setSize (300, height);
        tile->update (record (State::Playing, 0.0f, 1.0f));
        const auto still = snapshot (*tile);
        tile->update (record (State::Playing, 0.5f, 1.0f));
        const auto moved = snapshot (*tile);

        juce::Rectangle<int> changed;

        for (int y = 0; y < moved.getHeight(); ++y)
            for (int x = 0; x < moved.getWidth(); ++x)
                if (differs (moved.getPixelAt (x, y), still.getPixelAt (x, y)))
                    changed = changed.getUnion ({ x, y, 1, 1 });

        const auto ring = tile->getRingArea();

        if (ring.isEmpty())
        {
            EXPECT_TRUE (changed.isEmpty()) << changed.toString();
        }
        else
        {
            EXPECT_TRUE (tile->getLocalBounds().contains (ring)) << ring.toString();
            EXPECT_FALSE (changed.isEmpty());
            // The glow at 0.5 is enough here, as progress 0 has none: ProgressArcAndHead expects
            // the spot above twelve o'clock to look the same at 0 and at half.
            EXPECT_TRUE (tile->getRingRepaintArea().getUnion (tile->getHeadGlowArea (0.5f)).contains (changed)) << changed.toString();
        }

        // A height of 0 has no pixels, so the sum could not exceed a bound that is 0 as well.
        if (height > 0)
        {
            EXPECT_GT (alphaSum (moved), 0.1 * moved.getWidth() * moved.getHeight());
        }
    }
}

TEST (TrackTilePainting, AddedGlowFadesByTheClock)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    bramble::test::ManualUiClock clock;
    auto tile = makeTile();
    tile->setClock (clock);
    tile->update (record (State::Playing));
    const auto before = snapshot (*tile);

    tile->playAddedGlow();
    EXPECT_TRUE (tile->isGlowAttached());

    const struct
    {
        double ms;
        // The fade is (1 - ms / 1200) squared: at 600 ms that is 0.5 * 0.5 = 0.25.
        float intensity;
    } steps[] = { { 0.0, 1.0f }, { 600.0, 0.25f }, { 1200.0, 0.0f } };

    double now = 0.0;

    for (const auto& s : steps)
    {
        clock.advance (s.ms - now);
        now = s.ms;
        tile->stepGlow();
        EXPECT_FLOAT_EQ (tile->getGlowIntensity(), s.intensity) << s.ms;
    }

    // Winds the clock back to the start for a picture at full strength. This works because the
    // intensity is worked out from the clock at each step, and because no messages have been
    // pumped since the end, so the glow is still attached.
    clock.advance (-1200.0);
    tile->stepGlow();
    snapshotAndSave (*tile, "track-tile-glow");
    clock.advance (1200.0);
    tile->stepGlow();

    // The attachment goes asynchronously, and the tile then paints as before.
    EXPECT_TRUE (tile->isGlowAttached());
    bramble::test::pumpMessagesUntil ([&tile] { return ! tile->isGlowAttached(); });
    EXPECT_FALSE (tile->isGlowAttached());
    const auto after = snapshot (*tile);
    EXPECT_EQ (alphaSum (after), alphaSum (before));
}

TEST (TrackTilePainting, TileDeletedWhileGlowingLeavesNothing)
{
    bramble::test::ManualUiClock clock;
    auto tile = makeTile();
    tile->setClock (clock);
    tile->playAddedGlow();
    clock.advance (1300.0);
    tile->stepGlow(); // posts the deferred deletion
    ASSERT_EQ (tile->getGlowIntensity(), 0.0f);
    ASSERT_TRUE (tile->isGlowAttached()) << "the attachment goes later, not within its own step";

    // The deferred deletion then finds the tile gone and touches nothing of it: the address
    // sanitizer build fails on any read of the freed tile. Messages run in order, so once a
    // message posted after it has run, so has the deletion.
    tile.reset();
    // Owned by the message as well as the test, so the flag stays valid even if the wait gives up
    // before the message runs.
    auto after = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([after] { *after = true; });
    EXPECT_TRUE (bramble::test::pumpMessagesUntil ([after] { return *after; }, 10000));
}

TEST (TrackTilePainting, FollowerDrawsNoSourceOrMidiGlyphs)
{
    auto none = makeTile();
    auto follower = makeTile();
    follower->setHarmonyRole (Role::follower, 2);

    for (auto* tile : { none.get(), follower.get() })
    {
        tile->update (record (State::Playing));
        tile->setMidiActivity (true, true);
    }

    const auto area = none->getMidiInDotArea();
    const auto a = snapshot (*none);
    const auto b = snapshot (*follower);
    // Green above 150 with red below 150 picks out the lit dot. More than 10 such pixels must show
    // on the plain tile, or finding none on the follower would prove nothing.
    EXPECT_GT (bramble::test::countPixels (
                   a, [] (juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 150; },
                   area),
               10);
    EXPECT_EQ (bramble::test::countPixels (
                   b, [] (juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 150; },
                   area),
               0);
}
