/*
 * Draws blurred drop shadows into images and judges them by their pixels. The first tests call the
 * mask builder directly and check area, symmetry, edge position, size and refusals. The later ones
 * go through the cached shadow, which builds a mask on the first draw of a shape and reuses it
 * until radius, spread or scale changes. Reuse is measured by a build counter shared by all shadow
 * objects, so tests compare it with a value read beforehand, not with a fixed number.
 */
#include "ui/CachedShadow.h"
#include "ui/ShadowMask.h"
#include "ui/Snapshot.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using bramble::CachedShadow;
using bramble::ShadowMask;
using bramble::test::alphaSum;
using bramble::test::drawToImage;
using bramble::test::saveSnapshot;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A corner of 0 gives a plain rectangle, whose edges fall on whole pixels in these tests.
juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

/** Counts the JUCE assertions raised while in scope; they do not fail the test. */
class ExpectedAssertions : private juce::Logger
{
public:
    // Saves the current logger before replacing it, and the destructor puts it back while this
    // object still exists. Nested instances must therefore end in reverse order, as scopes do.
    ExpectedAssertions() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~ExpectedAssertions() override { juce::Logger::setCurrentLogger (previous); }

    int count = 0;

private:
    void logMessage (const juce::String& message) override
    {
        // Other messages are dropped while this logger is installed; nothing is passed on to the
        // previous one.
        if (message.startsWith ("JUCE Assertion failure"))
            ++count;
    }

    // Not owned, and null when no logger was installed; JUCE accepts null when it is put back.
    juce::Logger* previous;
};

struct Centroid
{
    double x = 0, y = 0;
};

// Mean pixel position weighted by alpha, in the image's own pixels. A fully transparent image
// gives 0 / 0, which is NaN and fails any EXPECT_NEAR, so the image must contain some shadow.
Centroid alphaCentroid (const juce::Image& image)
{
    double sum = 0, sx = 0, sy = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = image.getPixelAt (x, y).getAlpha();
            sum += a;
            sx += a * x;
            sy += a * y;
        }

    return { sx / sum, sy / sum };
}

// Each call draws into a new image, while the shadow keeps its cached masks from one call to the
// next. The reuse tests depend on that.
juce::Image renderShadow (CachedShadow& shadow, const juce::Path& path, int w, int h, float scale = 1.0f)
{
    return drawToImage (
        w, h, [&] (juce::Graphics& g) { shadow.render (g, path); }, scale);
}
} // namespace

