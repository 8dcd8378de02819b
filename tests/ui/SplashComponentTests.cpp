/*
 * Steps the splash's spinner and probes pixels of its rendered snapshots. The expected colours
 * come from a small model kept here, a vertical gradient with a teal glow, so a change to the
 * painted layout or palette has to be repeated in these constants. The colour and arc tests ask
 * for a logo resource that does not exist, which leaves the background bare; the logo test
 * compares that bare picture with the complete one.
 */
#include "Snapshot.h"

#include "ui/ResourceImage.h"
#include "ui/SplashComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using bramble::test::countPixels;
using bramble::test::pixelIs;

const juce::Colour kTop { 0xff171b24 };
const juce::Colour kBottom { 0xff0c0e13 };
const juce::Colour kTeal { 0xff2fd3b8 };
constexpr float kCx = SplashComponent::kWidth / 2.0f;
constexpr float kCy = SplashComponent::kHeight / 2.0f;

/** What the splash shows at logical (x, y) below the logo and spinner: the vertical gradient
    with the teal glow over it, worked out directly. */
juce::Colour backgroundAt (float x, float y)
{
    // Row 0 is pure kTop and the full height pure kBottom. The glow is a cone around a point 36
    // above the middle, (380, 244) on a 760 x 560 splash: its alpha is about 0.25 at the centre,
    // about 0.125 at distance 130 and zero from 260 outwards, where jmax keeps it from turning
    // negative.
    const auto base = kTop.interpolatedWith (kBottom, y / (float) SplashComponent::kHeight);
    const auto distance = std::hypot (x - kCx, y - (kCy - 36.0f));
    const auto glow = juce::jmax (0.0f, 1.0f - distance / 260.0f) * (float) 0x40 / 255.0f;
    return base.overlaidWith (kTeal.withAlpha (glow));
}

//==============================================================================
struct SpinCase
{
    int steps;
    float angle;
};

// The step counts sit on both sides of each wrap: 78 steps give 6.24, still under 2 pi, and 79
// give about 0.037; 157 give about 6.277 and 158 about 0.074. The remainder has to be carried
// over, as a reset to zero would miss these values.
TEST (SplashComponent, SpinnerWrapsOnceItPassesAFullTurnAndStaysInside)
{
    // 79 x 0.08 = 6.32 is the first sum beyond 2 pi.
    const SpinCase cases[] = { { 0, 0.0f },
                               { 78, 78 * 0.08f },
                               { 79, 79 * 0.08f - juce::MathConstants<float>::twoPi },
                               { 157, 157 * 0.08f - juce::MathConstants<float>::twoPi },
                               { 158, 158 * 0.08f - 2.0f * juce::MathConstants<float>::twoPi } };

    for (const auto& c : cases)
    {
        // A new splash for each case starts at angle zero; a shared one would add up the steps of
        // earlier cases.
        SplashComponent splash;

        for (int i = 0; i < c.steps; ++i)
        {
            splash.stepSpinner();
            ASSERT_GE (splash.getSpinnerAngle(), 0.0f);
            ASSERT_LT (splash.getSpinnerAngle(), juce::MathConstants<float>::twoPi);
        }

        // The tolerance leaves room for the rounding gathered over up to 158 float additions,
        // where the expected angle takes a single product.
        EXPECT_NEAR (splash.getSpinnerAngle(), c.angle, 1.0e-4f) << c.steps << " steps";
    }
}

//==============================================================================
struct ProbeCase
{
    const char* what;
    float x, y;
    juce::Colour expected;
};

