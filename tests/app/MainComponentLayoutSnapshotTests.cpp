/*
 * Renders the main window to images and checks by counting pixels what bounds alone cannot show:
 * that the bands fill with their colour and that the header icons and logo really draw. Each test
 * hosts a component, sizes it, takes a snapshot and counts the pixels close to a wanted colour
 * inside a rectangle. Size and state must be set before the snapshot, since the image holds that
 * moment only.
 */
#include "MainComponentFixture.h"

#include "ui/Snapshot.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;

// The tolerance applies to each channel separately and alpha is ignored: with 24, a red of 56
// accepts 32 to 80.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** Share of the band's middle row (away from its rounded ends) that shows colour. */
double shareOfRow (const juce::Image& image, juce::Rectangle<int> band, juce::Colour colour)
{
    // A band 956 wide is sampled over 916 pixels. A band must be wider than 40, or the division
    // below has no meaning.
    const auto row = juce::Rectangle<int> (band.getX() + 20, band.getCentreY(), band.getWidth() - 40, 1);
    return bramble::test::countPixels (
               image, [colour] (juce::Colour c) { return near (c, colour, 24); }, row)
           / (double) row.getWidth();
}

//==============================================================================
TEST (MainComponentLayoutSnapshot, TheLearnBannerAndTheWarningFillTheirBands)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;
    HostedMain h;
    h.main->setSize (980, 760);
    Access::setLearnModeActive (*h, true);
    Access::refreshAudioDeviceWarning (*h);

    const auto image = bramble::test::snapshotAndSave (*h, "main-learn-and-warning");
    const juce::Rectangle<int> banner (12, 64, 956, 34), warning (12, 106, 956, 34);

    // A moved band ends the test here, because the shares below would be read from the wrong
    // place.
    ASSERT_EQ (Access::learnBanner (*h).getBounds(), banner);
    ASSERT_EQ (Access::control (*h, "audioWarningButton").getBounds(), warning);
    EXPECT_GT (shareOfRow (image, banner, juce::Colour (0xff386ac1)), 0.6);
    EXPECT_GT (shareOfRow (image, warning, juce::Colour (0xff8e6324)), 0.6);

    // Neither colour spills into the gap between the bands.
    const juce::Rectangle<int> gap (40, 100, 900, 4);
    EXPECT_EQ (bramble::test::countPixels (
                   image, [] (juce::Colour c) { return near (c, juce::Colour (0xff8e6324), 24); }, gap),
               0);
}

TEST (MainComponentLayoutSnapshot, HeaderIconsAtWideAndCompactWidths)
{
    bramble::test::ScopedBrambleLookAndFeel lookAndFeel;

    for (const auto width : { 980, 779 })
    {
        HostedMain h;
        h.main->setSize (width, 760);
        const auto image = bramble::test::snapshotAndSave (*h, "main-header-" + juce::String (width));

        // Each icon draws in its own square, tinted.
        for (const auto* name : { "cogButton", "layoutButton", "fullscreenButton" })
        {
            const auto area = Access::control (*h, name).getBounds();
            const auto lit = bramble::test::countPixels (
                image, [] (juce::Colour c) { return near (c, juce::Colour (0xffd7d8e2), 60); }, area);
            EXPECT_GT (lit, 20) << width << " " << name;
        }

        // The compact logo is the icon alone: nothing drawn where the full logo's name is.
        const auto background = image.getPixelAt (400, 30);
        // The compact logo ends at x = 66 and the full one at 302, so only the full logo can draw
        // in x 70 to 270. The background is sampled at x = 400, right of both.
        const auto drawn = bramble::test::countPixels (image, [background] (juce::Colour c) { return ! near (c, background, 30); }, { 70, 14, 200, 32 });
        EXPECT_EQ (drawn > 100, width == 980) << width << ": " << drawn;
    }
}

} // namespace
