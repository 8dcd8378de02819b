/*
 * Compares what an OpenGL background really draws with the same formulas worked out on the CPU. A
 * test sets a clock and a list of circles, asks a borderless window for a frame, and gets back the
 * pixels that the render thread read from the framebuffer. That thread runs beside the message
 * thread, so the window helper counts frames and plasma draws and waits until a frame is known to
 * have begun after the change. Geometry, time wrapping and circle filtering are tested without a
 * display. The last tests check teardown during drawing and the child widgets drawn over the
 * background.
 */
#include "ui/ShaderBackground.h"

#include "TestEnvironment.h"
#include "core/DevLog.h"
#include "ui/Snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

using Circle = ShaderBackground::Circle;

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Not zero, so a picture that took the clock's raw reading for its time would not match.
constexpr double kStartMs = 5000.0;

//==============================================================================
// The two fragment formulas on the CPU, in double precision. Positions are device pixels with y
// upwards, as OpenGL counts them; a pixel's centre is at (x + 0.5, y + 0.5).

struct Rgb
{
    // Channels run from 0 to 1; they are scaled to 255 where they meet a frame.
    double r = 0.0, g = 0.0, b = 0.0;
};

// k = 0 gives a and k = 1 gives b; k is not clamped here, so callers keep it in range.
Rgb mix (Rgb a, Rgb b, double k)
{
    return { a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k };
}

Rgb times (Rgb a, double k)
{
    return { a.r * k, a.g * k, a.b * k };
}