TEST (SplashComponent, GradientEndsGlowAndSpinnerTrackAtEveryScale)
{
    // Without the logo the glow's centre shows too.
    SplashComponent splash ("no_such_logo_png");
    EXPECT_EQ (splash.getWidth(), 760);
    EXPECT_EQ (splash.getHeight(), 560);

    // The spinner is a ring of radius 17 around (380, 358), so six o'clock lies at y = 375. Its
    // track is translucent teal, so the expected colour needs the background at that very point.
    const auto trackY = kCy + 78.0f + 17.0f;
    const auto trackBehind = backgroundAt (kCx, trackY);
    const ProbeCase cases[] = {
        { "top left", 0.5f, 0.5f, kTop },
        { "top right", 759.5f, 0.5f, kTop },
        { "bottom left", 0.5f, 559.5f, kBottom },
        { "bottom centre, beyond the glow", kCx, 559.5f, kBottom },
        { "glow centre", kCx, kCy - 36.0f, backgroundAt (kCx, kCy - 36.0f) },
        { "glow half way", kCx + 130.0f, kCy - 36.0f, backgroundAt (kCx + 130.0f, kCy - 36.0f) },
        { "spinner track at six o'clock", kCx, trackY, trackBehind.overlaidWith (juce::Colour (0x262fd3b8)) },
        { "spinner track at nine o'clock", kCx - 17.0f, kCy + 78.0f, backgroundAt (kCx - 17.0f, kCy + 78.0f).overlaidWith (juce::Colour (0x262fd3b8)) },
        { "spinner arc at twelve o'clock", kCx, kCy + 78.0f - 17.0f, kTeal },
        { "spinner arc at three o'clock", kCx + 17.0f, kCy + 78.0f, kTeal },
    };

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = bramble::test::snapshotAndSave (splash, "splash-without-logo", scale);

        // The probes are logical points, scaled and then floored to a pixel: x = 759.5 is column
        // 759 of 760 at scale 1 and column 1519 of 1520 at scale 2.
        for (const auto& c : cases)
            EXPECT_TRUE (pixelIs (image, (int) std::floor (c.x * scale), (int) std::floor (c.y * scale), c.expected, 3))
                << c.what << " at scale " << scale;

        // Counts pixels close to the text's own colour, which leaves out most blended glyph edges.
        // The threshold grows with the area of a logical pixel: 30 at scale 1, 120 at scale 2.
        const auto textArea = juce::Rectangle<float> (kCx - 160.0f, kCy + 104.0f, 320.0f, 22.0f) * scale;
        EXPECT_GT (countPixels (
                       image, [] (juce::Colour c) { return std::abs (c.getRed() - 0x8a) < 12 && std::abs (c.getBlue() - 0xa3) < 12; },
                       textArea.toNearestInt()),
                   30 * scale * scale)
            << "the starting text at scale " << scale;
    }
}

TEST (SplashComponent, SpinnerArcFollowsTheAngle)
{
    SplashComponent splash ("no_such_logo_png");

    // 36 steps: the arc runs from 2.88 to 4.78 radians, over six o'clock, clear of twelve.
    for (int i = 0; i < 36; ++i)
        splash.stepSpinner();

    const auto image = bramble::test::snapshot (splash);
    EXPECT_TRUE (pixelIs (image, (int) kCx, (int) (kCy + 78.0f + 17.0f), kTeal, 3));
    // The faint track still shows here, so the wide tolerance demands a colour clearly away from
    // solid teal.
    EXPECT_FALSE (pixelIs (image, (int) kCx, (int) (kCy + 78.0f - 17.0f), kTeal, 60));
}

TEST (SplashComponent, LogoSitsCentredInItsBox)
{
    const auto logo = bramble::loadResourceImage (SplashComponent::kLogoResource);
    ASSERT_TRUE (logo.isValid());

    SplashComponent withLogo;
    SplashComponent withoutLogo ("no_such_logo_png");
    const auto a = bramble::test::snapshotAndSave (withLogo, "splash", 1.0f);
    const auto b = bramble::test::snapshot (withoutLogo);

    // Fits the logo's proportions into the 400 x 130 box at (180, 175). An 800 x 200 logo, for
    // example, would be halved to 400 x 100 and placed at (180, 190).
    const auto box = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                         .appliedTo (logo.getBounds().toFloat(), { kCx - 200.0f, kCy - 105.0f, 400.0f, 130.0f });
    const auto allowed = box.getSmallestIntegerContainer().expanded (1);
    int changed = 0;

    // Both splashes are unstepped and differ only in the logo, so each differing pixel belongs to
    // it. The margin of one pixel admits smoothed edges, and the ASSERT stops at the first stray
    // pixel instead of reporting thousands.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                ++changed;
                ASSERT_TRUE (allowed.contains (x, y)) << "logo pixel outside its box at " << x << ", " << y;
            }

    EXPECT_GT (changed, (int) (box.getWidth() * box.getHeight() * 0.1f));
}

} // namespace
