#include "MainComponentFixture.h"

#include "TestEnvironment.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

using Access = MainComponentTestAccess;
using bramble::test::HostedMain;

constexpr int kPlayingTracks = 16;
constexpr int kLoopSamples = 96000;

/** What a window manager does to a window, on a connection of the test's own: iconify it (its
    WM_STATE says Iconic and it is unmapped) and map it again. */
class WindowManagerStandIn
{
public:
    WindowManagerStandIn() : display (XOpenDisplay (nullptr)) {}

    ~WindowManagerStandIn()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void iconify (::Window window)
    {
        setState (window, IconicState);
        XUnmapWindow (display, window);
        XSync (display, False);
    }

    void restore (::Window window)
    {
        setState (window, NormalState);
        XMapWindow (display, window);
        XSync (display, False);
    }

private:
    void setState (::Window window, long state)
    {
        const auto atom = XInternAtom (display, "WM_STATE", False);
        const long data[] = { state, 0 };
        XChangeProperty (display, window, atom, atom, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (data), 2);
    }

    Display* display = nullptr;
};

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

//==============================================================================
// Sixteen loops play in a window with the background attached. Minimised (as a window manager
// iconifies a window), the window draws no frame however the loops move: no plasma, no tile, no
// meter. Shown again, it draws at once, plasma and all.
TEST (MainComponentBackgroundOnDisplay, DrawsNoFrameWhileTheWindowIsMinimised)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    HostedMain h;
    auto& main = *h;
    auto& background = Access::shaderBackground (main);
    Access::screenshotRun (main) = false;
    Access::shaderBackgroundEnabled (main) = true;
    Access::setLoopTrackCount (main, kPlayingTracks);

    for (int i = 0; i < kPlayingTracks; ++i)
    {
        auto& track = *h.engine.getTrack (i);
        track.length.exchange (kLoopSamples);
        track.state.exchange (LoopStateMachine::State::Playing);
    }

    main.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    main.setVisible (true);
    background.attachTo (main);

    // One tick of the UI loop with every head and meter moved on since the last.
    int position = 0;
    const auto tick = [&] {
        position = (position + 1600) % kLoopSamples;

        for (int i = 0; i < kPlayingTracks; ++i)
        {
            auto& track = *h.engine.getTrack (i);
            track.playPosition.exchange ((position + i * 256) % kLoopSamples);
            track.outputPeak.exchange ((float) ((position / 256 + i) % 10) / 10.0f);
        }

        Access::tick (main);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (33);
    };

    const auto tickUntil = [&] (const std::function<bool()>& done) {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) bramble::test::scaledMs (20000);

        while (! done() && juce::Time::getMillisecondCounter() < end)
            tick();

        return done();
    };

    const auto frames = [&] { return background.getFramesDrawn(); };
    ASSERT_TRUE (tickUntil ([&] { return frames() > 3; })) << "no frames while the window shows";

    WindowManagerStandIn windowManager;
    const auto window = (::Window) (juce::pointer_sized_uint) main.getWindowHandle();

    // Iconified, as a window manager does it.
    windowManager.iconify (window);
    ASSERT_TRUE (tickUntil ([&] { return ! background.isShown(); })) << "the tick never saw the window hidden";
    EXPECT_TRUE (main.getPeer()->isMinimised());

    // A frame asked for before the window went may still be on its way.
    int steadyTicks = 0, last = frames();
    ASSERT_TRUE (tickUntil ([&] {
        steadyTicks = frames() == last ? steadyTicks + 1 : 0;
        last = frames();
        return steadyTicks >= 5;
    }));

    const auto framesHidden = frames();
    const auto plasmasHidden = background.getPlasmasDrawn();

    for (int i = 0; i < 30; ++i)
        tick();

    EXPECT_EQ (frames(), framesHidden);
    EXPECT_EQ (background.getPlasmasDrawn(), plasmasHidden);

    windowManager.restore (window);
    EXPECT_TRUE (tickUntil ([&] { return background.isShown() && frames() > framesHidden && background.getPlasmasDrawn() > plasmasHidden; }))
        << "the window drew nothing once it showed again";

    background.detach();
    Access::shaderBackgroundEnabled (main) = false;
    main.removeFromDesktop();
}

} // namespace