double smoothstep (double e0, double e1, double x)
{
    const auto t = std::clamp ((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The time factors are multiples of 0.1, so the picture repeats after 20 pi seconds: 0.1 * 20 pi
// is one full turn, 0.3 * 20 pi is three.
Rgb plasmaAt (double fx, double fy, double w, double h, double t)
{
    const double ux = fx / w, uy = fy / h;
    // cx is stretched by the aspect ratio, so equal distances from the centre look equal. At 240 x
    // 160 it runs from -0.75 to 0.75, while cy runs from -0.5 to 0.5.
    const double cx = (ux - 0.5) * w / std::max (h, 1.0), cy = uy - 0.5;
    const double v = std::sin (3 * ux + 0.3 * t) + std::sin (3 * uy + 0.4 * t) + std::sin (2.5 * (ux + uy) + 0.2 * t);
    // t1, w1 and w2 are sines moved into 0 to 1, which keeps the mixing weights below in that
    // range too.
    const double t1 = 0.5 + 0.5 * std::sin (v);
    const double w1 = 0.5 + 0.5 * std::sin (0.1 * t + std::sin (1.5 * cx + 1.2 * cy + 0.1 * t));

    auto c = mix ({ 0.013, 0.018, 0.038 }, { 0.125, 0.150, 0.225 }, t1);
    c = mix (c, { 0.250, 0.275, 0.405 }, t1 * w1 * 0.62);
    c = mix (c, { 0.300, 0.180, 0.380 }, smoothstep (0.72, 1.0, w1) * t1 * 0.28);
    const double w2 = 0.5 + 0.5 * std::sin (0.2 * t + 1.8 * cy - 1.1 * cx);
    c = mix (c, { 0.090, 0.300, 0.360 }, smoothstep (0.74, 1.0, w2) * (1 - t1) * 0.22);
    // Darkens towards the corners: full brightness up to 0.35 from the centre, falling to 0.80 of
    // it at 1.25.
    return times (c, 0.80 + 0.20 * smoothstep (1.25, 0.35, std::hypot (cx, cy)));
}

// Swings between 0.48 and 1, starting at 0.74. In 20 pi seconds it makes 17 whole turns, so it
// shares the plasma's period.
double pulseAt (double t)
{
    return 0.74 + 0.26 * std::sin (1.7 * t);
}

const Rgb kDiscBase { 0.078, 0.098, 0.139 };

Rgb tintOf (juce::Colour c)
{
    return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() };
}

/** The halo's colour and coverage at (fx, fy) for centre (cx, cy) and radius bigR. */
std::pair<Rgb, double> haloAt (double fx, double fy, double cx, double cy, double bigR, Rgb tint, double t)
{
    const double d = std::hypot (fx - cx, fy - cy);
    // Coverage is 1 inside and falls to 0 over the outermost 2.5 device pixels, whatever the
    // radius.
    const double m = smoothstep (bigR, bigR - 2.5, d);

    // Leaves before the division by bigR: a radius of 0 gives no coverage at any distance and so
    // ends here.
    if (m <= 0.0)
        return { {}, 0.0 };

    const double r = d / bigR;
    const double a = std::atan2 (fy - cy, fx - cx);
    const double hotspot = 0.5 + 0.5 * std::sin (1.2 * a - t);
    // The glow has three parts over r, the distance as a share of the radius: a core that fades
    // out by 0.68, a faint haze from 0.58 to the rim, and a brighter ring from 0.81. At r = 0 only
    // the core remains, with weight 0.45.
    const double centre = (1 - smoothstep (0, 0.68, r)) * 0.45;
    const double haze = smoothstep (0.58, 0.76, r) * (1 - smoothstep (0.94, 1.0, r));
    const double edge = smoothstep (0.81, 0.91, r) * (1 - smoothstep (0.965, 1.0, r));
    const double glow = centre * pulseAt (t) + haze * 0.035 + edge * (0.05 + 0.03 * hotspot);
    // The tint is dimmed to 0.52 inside and rises to 1.08 on the ring; glow then decides how far
    // the base colour gives way to it.
    const auto glowColour = mix (times (tint, 0.52), times (tint, 1.08), edge);
    return { mix (kDiscBase, glowColour, std::clamp (glow, 0.0, 1.0)), m };
}

/** The frame as it should be: the plasma, then each circle blended over it in order, confined to
    clip (logical pixels, y downwards) when it is not empty. */
std::vector<Rgb> referenceFrame (int w, int h, double scale, double t, const std::vector<Circle>& circles,
                                 juce::Rectangle<int> clip = {})
{
    // Rows are stored from the bottom up, the same order in which a frame is read back.
    std::vector<Rgb> frame ((size_t) (w * h));

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame[(size_t) (y * w + x)] = plasmaAt (x + 0.5, y + 0.5, w, h, t);

    for (const auto& c : circles)
    {
        // Circles count y downwards and the frame upwards, hence the flip: in a frame 160 high at
        // scale 1, y = 60.5 becomes 99.5. The halo reaches 1.1 times the given radius.
        const double cx = c.x * scale, cy = h - c.y * scale, bigR = c.radius * scale * 1.1;

        // Visits just the halo's bounding box, a little widened for rounding and cut to the frame.
        // A halo that lies wholly outside gives an empty range.
        for (int y = std::max (0, (int) (cy - bigR) - 1); y < std::min (h, (int) (cy + bigR) + 2); ++y)
            for (int x = std::max (0, (int) (cx - bigR) - 1); x < std::min (w, (int) (cx + bigR) + 2); ++x)
            {
                // The pixel's centre is taken back to logical pixels with y downwards, the space
                // in which clip is given.
                const double lx = (x + 0.5) / scale, ly = (h - y - 0.5) / scale;

                if (! clip.isEmpty() && ! clip.toDouble().contains (lx, ly))
                    continue;

                const auto [colour, m] = haloAt (x + 0.5, y + 0.5, cx, cy, bigR, tintOf (c.tint), t);
                auto& pixel = frame[(size_t) (y * w + x)];
                // Blends over what earlier circles left, so where halos overlap the order of the
                // list shows.
                pixel = mix (pixel, colour, m);
            }
    }

    return frame;
}

//==============================================================================
/** A clock that the test sets and the render thread reads. */
struct SetClock : public bramble::UiClock
{
    // Atomic, because the message thread stores it while the render thread loads it.
    std::atomic<double> ms { kStartMs };

    double nowMs() const override { return ms.load(); }
    void setSeconds (double t) { ms.store (kStartMs + t * 1000.0); }
};

/** A frame read back from the default framebuffer: RGBA bytes, bottom row first. */
struct Frame
{
    int width = 0, height = 0;
    std::vector<juce::uint8> rgba;

    // Assumes rows packed without gaps, four bytes to a pixel. x and y must lie inside the frame.
    juce::uint8 channel (int x, int y, int c) const { return rgba[(size_t) ((y * width + x) * 4 + c)]; }

    juce::Image toImage() const
    {
        // At least 1 x 1, so an empty frame still gives a valid image.
        juce::Image image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, height - 1 - y,
                                  juce::Colour (channel (x, y, 0), channel (x, y, 1), channel (x, y, 2), (juce::uint8) 255));

        return image;
    }
};

/** Runs the message loop until done() holds; false after timeoutMs (stretched by the tests' time
    scale). */
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) bramble::test::scaledMs (timeoutMs);

    while (! done())
    {
        // Asks once more at the deadline, since the condition may have come true during the last
        // turn of the loop.
        if (juce::Time::getMillisecondCounter() > end)
            return done();

        // Short turns keep the wait close to the moment when the condition comes true.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

/** A borderless desktop window of logical size width x height with the background attached. */
class BackgroundWindow
{
public:
    BackgroundWindow (int width, int height, bramble::UiClock& clock,
                      ShaderBackground::ShaderSources sources = ShaderBackground::defaultSources())
        : background (std::make_unique<ShaderBackground> (clock, std::move (sources)))
    {
        target.setSize (width, height);
        target.addToDesktop (0);
        target.setVisible (true);
        // Set before attaching, since frames may start on the render thread as soon as there is a
        // target.
        background->onFrameDrawn = [this] { readBack(); };
        background->attachTo (target);
    }

    // The render thread stops before the frame it reads back into goes.
    ~BackgroundWindow() { background = nullptr; }

    /** A frame begun after this call, with the plasma drawn for each of two requests where it
        can be drawn, or an empty one when none came. */
    Frame freshFrame()
    {
        // The render thread does not wait for the message thread: the frame that ends next may
        // have begun before a request, whose plasma the frame after it draws.
        for (int i = 0; i < 2; ++i)
        {
            // Both counts are read before the request; read after it, a quick frame could already
            // be counted and the wait would last for another.
            const auto before = frames.load();
            const auto plasmas = background->getPlasmasDrawn();
            background->triggerRepaint();

            if (! pumpUntil ([&] {
                    // With a plasma program that failed to build the plasma count never grows, so
                    // a finished frame has to be enough.
                    return frames.load() > before && (! background->canDrawPlasma() || background->getPlasmasDrawn() > plasmas);
                }))
            {
                ADD_FAILURE() << "no frame was drawn";
                return {};
            }
        }

        // The frame that drew the last plasma may not have ended yet; this one ends after it.
        return frameAfter ([this] { target.repaint(); });
    }

    /** A frame begun after cause() first ran, or an empty one when none came. The render thread
        does not wait for the message thread, so the first frame to end after cause() may have
        begun before it: cause() runs once more, and the frame it brings begins after that one.
    */
    Frame frameAfter (const std::function<void()>& cause)
    {
        for (int i = 0; i < 2; ++i)
        {
            // Taken before cause() for the same reason: the frame it brings must count as new.
            const auto before = frames.load();
            cause();

            if (! pumpUntil ([&] { return frames.load() > before; }))
            {
                ADD_FAILURE() << "no frame was drawn";
                // The empty frame has size 0 x 0, so a later comparison with the expected size
                // fails as well.
                return {};
            }
        }

        return latestFrame();
    }

    Frame latestFrame()
    {
        // Returns a copy made under the lock, so the render thread can replace the frame while a
        // test examines this one.
        const std::lock_guard<std::mutex> guard (frameLock);
        return latest;
    }

    juce::Component target;
    std::unique_ptr<ShaderBackground> background;
    // Raised after the frame is stored, so whoever sees a new count also finds that frame, or a
    // later one, in latest.
    std::atomic<int> frames { 0 };
    std::atomic<int> frameDelayMs { 0 };

private:
    // Runs on the render thread, through the background's callback, while its OpenGL context is
    // active.
    void readBack()
    {
        using namespace juce::gl;

        if (const auto delay = frameDelayMs.load(); delay > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (delay));

        // The viewport is in device pixels: a window of 240 x 160 at scale 2 gives a frame of 480
        // x 320.
        GLint viewport[4] = {};
        glGetIntegerv (GL_VIEWPORT, viewport);

        Frame frame;
        frame.width = viewport[2];
        frame.height = viewport[3];
        frame.rgba.resize ((size_t) (frame.width * frame.height * 4));
        // Asks for rows without padding, the layout that channel() counts on.
        glPixelStorei (GL_PACK_ALIGNMENT, 1);
        glReadPixels (0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());

        {
            // The lock covers the hand-over alone, so a test copying the last frame does not wait
            // for the slow read from OpenGL.
            const std::lock_guard<std::mutex> guard (frameLock);
            latest = std::move (frame);
        }

        ++frames;
    }

    // By declaration order these two would be destroyed before background, whose render thread
    // still uses them; that is why the destructor resets background by hand.
    std::mutex frameLock;
    Frame latest;
};

/** Passes when every pixel of frame is within tolerance (in 1/255) of expected. */
::testing::AssertionResult matches (const Frame& frame, const std::vector<Rgb>& expected, int width, int height,
                                    double tolerance = 2.0)
{
    // Must come first: the loops index both buffers with this width and height. A frame that never
    // arrived ends here too.
    if (frame.width != width || frame.height != height)
        return ::testing::AssertionFailure() << "frame is " << frame.width << " x " << frame.height << ", expected "
                                             << width << " x " << height;

    int misses = 0;
    double worst = 0.0;
    juce::String where;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto& e = expected[(size_t) (y * width + x)];
            const double want[] = { e.r, e.g, e.b };

            for (int c = 0; c < 3; ++c)
            {
                // The expected value is not rounded, so rounding in the framebuffer uses up to
                // half a step of the tolerance. Alpha is not compared.
                const auto off = std::abs (frame.channel (x, y, c) - want[c] * 255.0);

                if (off > worst)
                {
                    worst = off;
                    where = juce::String (x) + ", " + juce::String (y) + " channel " + juce::String (c);
                }

                if (off > tolerance)
                    ++misses;
            }
        }

    if (misses == 0)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << misses << " channels off by more than " << tolerance
                                         << "/255; worst " << worst << "/255 at " << where;
}

