#include "MainComponentFixture.h"

#include "ui/Snapshot.h"

#include <gtest/gtest.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;

/** The main component's own paint into a clear image: the colour of its middle pixel. */
juce::Colour ownPaint (MainComponent& main)
{
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    main.paint (g);
    return image.getPixelAt (4, 4);
}

//==============================================================================
TEST (MainComponentBackgroundOnDisplay, PaintsItsBackgroundOnlyWhileTheShaderBackgroundIsAttached)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    HostedMain h;
    auto& background = Access::shaderBackground (*h);
    const auto flat = (*h).getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

    // Hosted and in screenshot mode nothing attaches it; the screenshot's composite relies on this.
    ASSERT_FALSE (background.isAttached());
    EXPECT_EQ (ownPaint (*h), flat);

    (*h).addToDesktop (0);
    (*h).setVisible (true);
    background.attachTo (*h);
    EXPECT_TRUE (background.isAttached());
    EXPECT_EQ (ownPaint (*h).getAlpha(), 0) << "the attached background shows through";

    background.detach();
    EXPECT_FALSE (background.isAttached());
    EXPECT_EQ (ownPaint (*h), flat);
    (*h).removeFromDesktop();
}

} // namespace
