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
// The component fills itself only where no animated background shows through it: the attached
// context on screen, or the screenshot's composite under a screenshot run.
TEST (MainComponentBackgroundOnDisplay, PaintsItsBackgroundOnlyWhereTheAnimatedBackgroundDoesNotShow)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    HostedMain h;
    auto& background = Access::shaderBackground (*h);
    const auto flat = (*h).getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

    // Hosted, nothing attaches it.
    ASSERT_FALSE (background.isAttached());
    EXPECT_EQ (ownPaint (*h), flat);

    struct Case
    {
        bool enabled, screenshot, attached, fills;
    };

    const Case cases[] = {
        { false, false, false, true }, // hosted
        { false, true, false, true }, // hosted, screenshot flag: no composite draws under it
        { true, true, false, false }, // a screenshot run: the composite draws the background
        { true, false, false, true }, // enabled, not attached yet
        { true, false, true, false }, // on screen with the context attached
        { false, false, true, true }, // attached by hand while not enabled
    };

    (*h).addToDesktop (0);
    (*h).setVisible (true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.enabled) + " " + juce::String ((int) c.screenshot) + " " + juce::String ((int) c.attached));
        Access::shaderBackgroundEnabled (*h) = c.enabled;
        Access::screenshotRun (*h) = c.screenshot;

        if (c.attached)
            background.attachTo (*h);
        else
            background.detach();

        EXPECT_EQ (background.isAttached(), c.attached);

        if (c.fills)
            EXPECT_EQ (ownPaint (*h), flat);
        else
            EXPECT_EQ (ownPaint (*h).getAlpha(), 0) << "the animated background shows through";
    }

    background.detach();
    Access::shaderBackgroundEnabled (*h) = false;
    Access::screenshotRun (*h) = false;
    (*h).removeFromDesktop();
}

} // namespace