/** Largest difference of any channel between two frames of one size, in 1/255. */
int largestDifference (const Frame& a, const Frame& b)
{
    // One more than two bytes can differ by, so frames that cannot be compared do not count as
    // equal.
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty())
        return 256;

    int largest = 0;

    for (size_t i = 0; i < a.rgba.size(); ++i)
        largest = std::max (largest, std::abs ((int) a.rgba[i] - (int) b.rgba[i]));

    return largest;
}

// Works on a snapshot of the log, which other tests write to as well; callers compare counts from
// before and after.
int logLinesContaining (const juce::String& text)
{
    int count = 0;

    for (const auto& line : juce::StringArray::fromLines (DevLog::snapshot()))
        count += line.contains (text) ? 1 : 0;

    return count;
}

/** Sets the desktop's scale while in scope. */
struct ScopedDesktopScale
{
    // Resets to 1 and not to the earlier value, so these scopes must not be nested. Declared
    // before a window, it also outlasts it.
    explicit ScopedDesktopScale (float scale) { juce::Desktop::getInstance().setGlobalScaleFactor (scale); }
    ~ScopedDesktopScale() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
};

} // namespace

//==============================================================================
TEST (ShaderBackground, FrameGeometryMapsLogicalToDevicePixels)
{
    struct Case
    {
        const char* name;
        int width, height;
        double scale;
        Circle circle;
        juce::Rectangle<int> clip;
        juce::Point<float> centre;
        float radius;
        bool scissored;
        juce::Rectangle<int> scissor;
    };

    // Positions are scaled and then flipped. At scale 2, y = 50 gives 1520 - 100 = 1420 and radius
    // 40 gives 40 * 2 * 1.1 = 88. In the third case the clip's left edge 16.5 becomes 16, its size
    // 151.5 x 76.5 becomes 151 x 76, and its bottom edge at 72 * 1.5 = 108 gives 1140 - 108 =
    // 1032.
    const Case cases[] = {
        { "scale 2", 1960, 1520, 2.0, { 100, 50, 40, {} }, {}, { 200, 1420 }, 88, false, {} },
        { "scale 1 with clip", 980, 760, 1.0, { 0, 760, 10, {} }, { 20, 100, 600, 400 }, { 0, 0 }, 11, true, { 20, 260, 600, 400 } },
        { "scale 1.5 truncates the scissor", 1470, 1140, 1.5, { 10.5f, 20.25f, 3, {} }, { 11, 21, 101, 51 }, { 15.75f, 1109.625f }, 4.95f, true, { 16, 1032, 151, 76 } },
        { "zero-width clip does not confine", 980, 760, 1.0, { 5, 5, 1, {} }, { 20, 30, 0, 50 }, { 5, 755 }, 1.1f, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto frame = ShaderBackground::frameGeometry (c.width, c.height, c.scale, 0.0, c.clip);
        EXPECT_EQ (frame.width, (float) c.width);
        EXPECT_EQ (frame.height, (float) c.height);
        EXPECT_EQ (frame.scissored, c.scissored);

        EXPECT_EQ (frame.scissor, c.scissored ? c.scissor : juce::Rectangle<int>());

        const auto halo = ShaderBackground::haloUniforms (c.circle, c.scale, frame.height);
        EXPECT_FLOAT_EQ (halo.centre.x, c.centre.x);
        EXPECT_FLOAT_EQ (halo.centre.y, c.centre.y);
        EXPECT_NEAR (halo.radius, c.radius, 1.0e-4f);
    }

    // The tint's alpha of 0x80 is ignored: red stays 1 and is not halved.
    const auto tinted = ShaderBackground::haloUniforms ({ 0, 0, 1, juce::Colour (0x80ff8000) }, 1.0, 10.0f);
    EXPECT_FLOAT_EQ (tinted.red, 1.0f);
    EXPECT_NEAR (tinted.green, 128.0f / 255.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (tinted.blue, 0.0f);
}

TEST (ShaderBackground, TimeWrapsEveryTwentyPiSeconds)
{
    const double period = 20.0 * kPi;
    // Negative time wraps to the end of the period, so -1 becomes period - 1, while NaN and
    // infinity give 0.
    const struct
    {
        double elapsed, time;
    } cases[] = {
        { 0.0, 0.0 },
        { 1.5, 1.5 },
        { period + 1.0, 1.0 },
        { 3.0 * period + 2.5, 2.5 },
        { -1.0, period - 1.0 },
        { std::nan (""), 0.0 },
        { HUGE_VAL, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.elapsed);
        EXPECT_NEAR (ShaderBackground::frameGeometry (10, 10, 1.0, c.elapsed, {}).time, c.time, 1.0e-4);
    }

    EXPECT_NEAR (ShaderBackground::kTimePeriodSeconds, period, 1.0e-12);
}

TEST (ShaderBackground, CirclesThatCannotBeDrawnAreLeftOutWithOneLogLine)
{
    const auto nan = std::nanf ("");
    const auto inf = HUGE_VALF;
    // Radius 0 and positions left of or above the window are allowed; a negative radius or a value
    // that is not finite is not.
    const struct
    {
        Circle circle;
        bool drawable;
    } cases[] = {
        { { 10, 20, 30, {} }, true },
        { { 10, 20, 0, {} }, true },
        { { -10, -20, 5, {} }, true },
        { { nan, 20, 30, {} }, false },
        { { 10, inf, 30, {} }, false },
        { { 10, 20, nan, {} }, false },
        { { 10, 20, inf, {} }, false },
        { { 10, 20, -1, {} }, false },
        { { -inf, 20, 3, {} }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ShaderBackground::isDrawable (c.circle), c.drawable)
            << c.circle.x << ", " << c.circle.y << ", " << c.circle.radius;

    const juce::String line = "Background: left out a halo";
    const auto before = logLinesContaining (line);
    // Not attached to a component, so this part needs no display.
    ShaderBackground background;
    background.setCircles ({ { 1, 2, 3, {} } });
    EXPECT_EQ (logLinesContaining (line), before);
    // Two bad circles in one call and a third in the next still give a single line for this
    // background.
    background.setCircles ({ { 1, 2, -3, {} }, { nan, 2, 3, {} } });
    background.setCircles ({ { 1, 2, -3, {} } });
    EXPECT_EQ (logLinesContaining (line), before + 1);
}

//==============================================================================
TEST (ShaderBackgroundOnDisplay, FramesMatchBothFormulas)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    // Halos reach 1.1 times their radius, so against the clip of x 40 to 175 the first (from 26.5)
    // is cut on the left and the second (to 229.6) on the right.
    const std::vector<Circle> halos = {
        { 70.5f, 60.5f, 40, juce::Colour (0xffe04a4a) },
        { 190, 120, 36, juce::Colour (0xff4ad07a) },
        { 150, 70, 30, juce::Colour (0xff5a8cff) }, // overlaps the second
    };

    struct Case
    {
        const char* name;
        float scale;
        double time;
        std::vector<Circle> circles;
        juce::Rectangle<int> clip;
    };

    const Case cases[] = {
        { "plasma-only", 1.0f, 0.0, {}, {} },
        { "halos-anywhere", 1.0f, 0.0, halos, {} },
        { "halos-confined", 1.0f, 0.0, halos, { 40, 20, 135, 120 } },
        { "halos-later", 1.0f, 9.3, halos, {} },
        { "halos-confined-scale-2", 2.0f, 0.0, halos, { 40, 20, 135, 120 } },
    };

    constexpr int kWidth = 240, kHeight = 160;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Comes before the window, so that the window is created at this scale.
        ScopedDesktopScale desktopScale (c.scale);
        SetClock clock;
        BackgroundWindow window (kWidth, kHeight, clock);
        // The window was built with the clock at its start value, so the frame's time is exactly
        // c.time.
        clock.setSeconds (c.time);
        window.background->setCircles (c.circles);
        window.background->setClipArea (c.clip);

        const auto frame = window.freshFrame();
        // The circles and the clip stay in logical pixels; only the frame grows with the scale.
        const auto w = juce::roundToInt (kWidth * c.scale), h = juce::roundToInt (kHeight * c.scale);
        EXPECT_TRUE (matches (frame, referenceFrame (w, h, c.scale, c.time, c.circles, c.clip), w, h));
        bramble::test::saveSnapshot (frame.toImage(), juce::String ("background-") + c.name);
    }
}

TEST (ShaderBackgroundOnDisplay, RepaintsOfTheTargetKeepThePlasmaAndMoveTheHalos)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    constexpr int kWidth = 240, kHeight = 160;
    const auto tint = juce::Colour (0xffe04a4a);
    const std::vector<Circle> moved = { { 170, 70, 30, tint } };

    SetClock clock;
    BackgroundWindow window (kWidth, kHeight, clock);
    window.background->setCircles ({ { 60, 80, 30, tint } });
    // Draws the plasma at time 0, the one that the repaint below must keep.
    window.freshFrame();

    // A frame begun by a widget's repaint copies the plasma drawn for the last request (and the
    // halos' time with it), with the halos where they are now.
    clock.setSeconds (5.0);
    window.background->setCircles (moved);
    const auto plasmas = window.background->getPlasmasDrawn();
    const auto repainted = window.frameAfter ([&] { window.target.repaint (10, 10, 20, 20); });
    EXPECT_EQ (window.background->getPlasmasDrawn(), plasmas);
    // Reference time 0 although the clock stands at 5 s: only the circles have moved.
    EXPECT_TRUE (matches (repainted, referenceFrame (kWidth, kHeight, 1.0, 0.0, moved), kWidth, kHeight));

    // Each request draws the plasma once, at the time it is drawn.
    const auto requested = window.freshFrame();
    // Two, because freshFrame makes two requests; the repaint it ends with adds none.
    EXPECT_EQ (window.background->getPlasmasDrawn(), plasmas + 2);
    EXPECT_TRUE (matches (requested, referenceFrame (kWidth, kHeight, 1.0, 5.0, moved), kWidth, kHeight));
}