//==============================================================================
TEST (ShadowMask, KeepsTheSilhouetteAreaAndIsSymmetric)
{
    struct Case
    {
        const char* name;
        juce::Path path;
        float radius;
        // Area of the unblurred silhouette, in the unit of alphaSum, where an opaque pixel counts
        // as 1.
        double area;
    };

    juce::Path ellipse;
    ellipse.addEllipse (0.0f, 0.0f, 120.0f, 80.0f);

    // A rounded rectangle loses (4 - pi) r² at its corners: with r = 18 that is about 278 of
    // 85248. The last case has a radius four times the side of its square, so nearly all of its
    // alpha lies outside the silhouette.
    const Case cases[] = {
        { "rectangle, radius 10", roundedRect ({ 0, 0, 200, 100 }, 0.0f), 10.0f, 20000.0 },
        { "rounded tile, radius 27", roundedRect ({ 6, 6, 288, 296 }, 18.0f), 27.0f, 288.0 * 296.0 - (4.0 - juce::MathConstants<double>::pi) * 18.0 * 18.0 },
        { "ellipse, radius 4", ellipse, 4.0f, juce::MathConstants<double>::pi * 60.0 * 40.0 },
        { "small square, radius 40", roundedRect ({ 0, 0, 10, 10 }, 0.0f), 40.0f, 100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Point<int> origin;
        // The builder returns the mask and writes to origin where the mask's top left pixel lies
        // in path coordinates. Subtracting origin turns a path position into a mask position.
        const auto mask = ShadowMask::build (c.path, c.radius, 0.0f, CachedShadow::kMaxMaskSide, origin);
        ASSERT_TRUE (mask.isValid());

        // Blurring moves alpha about without changing its total, so the sum must still be the
        // silhouette's area. A margin too narrow for the blur would cut the tails off and make the
        // sum too small.
        EXPECT_NEAR (alphaSum (mask), c.area, c.area * 0.01);

        // Mirror symmetry about the shape's centre, within one level of rounding.
        const auto centre = c.path.getBounds().getCentre() - origin.toFloat();
        int worst = 0;

        for (int y = 0; y < mask.getHeight(); ++y)
            for (int x = 0; x < mask.getWidth(); ++x)
            {
                // Pixel x has its centre at x + 0.5, hence the - 1 in the mirrored index: with the
                // shape's centre at 120, pixel 0 mirrors to pixel 239.
                const auto mx = juce::roundToInt (2.0f * centre.x) - 1 - x;
                const auto my = juce::roundToInt (2.0f * centre.y) - 1 - y;

                // The margins need not be equal on both sides, so a mirrored pixel may lie outside
                // the mask; such pixels are left out.
                if (mask.getBounds().contains (mx, my))
                {
                    const auto a = mask.getPixelAt (x, y).getAlpha();
                    worst = std::max ({ worst, std::abs (a - mask.getPixelAt (mx, y).getAlpha()),
                                        std::abs (a - mask.getPixelAt (x, my).getAlpha()) });
                }
            }

        EXPECT_LE (worst, 1);
    }
}

// A positive spread grows the silhouette outwards and a negative one shrinks it. The left edge, at
// 0 without spread, should move to -8 for a spread of 8 and to 16 for a spread of -16.
TEST (ShadowMask, SpreadMovesTheHalfContour)
{
    // A wide rectangle: along its middle row the blurred edge is a symmetric step, so the 50 %
    // point of the blurred mask is where the spread silhouette's edge lies.
    const auto path = roundedRect ({ 0, 0, 400, 300 }, 0.0f);

    for (auto spread : { -16.0f, 0.0f, 8.0f })
    {
        SCOPED_TRACE (spread);
        juce::Point<int> origin;
        const auto mask = ShadowMask::build (path, 27.0f, spread, CachedShadow::kMaxMaskSide, origin);
        ASSERT_TRUE (mask.isValid());

        const auto row = 150 - origin.y;
        // The peak is read in the middle of the shape, far from the edges, and serves as the 100 %
        // level.
        const auto peak = mask.getPixelAt (200 - origin.x, row).getAlpha();
        int x = 0;

        // Doubling the alpha instead of halving the peak keeps the comparison in whole numbers. If
        // no pixel reaches half, x ends at the mask's width and the expectation below fails.
        while (x < mask.getWidth() && mask.getPixelAt (x, row).getAlpha() * 2 < peak)
            ++x;

        EXPECT_NEAR ((double) (x + origin.x), (double) -spread, 1.0);
    }
}

TEST (ShadowMask, SizeFollowsTheScaleAndEmptyOrHugePathsGiveNothing)
{
    juce::Point<int> origin;
    // Doubling the path, its corner and the radius stands in for drawing at scale 2. The margin
    // for the blur must double too, and the 3 pixels allow for rounding to whole sizes.
    const auto one = ShadowMask::build (roundedRect ({ 0, 0, 300, 330 }, 18.0f), 10.0f, 0.0f, 16384, origin);
    const auto two = ShadowMask::build (roundedRect ({ 0, 0, 600, 660 }, 36.0f), 20.0f, 0.0f, 16384, origin);
    ASSERT_TRUE (one.isValid() && two.isValid());
    EXPECT_NEAR (two.getWidth(), 2 * one.getWidth(), 3);
    EXPECT_NEAR (two.getHeight(), 2 * one.getHeight(), 3);

    EXPECT_FALSE (ShadowMask::build ({}, 10.0f, 0.0f, 16384, origin).isValid());
    EXPECT_FALSE (ShadowMask::build (roundedRect ({ 0, 0, 0, 40 }, 0.0f), 10.0f, 0.0f, 16384, origin).isValid());
    // The path alone is already as wide as the limit, so the blur's margin takes the mask beyond
    // it and the build is refused.
    EXPECT_FALSE (ShadowMask::build (roundedRect ({ 0, 0, 16384, 10 }, 0.0f), 10.0f, 0.0f, 16384, origin).isValid());
}

//==============================================================================
TEST (CachedShadow, OffsetMovesTheCentroidExactly)
{
    // Leaves at least 50 units free on each side, so neither shadow is cut off by the image's
    // edge, which would shift its centroid.
    const auto path = roundedRect ({ 60, 50, 120, 90 }, 18.0f);
    CachedShadow still ({ { juce::Colours::black, 10.0f, { 0, 0 }, 0.0f, false } });
    CachedShadow moved ({ { juce::Colours::black, 10.0f, { 7, -5 }, 0.0f, false } });

    for (auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto a = alphaCentroid (renderShadow (still, path, 240, 200, scale));
        const auto b = alphaCentroid (renderShadow (moved, path, 240, 200, scale));
        // So tight a tolerance holds because the offset is a whole number of pixels at both
        // scales, 7 or 14 across, so the same mask is drawn at another place without resampling.
        EXPECT_NEAR (b.x - a.x, 7.0 * scale, 1e-6);
        EXPECT_NEAR (b.y - a.y, -5.0 * scale, 1e-6);
    }
}

TEST (CachedShadow, RecolouringAndMovingReuseTheMask)
{
    const auto path = roundedRect ({ 20, 20, 100, 80 }, 12.0f);
    CachedShadow shadow ({ { juce::Colours::black.withAlpha (0.5f), 12.0f, { 0, 4 }, -4.0f, false } });

    const auto first = bramble::CachedShadow::getMaskBuildCount();
    const auto black = renderShadow (shadow, path, 200, 200);
    EXPECT_EQ (CachedShadow::getMaskBuildCount(), first + 1);

    shadow.setColour (0, juce::Colours::red);
    const auto red = renderShadow (shadow, path, 200, 200);
    // A move by whole pixels leaves the shape unchanged, so the mask still fits. The pixel at (70,
    // 110) is then found at (103, 151).
    const auto moved = renderShadow (
        shadow, [&] { auto p = path; p.applyTransform (juce::AffineTransform::translation (33, 41)); return p; }(), 200, 200);
    EXPECT_EQ (CachedShadow::getMaskBuildCount(), first + 1);

    EXPECT_EQ (red.getPixelAt (70, 110).getRed(), 255);
    // This point is in the blurred tail below the shape. Black was drawn at half opacity and red
    // at full, so the alpha doubles, give or take rounding.
    EXPECT_NEAR (red.getPixelAt (70, 110).getAlpha(), black.getPixelAt (70, 110).getAlpha() * 2, 2);
    EXPECT_EQ (moved.getPixelAt (103, 151), red.getPixelAt (70, 110));

    // A second shadow of the same shape, radius and spread shares the mask; another radius does not.
    CachedShadow twin ({ { juce::Colours::blue, 12.0f, { 3, 3 }, -4.0f, false } });
    renderShadow (twin, path, 200, 200);
    EXPECT_EQ (CachedShadow::getMaskBuildCount(), first + 1);
    // Comparing the pixel data pointers shows that both shadows hold the same storage, not two
    // equal copies.
    EXPECT_EQ (twin.getCachedMask (0).getPixelData(), shadow.getCachedMask (0).getPixelData());

    CachedShadow wider ({ { juce::Colours::blue, 13.0f, { 3, 3 }, -4.0f, false } });
    renderShadow (wider, path, 200, 200);
    EXPECT_EQ (CachedShadow::getMaskBuildCount(), first + 2);

    // A new scale is a new mask, at twice the size.
    renderShadow (shadow, path, 200, 200, 2.0f);
    EXPECT_EQ (CachedShadow::getMaskBuildCount(), first + 3);
    // The twin was last drawn at scale 1 and still holds that mask, so it gives the size to
    // compare with.
    EXPECT_NEAR (shadow.getCachedMask (0).getWidth(), 2 * twin.getCachedMask (0).getWidth(), 2);

    saveSnapshot (black, "shadow-black");
    saveSnapshot (red, "shadow-recoloured");
}

TEST (CachedShadow, BadParametersCountAsZero)
{
    const auto path = roundedRect ({ 40, 40, 80, 60 }, 0.0f);
    // With radius, spread and offset all counted as zero, a shadow is just the path filled in its
    // colour, so that is the reference.
    const auto silhouette = drawToImage (200, 160, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::black);
        g.fillPath (path);
    });

    struct Case
    {
        const char* name;
        CachedShadow::Parameters parameters;
    };

    const Case cases[] = {
        { "radius 0", { juce::Colours::black, 0.0f, {}, 0.0f, false } },
        { "negative radius", { juce::Colours::black, -12.0f, {}, 0.0f, false } },
        { "radius not a number", { juce::Colours::black, kNaN, {}, 0.0f, false } },
        { "infinite radius", { juce::Colours::black, kInf, {}, 0.0f, false } },
        { "infinite spread", { juce::Colours::black, 0.0f, {}, kInf, false } },
        { "offset not a number", { juce::Colours::black, -1.0f, { kNaN, -kInf }, kNaN, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CachedShadow shadow ({ c.parameters });
        const auto image = renderShadow (shadow, path, 200, 160);

        // Sampling every third pixel still catches a silhouette moved by three pixels or more.
        // ASSERT_EQ leaves the test at the first difference instead of reporting thousands.
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), silhouette.getPixelAt (x, y).getAlpha()) << x << ", " << y;
    }

    // A negative offset is an ordinary one: the shadow moves up and left.
    CachedShadow up ({ { juce::Colours::black, 0.0f, { -10, -20 }, 0.0f, false } });
    // The rectangle from (40, 40) to (120, 100) moves to (30, 20) to (110, 80). The first point is
    // just inside its new corner; the second is inside the old place but outside the new one.
    const auto image = renderShadow (up, path, 200, 160);
    EXPECT_EQ (image.getPixelAt (31, 21).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (115, 85).getAlpha(), 0);
}

