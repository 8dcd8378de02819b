/*
 * Drives the frame counter with clocks that move on by a fixed step at each reading, so the call
 * that publishes a count is known in advance. An overlay counts calls of recordFrame, publishes
 * the count once a second or more has passed since the window opened, then redraws its label image
 * and asks for a repaint. The tests follow that path from the count to the repaint, to the label's
 * pixel size at several scales, and to an overlay that has no size yet.
 */
#include "RepaintProbe.h"
#include "Snapshot.h"

#include "ui/FpsOverlay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using bramble::test::pixelIs;

// Expected colours, written out again here so that a change of the overlay's colours shows up in
// the pixel checks.
const juce::Colour kBackground { 0xff05070a };
const juce::Colour kOutline { 0xff252d3a };

/** A clock set to k x periodNumerator / periodDenominator ms for the k-th reading (k from
    firstTick): products, not sums, so that 30 steps of 1000 / 30 make exactly one second.
    Counts its readings. */
struct TickClock : public bramble::UiClock
{
    TickClock (double numerator, double denominator, int firstTick)
        : num (numerator), den (denominator), tick (firstTick)
    {
    }

    double nowMs() const override
    {
        ++reads;
        // The tick moves on after use, so the first reading is that of firstTick itself. With 1000
        // / 30 from tick 30, readings 1, 31 and 61 are exactly 1000, 2000 and 3000 ms.
        return (double) tick++ * num / den;
    }

    double num, den;
    // Mutable because nowMs is const in the interface, yet each reading has to move the clock on.
    mutable int tick;
    mutable int reads = 0;
};

// Exact comparison without tolerance; the bounds come first so that both images can be walked with
// the same indices.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** Calls recordFrame until count is published (on a clock of 30 ticks a second). */
void publish (FpsOverlay& overlay, int count)
{
    // The extra call opens the first window: with 30, calls 1 to 31 span exactly one second and
    // publish 31. On an overlay whose window is already open, the publication comes one call
    // earlier, and the last call counts towards the next window.
    for (int i = 0; i < count + 1; ++i)
        overlay.recordFrame();
}

//==============================================================================
struct PublishCase
{
    const char* what;
    double numerator, denominator;
    int firstTick;
    int calls;
    std::vector<std::pair<int, int>> publications; // (call number from 1, count shown)
};

TEST (FpsOverlay, PublishesTheFramesOfEachWindowOfAtLeastASecond)
{
    // At 999 ms a step, call 2 is 999 ms into the window, just short of a second, so call 3
    // publishes 3 frames. That call opens the next window without being counted again, so call 5
    // publishes 2.
    const PublishCase cases[] = {
        // The first call opens the window and counts too.
        { "every 1000/30 ms", 1000.0, 30.0, 30, 91, { { 31, 31 }, { 61, 30 }, { 91, 30 } } },
        { "every 2 s", 2000.0, 1.0, 1, 4, { { 2, 2 }, { 3, 1 }, { 4, 1 } } },
        { "every 999 ms", 999.0, 1.0, 1, 5, { { 3, 3 }, { 5, 2 } } },
    };

    for (const auto& c : cases)
    {
        TickClock clock (c.numerator, c.denominator, c.firstTick);
        FpsOverlay overlay (clock);
        overlay.setSize (78, 24);
        auto& probe = bramble::test::RepaintProbe::install (overlay);
        // Forgets any repaint asked for while setting up, so that the first call is judged by
        // itself.
        probe.clear();
        auto next = c.publications.begin();
        int shown = 0;

        for (int call = 1; call <= c.calls; ++call)
        {
            overlay.recordFrame();
            const auto publishes = next != c.publications.end() && next->first == call;

            if (publishes)
                shown = (next++)->second;

            ASSERT_EQ (overlay.getShownFps(), shown) << c.what << ", call " << call;
            // A repaint is expected exactly on the calls that publish, even when the count stays
            // the same, as with 30 at calls 61 and 91.
            ASSERT_EQ (probe.isEmpty(), ! publishes) << c.what << ", call " << call;
            probe.clear();
        }

        EXPECT_EQ (clock.reads, c.calls) << c.what << ": one clock reading a frame";
    }
}