TEST (ShaderBackgroundOnDisplay, PictureRepeatsAfterTwentyPiSeconds)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    SetClock clock;
    BackgroundWindow window (200, 140, clock);
    window.background->setCircles ({ { 100, 70, 50, juce::Colour (0xffe3a55f) } });

    // Starts at several phases, since a wrong factor could happen to agree at one of them.
    for (const double t : { 0.0, 4.1, 40.0 })
    {
        SCOPED_TRACE (t);
        clock.setSeconds (t);
        const auto first = window.freshFrame();
        clock.setSeconds (t + 20.0 * kPi);
        const auto again = window.freshFrame();
        // One step is allowed for rounding, as the times reach the shader by different sums.
        EXPECT_LE (largestDifference (first, again), 1);

        // The picture does move meanwhile.
        clock.setSeconds (t + 5.0);
        // Guards against a still picture, which would pass the comparison above.
        EXPECT_GT (largestDifference (first, window.freshFrame()), 8);
    }
}

TEST (ShaderBackgroundOnDisplay, HaloCentreIsTheDimmedTintOverThePanelColour)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    const juce::Colour tints[] = { juce::Colour (0xffe04a4a), juce::Colour (0xff4ad07a), juce::Colours::white,
                                   juce::Colours::black };
    SetClock clock;
    BackgroundWindow window (200, 60, clock);
    std::vector<Circle> circles;

    // Centres on pixel centres, so that the centre pixel lies at distance 0.
    for (size_t i = 0; i < std::size (tints); ++i)
        circles.push_back ({ 25.5f + 50.0f * (float) i, 30.5f, 20, tints[i] });

    window.background->setCircles (circles);

    // Pulses of 0.74, 1 and 0.48.
    for (const double t : { 0.0, kPi / 3.4, 3.0 * kPi / 3.4 })
    {
        SCOPED_TRACE (t);
        clock.setSeconds (t);
        const auto frame = window.freshFrame();
        // Stops here if no frame came, because the reads below index into its bytes.
        ASSERT_EQ (frame.height, 60);

        for (size_t i = 0; i < std::size (tints); ++i)
        {
            // At distance 0 the plasma is fully covered, and haze and ring are 0, so the glow is
            // just 0.45 times the pulse. White at time 0 gives red 0.078 + (0.52 - 0.078) * 0.333
            // = 0.225, about 57 of 255.
            const auto expected = mix (kDiscBase, times (tintOf (tints[i]), 0.52), 0.45 * pulseAt (t));
            // y = 30.5 lies in row 30 from the top, which is row 59 - 30 = 29 from the bottom.
            const int x = 25 + 50 * (int) i, y = 60 - 31;
            EXPECT_NEAR (frame.channel (x, y, 0), expected.r * 255.0, 2.0) << tints[i].toDisplayString (false);
            EXPECT_NEAR (frame.channel (x, y, 1), expected.g * 255.0, 2.0) << tints[i].toDisplayString (false);
            EXPECT_NEAR (frame.channel (x, y, 2), expected.b * 255.0, 2.0) << tints[i].toDisplayString (false);
        }
    }
}

