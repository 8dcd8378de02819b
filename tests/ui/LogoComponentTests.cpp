/*
 * Checks what a LogoComponent draws, and when it repaints, for its two modes at several sizes. The
 * tests build a fresh component, set its mode and size, then look at it in one of three ways:
 * through a repaint probe, through a snapshot whose pixels are measured, or through the list of
 * texts it says it draws. The two helpers measure the painted part of a snapshot and count the
 * entries of the log. That log is shared state, so its test compares counts before and after
 * instead of expecting fixed totals.
 */
#include "RepaintProbe.h"
#include "Snapshot.h"

#include "core/DevLog.h"
#include "ui/LogoComponent.h"
#include "ui/ResourceImage.h"

#include <gtest/gtest.h>

namespace
{

/** The smallest rectangle holding every pixel with any alpha (empty when there is none). */
juce::Rectangle<int> paintedArea (const juce::Image& image)
{
    // Starts empty, so the first painted pixel sets it and later ones widen it: pixels (3, 2) and
    // (7, 5) give x 3, y 2, 5 wide, 4 high.
    juce::Rectangle<int> area;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

    return area;
}

int logLines()
{
    // The lock is held until the size has been read, so an entry added under the same lock can't
    // change the list meanwhile.
    const juce::ScopedLock lock (DevLog::getLock());
    return DevLog::getEntries().size();
}

//==============================================================================
TEST (LogoComponent, SetModeRepaintsOnlyOnAChange)
{
    struct Case
    {
        LogoComponent::Mode from, to;
        bool repaints;
    };

    const Case cases[] = { { LogoComponent::fullLogo, LogoComponent::fullLogo, false },
                           { LogoComponent::fullLogo, LogoComponent::iconOnly, true },
                           { LogoComponent::iconOnly, LogoComponent::iconOnly, false },
                           { LogoComponent::iconOnly, LogoComponent::fullLogo, true } };

    for (const auto& c : cases)
    {
        LogoComponent logo;
        EXPECT_EQ (logo.getMode(), LogoComponent::fullLogo);
        logo.setBounds (0, 0, 280, 44);
        logo.setMode (c.from);
        auto& probe = bramble::test::RepaintProbe::install (logo);
        // Drops what the setup above caused, so that only the second setMode can fill the probe.
        probe.clear();

        logo.setMode (c.to);
        EXPECT_EQ (logo.getMode(), c.to);
        EXPECT_EQ (! probe.isEmpty(), c.repaints) << c.from << " -> " << c.to;
    }
}

TEST (LogoComponent, ImageFitsLeftAlignedAndCentredVertically)
{
    struct Case
    {
        const char* what;
        LogoComponent::Mode mode;
        const char* resource;
        int width, height;
    };

    const Case cases[] = {
        { "header logo", LogoComponent::fullLogo, LogoComponent::kLogoResource, 280, 44 },
        { "logo narrower than its proportion", LogoComponent::fullLogo, LogoComponent::kLogoResource, 100, 100 },
        { "compact icon", LogoComponent::iconOnly, LogoComponent::kIconResource, 48, 28 },
        { "icon in a tall box", LogoComponent::iconOnly, LogoComponent::kIconResource, 30, 90 },
    };

    for (const auto& c : cases)
    {
        const auto source = bramble::loadResourceImage (c.resource);
        ASSERT_TRUE (source.isValid()) << c.resource;

        LogoComponent logo;
        logo.setMode (c.mode);
        logo.setSize (c.width, c.height);

        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto image = bramble::test::snapshotAndSave (logo, juce::String ("logo-") + juce::String (c.width) + "x" + juce::String (c.height), scale);
            // The expected place: the whole image scaled to fit the box in its own proportion,
            // against the left edge, with spare height shared above and below.
            const auto fitted = juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid)
                                    .appliedTo (source.getBounds().toFloat(), juce::Rectangle<float> ((float) c.width, (float) c.height));
            // Rounds outwards, then allows one more pixel a side for soft edges: a span from 10.3
            // to 30.2 becomes 10 to 31, then 9 to 32.
            const auto allowed = (fitted * scale).getSmallestIntegerContainer().expanded (1);
            const auto painted = paintedArea (image);

            // An empty area could still lie within the allowed one, so the next check alone would
            // not prove that anything was drawn.
            EXPECT_FALSE (painted.isEmpty()) << c.what;
            EXPECT_TRUE (allowed.contains (painted)) << c.what << " at scale " << scale << ": painted " << painted.toString()
                                                     << ", fitted " << allowed.toString();
            // The artwork reaches near the edges of its image: a box misplaced by a margin shows.
            EXPECT_GT ((float) painted.getWidth(), (float) allowed.getWidth() * 0.7f) << c.what;
            EXPECT_GT ((float) painted.getHeight(), (float) allowed.getHeight() * 0.6f) << c.what;
        }
    }
}

TEST (LogoComponent, MissingImagesDrawNothingAndLogOnceEach)
{
    const auto before = logLines();
    LogoComponent logo ("no_such_logo_png", "no_such_icon_png");
    // The constructor looks for both images at once, so both lines are there before any painting
    // or change of mode.
    EXPECT_EQ (logLines(), before + 2);
    logo.setSize (280, 44);

    for (const auto mode : { LogoComponent::fullLogo, LogoComponent::iconOnly })
    {
        logo.setMode (mode);
        EXPECT_EQ (bramble::test::alphaSum (bramble::test::snapshot (logo)), 0.0) << mode;
    }

    EXPECT_EQ (logLines(), before + 2) << "painting logs nothing more";
}

} // namespace

namespace
{
TEST (LogoComponent, TheLineUnderTheNameIsReadableOrLeftOut)
{
    struct Case
    {
        int width, height;
        LogoComponent::Mode mode;
        bool shown;
    };

    const Case cases[] = { { 280, 44, LogoComponent::fullLogo, true },
                           { 470, 130, LogoComponent::fullLogo, true },
                           { 120, 20, LogoComponent::fullLogo, false },
                           { 48, 28, LogoComponent::iconOnly, false } };

    for (const auto& c : cases)
    {
        LogoComponent logo;
        logo.setBounds (0, 0, c.width, c.height);
        logo.setMode (c.mode);
        const auto lines = logo.getDrawnTexts();
        // Stops here on a wrong count. Where no line is expected, the loop below has nothing to
        // check.
        ASSERT_EQ (lines.size(), c.shown ? 1u : 0u) << c.width << " x " << c.height;

        for (const auto& line : lines)
        {
            EXPECT_EQ (line.text, "live looper");
            EXPECT_GE (line.font.getHeight(), 10.0f);
            EXPECT_TRUE (line.fits());
            EXPECT_TRUE (logo.getLocalBounds().toFloat().contains (line.area));
        }
    }
}
} // namespace