TEST (CachedShadow, DrawsNothingForEmptyNonFiniteOrHugePaths)
{
    CachedShadow shadow ({ { juce::Colours::black, 10.0f, { 0, 2 }, 0.0f, false } });

    juce::Path notFinite;
    notFinite.addRectangle (10.0f, 10.0f, kNaN, 20.0f);

    juce::Path farOut;
    // Finite, but far beyond the range of an int, so the bounds must be checked before they are
    // turned into pixel positions.
    farOut.addRectangle (1.0e30f, 0.0f, 10.0f, 10.0f);

    const std::pair<const char*, juce::Path> cases[] = {
        { "empty", {} },
        { "not finite", notFinite },
        { "far out", farOut },
        { "wider than a mask may be", roundedRect ({ 0, 0, 20000, 50 }, 0.0f) },
        { "taller at scale 2", roundedRect ({ 0, 0, 50, 9000 }, 0.0f) },
    };

    // A refused path must not count as a build. One shadow serves all the cases, so its cached
    // mask is checked after each draw.
    const auto builds = CachedShadow::getMaskBuildCount();

    for (const auto& [name, path] : cases)
    {
        SCOPED_TRACE (name);
        const auto image = renderShadow (shadow, path, 64, 64, 2.0f);
        EXPECT_EQ (alphaSum (image), 0.0);
        EXPECT_FALSE (shadow.getCachedMask (0).isValid());
    }

    EXPECT_EQ (CachedShadow::getMaskBuildCount(), builds);

    if (bramble::test::ScopedAllocationCounter::isAvailable())
    {
        // No mask-sized buffer is ever allocated for a rejected path.
        bramble::test::ScopedAllocationFailure noLargeBlocks (1 << 20);
        juce::Image target (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (target);
        // This square would need about 268 million pixels, so the refusal has to come before the
        // buffer is allocated. The 64 x 64 target above is small enough to be allocated under the
        // guard.
        shadow.render (g, roundedRect ({ 0, 0, 16380, 16380 }, 0.0f));
        shadow.render (g, roundedRect ({ 0, 0, 30000, 20 }, 0.0f));
    }
}

TEST (CachedShadow, UnusablePhysicalScaleCountsAsOne)
{
    const auto path = roundedRect ({ 10, 10, 60, 40 }, 8.0f);
    CachedShadow reference ({ { juce::Colours::black, 6.0f, {}, 0.0f, false } });
    renderShadow (reference, path, 100, 80);

    for (auto scale : { 0.0f, kNaN })
    {
        SCOPED_TRACE (scale);
        CachedShadow shadow ({ { juce::Colours::black, 6.0f, {}, 0.0f, false } });
        juce::Image target (juce::Image::ARGB, 100, 80, true);
        juce::Graphics g (target);
        // The scale is set on the context itself, where the shadow reads it. Such a transform
        // leaves no usable picture, so the mask's bounds are compared with those built at scale 1.
        g.addTransform (juce::AffineTransform::scale (scale));
        shadow.render (g, path);

        const auto mask = shadow.getCachedMask (0);
        ASSERT_TRUE (mask.isValid());
        EXPECT_EQ (mask.getBounds(), reference.getCachedMask (0).getBounds());
    }
}

TEST (CachedShadow, InnerShadowsAssertAndDrawNothing)
{
    // Index 0 is the inner shadow and index 1 a plain one, which shows that skipping the first
    // does not stop the second.
    CachedShadow shadow ({ { juce::Colours::black, 8.0f, {}, 0.0f, true },
                           { juce::Colours::black, 0.0f, {}, 0.0f, false } });
    const auto path = roundedRect ({ 10, 10, 40, 40 }, 0.0f);

    // Must be in scope before the drawing, since the assertion is raised there.
    ExpectedAssertions assertions;
    const auto image = renderShadow (shadow, path, 60, 60);

    EXPECT_EQ (assertions.count, 1);
    EXPECT_FALSE (shadow.getCachedMask (0).isValid());
    EXPECT_NEAR (alphaSum (image), 1600.0, 1.0); // only the plain silhouette of the second shadow
}