TEST (ShaderBackgroundOnDisplay, BadCirclesAreLeftOutAndAThousandAreAllDrawn)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    constexpr int kWidth = 400, kHeight = 250;
    const auto nan = std::nanf ("");
    std::vector<Circle> given, drawn;

    for (int i = 0; i < 1000; ++i)
    {
        // Forty columns and 25 rows, 10 px apart, fill the window; a halo 8.8 px wide leaves its
        // neighbours alone.
        const Circle c { 5.0f + 10.0f * (float) (i % 40), 5.0f + 10.0f * (float) (i / 40), 4.0f,
                         juce::Colour::fromHSV ((float) i / 1000.0f, 0.8f, 0.9f, 1.0f) };
        given.push_back (c);
        drawn.push_back (c);

        // Adds three bad circles at every hundredth good one, 30 in all, spread through the list,
        // so that dropping them must not disturb the good ones around them.
        if (i % 100 == 0)
        {
            given.push_back ({ nan, c.y, 30, juce::Colours::white });
            given.push_back ({ c.x, HUGE_VALF, 30, juce::Colours::white });
            given.push_back ({ c.x, c.y, -30, juce::Colours::white });
        }
    }

    SetClock clock;
    BackgroundWindow window (kWidth, kHeight, clock);
    window.background->setCircles (given);
    const auto frame = window.freshFrame();
    EXPECT_TRUE (matches (frame, referenceFrame (kWidth, kHeight, 1.0, 0.0, drawn), kWidth, kHeight));
    bramble::test::saveSnapshot (frame.toImage(), "background-1000-halos");
}