TEST (FpsOverlay, OpaqueAndTransparentToTheMouse)
{
    FpsOverlay overlay;
    EXPECT_TRUE (overlay.isOpaque());
    // Both start as true, so that finding false proves the overlay reported it.
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

//==============================================================================
TEST (FpsOverlay, LabelIsDrawnAtThePhysicalScale)
{
    struct Case
    {
        float scale;
        // Pixel columns to sample, one fully inside the outline and one fully past it. At scale
        // 1.5 column 1 is half covered, so columns 0 and 2 are used.
        int outlineX, backgroundX;
    };

    // The 1 px outline at 0.5 covers device pixels [0, scale).
    const Case cases[] = { { 1.0f, 0, 1 }, { 1.5f, 0, 2 }, { 2.0f, 1, 2 }, { 3.0f, 2, 3 } };

    for (const auto& c : cases)
    {
        TickClock clock (1000.0, 30.0, 30);
        FpsOverlay overlay (clock);
        overlay.setSize (78, 24);
        publish (overlay, 30);

        const auto image = bramble::test::snapshotAndSave (overlay, "fps-overlay", c.scale);
        const auto& label = overlay.getOverlayImage();
        EXPECT_EQ (label.getWidth(), juce::roundToInt (78 * c.scale)) << c.scale;
        EXPECT_EQ (label.getHeight(), juce::roundToInt (24 * c.scale)) << c.scale;
        // Equal pixels mean the label was drawn at device resolution. Drawing it at logical size
        // and stretching it would blur the text and the outline.
        EXPECT_TRUE (sameImage (image, label)) << "drawn one to one at scale " << c.scale;

        const auto midY = image.getHeight() / 2;
        EXPECT_TRUE (pixelIs (image, c.outlineX, midY, kOutline, 2)) << c.scale;
        EXPECT_TRUE (pixelIs (image, c.backgroundX, midY, kBackground, 0)) << c.scale;
        EXPECT_TRUE (pixelIs (image, image.getWidth() - 1 - c.outlineX, midY, kOutline, 2)) << c.scale;

        // A publication redraws the label at the scale it was last painted at.
        publish (overlay, 30);
        // Nothing is painted between the publication and this check, so the overlay must have kept
        // the scale from its last painting.
        EXPECT_EQ (overlay.getOverlayImage().getWidth(), juce::roundToInt (78 * c.scale)) << c.scale;
    }
}

TEST (FpsOverlay, WithoutSizeKeepsCountingAndShowsTheLastCountOnceSized)
{
    TickClock clock (1000.0, 30.0, 30);
    FpsOverlay hidden (clock);
    publish (hidden, 30);
    EXPECT_EQ (hidden.getShownFps(), 31);
    EXPECT_FALSE (hidden.getOverlayImage().isValid());

    // Here 30 calls are enough, because the window was opened by the publication above. Without a
    // reset the count would go on from 31.
    for (int i = 0; i < 30; ++i)
        hidden.recordFrame();

    EXPECT_EQ (hidden.getShownFps(), 30) << "the count was reset at the publication";
    EXPECT_FALSE (hidden.getOverlayImage().isValid());

    // Setting a size must build the label at once from the last count, with no further frame or
    // painting.
    hidden.setSize (78, 24);
    ASSERT_TRUE (hidden.getOverlayImage().isValid());

    // A clock of its own, since each reading moves a clock on and sharing one would disturb both
    // counts. The two overlays receive the same calls and differ in when they get their size.
    TickClock otherClock (1000.0, 30.0, 30);
    FpsOverlay shown (otherClock);
    shown.setSize (78, 24);
    const auto zero = bramble::test::snapshot (shown);
    publish (shown, 30);

    for (int i = 0; i < 30; ++i)
        shown.recordFrame();

    ASSERT_EQ (shown.getShownFps(), 30);
    EXPECT_TRUE (sameImage (bramble::test::snapshot (hidden), bramble::test::snapshot (shown)));
    EXPECT_FALSE (sameImage (bramble::test::snapshot (hidden), zero)) << "not the 0 fps label";
}

TEST (FpsOverlay, UnlaidOutOverlayFillsItsBackground)
{
    FpsOverlay overlay;
    // Calls paint directly on an overlay of size 0 x 0, which has no label image. It claims to be
    // opaque, so it must still cover the area it is asked to paint.
    const auto image = bramble::test::drawToImage (10, 10, [&] (juce::Graphics& g) { overlay.paint (g); });
    EXPECT_TRUE (pixelIs (image, 5, 5, kBackground));
}

} // namespace