TEST (ShaderBackgroundOnDisplay, BrokenShaderIsLoggedOnceAndNeverDrawn)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    const auto good = ShaderBackground::defaultSources();
    // Compiles, but has no main, so the failure comes at linking.
    const juce::String noMain = "#version 120\nvoid notMain() { gl_FragColor = vec4 (1.0); }\n";
    // The missing semicolon stops the compiler, whether it stands in for a vertex or a fragment
    // shader.
    const juce::String typo = "#version 120\nvoid main() { gl_FragColor = vec4 (1.0) }\n";

    struct Case
    {
        const char* name;
        ShaderBackground::ShaderSources sources;
        const char* program;
        bool plasmaDrawn;
    };

    const Case cases[] = {
        { "plasma fragment does not compile", { good.plasmaVertex, typo, good.haloVertex, good.haloFragment }, "plasma", false },
        { "plasma does not link", { good.plasmaVertex, noMain, good.haloVertex, good.haloFragment }, "plasma", false },
        { "halo vertex does not compile", { good.plasmaVertex, good.plasmaFragment, typo, good.haloFragment }, "halo", true },
        { "halo fragment does not compile", { good.plasmaVertex, good.plasmaFragment, good.haloVertex, typo }, "halo", true },
    };

    constexpr int kWidth = 160, kHeight = 100;
    const std::vector<Circle> circles = { { 80, 50, 40, juce::Colours::orange } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto line = juce::String ("Background: the ") + c.program + " shader program failed to build";
        const auto before = logLinesContaining (line);

        SetClock clock;
        BackgroundWindow window (kWidth, kHeight, clock, c.sources);
        window.background->setCircles (circles);

        // Without the plasma the whole frame is expected black, halo included; with a broken halo
        // program the plasma appears without the circle. The circle is therefore in neither
        // reference.
        const auto expected = c.plasmaDrawn ? referenceFrame (kWidth, kHeight, 1.0, 0.0, {})
                                            : std::vector<Rgb> ((size_t) (kWidth * kHeight));

        // Hidden and shown again, the target gets a new context, which builds the programs anew.
        for (int round = 0; round < 2; ++round)
        {
            if (round == 1)
            {
                window.target.setVisible (false);
                window.target.setVisible (true);
            }

            EXPECT_TRUE (matches (window.freshFrame(), expected, kWidth, kHeight)) << "round " << round;
        }

        // Two contexts tried to build the program, yet the failure is logged once.
        EXPECT_EQ (logLinesContaining (line), before + 1);
        EXPECT_TRUE (DevLog::snapshot().fromLastOccurrenceOf (line, false, false).containsIgnoreCase ("error"))
            << "the compiler's text is logged";
    }
}

TEST (ShaderBackgroundOnDisplay, DestroyedWhileFramesAreRequested)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        SetClock clock;
        BackgroundWindow window (320, 200, clock);

        // Slow frames, so that the destruction meets the render thread inside a frame or waiting
        // to begin one.
        window.frameDelayMs = 3;
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 30000;

        // Waits for 3, 5 and 7 frames in turn, so that the rounds end at different points of the
        // drawing.
        for (int i = 0; window.frames.load() < 3 + 2 * round; ++i)
        {
            ASSERT_LT (juce::Time::getMillisecondCounter(), giveUpAt) << "no frames were drawn";
            // Lists of 1 to 64 circles keep replacing the one that the render thread may be
            // reading.
            window.background->setCircles (std::vector<Circle> ((size_t) (1 + i % 64),
                                                                { (float) (i % 300), 100.0f, 20.0f, juce::Colours::red }));
            window.background->setClipArea ({ 0, 0, 200 + i % 100, 200 });
            window.background->triggerRepaint();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        // Leaves a request open at the moment of destruction.
        window.background->triggerRepaint();
        window.background.reset();
        const auto framesAtDestruction = window.frames.load();
        // The condition never holds, so this simply runs the loop for the given time, in which a
        // late frame would raise the count.
        pumpUntil ([] { return false; }, 50);
        EXPECT_EQ (window.frames.load(), framesAtDestruction);
    }
}

//==============================================================================
namespace
{
/** A child of one flat colour. */
struct Patch : juce::Component
{
    explicit Patch (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    // A change shows only after repaint(), as for any component that paints from its own state.
    juce::Colour colour;
};

/** True once a frame read back (top row first) satisfies holds, drawing frames for up to 10 s. */
bool eventuallyShows (BackgroundWindow& window, const std::function<bool (const juce::Image&)>& holds)
{
    // What a widget paints may reach the render thread some frames after the change, so new frames
    // are drawn until one fits or time runs out.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) bramble::test::scaledMs (10000);

    while (juce::Time::getMillisecondCounter() < end)
        if (const auto frame = window.freshFrame(); ! frame.rgba.empty() && holds (frame.toImage()))
            return true;

    return false;
}

bool isNear (juce::Colour a, juce::Colour b)
{
    // The bytes are widened to int before subtracting, so a difference below zero does not wrap.
    // Alpha is left out.
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
           && std::abs (a.getBlue() - b.getBlue()) <= 2;
}
} // namespace

// The target's widgets are drawn over the background by the render thread: where they are now,
// after every move, hide, repaint and new child, with nothing left where they were; a child taken
// out paints on its own again. At scale 2 the same in device pixels.
TEST (ShaderBackgroundOnDisplay, WidgetsShowWhereTheyAreAndLeaveNothingWhereTheyWere)
{
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "OpenGL needs an X server";

    const auto red = juce::Colour (0xffd02020), green = juce::Colour (0xff20c040), blue = juce::Colour (0xff2040e0);

    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const ScopedDesktopScale scoped (scale);
        SetClock clock;
        BackgroundWindow window (160, 100, clock);
        // Takes logical positions, so the same points serve both scales.
        const auto at = [scale] (const juce::Image& image, int x, int y) {
            return image.getPixelAt (juce::roundToInt ((float) x * scale), juce::roundToInt ((float) y * scale));
        };

        // Declared after the window and so destroyed first, while the target is still there to let
        // it go.
        Patch patch (red);
        patch.setBounds (10, 10, 30, 30);
        window.target.addAndMakeVisible (patch);
        // The second point lies where the patch moves next, so it must not be red yet.
        EXPECT_TRUE (eventuallyShows (window, [&] (const juce::Image& f) { return isNear (at (f, 25, 25), red) && ! isNear (at (f, 100, 60), red); }));

        patch.setTopLeftPosition (90, 50);
        EXPECT_TRUE (eventuallyShows (window, [&] (const juce::Image& f) { return isNear (at (f, 105, 65), red) && ! isNear (at (f, 25, 25), red); }))
            << "moved";

        patch.colour = green;
        patch.repaint();
        EXPECT_TRUE (eventuallyShows (window, [&] (const juce::Image& f) { return isNear (at (f, 105, 65), green); })) << "repainted";

        Patch inner (blue);
        // Within the target this covers x 95 to 105 and y 55 to 65, so (100, 60) shows the inner
        // patch and (115, 75) the outer one.
        inner.setBounds (5, 5, 10, 10);
        patch.addAndMakeVisible (inner);
        EXPECT_TRUE (eventuallyShows (window, [&] (const juce::Image& f) { return isNear (at (f, 100, 60), blue) && isNear (at (f, 115, 75), green); }))
            << "grandchild";

        patch.setVisible (false);
        EXPECT_TRUE (eventuallyShows (window, [&] (const juce::Image& f) { return ! isNear (at (f, 105, 65), green) && ! isNear (at (f, 100, 60), blue); }))
            << "hidden";

        patch.setVisible (true);
        EXPECT_TRUE (eventuallyShows (window, [&] (const juce::Image& f) { return isNear (at (f, 115, 75), green); })) << "shown again";

        // While it is a child of the target, the patch carries a cached image that passes its
        // painting to the background; removal must take that away.
        EXPECT_NE (patch.getCachedComponentImage(), nullptr);
        window.target.removeChildComponent (&patch);
        EXPECT_EQ (patch.getCachedComponentImage(), nullptr) << "a child taken out paints on its own";
        EXPECT_TRUE (eventuallyShows (window, [&] (const juce::Image& f) { return ! isNear (at (f, 115, 75), green); })) << "removed";

        // The target's own children list changes while a recorder's child dies.
        {
            Patch brief (blue);
            brief.setBounds (20, 20, 20, 20);
            window.target.addAndMakeVisible (brief);
            EXPECT_TRUE (eventuallyShows (window, [&] (const juce::Image& f) { return isNear (at (f, 30, 30), blue); }));
        }

        // brief was destroyed while still a child, so its pixels must go without a call to remove
        // it.
        EXPECT_TRUE (eventuallyShows (window, [&] (const juce::Image& f) { return ! isNear (at (f, 30, 30), blue); })) << "deleted";
    }
}
