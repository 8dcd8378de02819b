/*
 * Draws a plasma, the halo discs and the target's widgets, in that order, into one OpenGL window.
 * The message thread hands over circles and clip area under a lock, and a plasma request through
 * an atomic flag. The render thread draws the plasma into a smaller buffer, ahead of the frame
 * when it can and inside renderOpenGL otherwise, then copies that buffer to the window on each
 * frame. Programs and GL buffers exist only between newOpenGLContextCreated and
 * openGLContextClosing, so drawing code checks for them first.
 */
#include "ui/ShaderBackground.h"

#include "core/DevLog.h"
#include "ui/ScopedDriverReportsPaused.h"

#include <algorithm>
#include <cmath>

// smoothstep (a, b, x) with a > b is written as 1 - smoothstep (b, a, x), which is defined.

const char* const ShaderBackground::kPlasmaVertexShader = R"(#version 120
attribute vec2 p;

void main()
{
    gl_Position = vec4 (p, 0.0, 1.0);
}
)";

const char* const ShaderBackground::kPlasmaFragmentShader = R"(#version 120
uniform vec2 resolution;
uniform float time;

void main()
{
    vec2 uv = gl_FragCoord.xy / resolution;
    vec2 cuv = uv - 0.5;
    cuv.x *= resolution.x / max (resolution.y, 1.0);

    float v = sin (3.0 * uv.x + 0.3 * time) + sin (3.0 * uv.y + 0.4 * time)
              + sin (2.5 * (uv.x + uv.y) + 0.2 * time);
    float t1 = 0.5 + 0.5 * sin (v);
    float w1 = 0.5 + 0.5 * sin (0.1 * time + sin (1.5 * cuv.x + 1.2 * cuv.y + 0.1 * time));

    vec3 dark = vec3 (0.013, 0.018, 0.038);
    vec3 lift = vec3 (0.125, 0.150, 0.225);
    vec3 highlight = vec3 (0.250, 0.275, 0.405);
    vec3 violet = vec3 (0.300, 0.180, 0.380);
    vec3 teal = vec3 (0.090, 0.300, 0.360);

    vec3 colour = mix (dark, lift, t1);
    colour = mix (colour, highlight, t1 * w1 * 0.62);
    colour = mix (colour, violet, smoothstep (0.72, 1.0, w1) * t1 * 0.28);

    float w2 = 0.5 + 0.5 * sin (0.2 * time + 1.8 * cuv.y - 1.1 * cuv.x);
    colour = mix (colour, teal, smoothstep (0.74, 1.0, w2) * (1.0 - t1) * 0.22);

    colour *= 0.80 + 0.20 * (1.0 - smoothstep (0.35, 1.25, length (cuv)));
    gl_FragColor = vec4 (colour, 1.0);
}
)";

// p spans -1 to 1, so the quad is the square around the disc. In a frame 800 px wide, a corner at
// x = 600 maps to 600 / 800 * 2 - 1 = 0.5.
const char* const ShaderBackground::kHaloVertexShader = R"(#version 120
attribute vec2 p;
uniform vec2 resolution;
uniform vec2 circleCentre;
uniform float circleRadius;

void main()
{
    vec2 position = circleCentre + p * circleRadius;
    gl_Position = vec4 (position / resolution * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The glow changes only the colour; alpha is the coverage m, so the disc hides the plasma up to
// its soft rim. With a radius of 50, m falls from 1 at 47.5 px to 0 at 50 px. The discard comes
// before the division by circleRadius, and the angle at the exact centre is set to 0 because atan
// is undefined there.
const char* const ShaderBackground::kHaloFragmentShader = R"(#version 120
uniform vec2 circleCentre;
uniform float circleRadius;
uniform float time;
uniform vec3 tint;

void main()
{
    vec2 offset = gl_FragCoord.xy - circleCentre;
    float d = length (offset);
    float m = 1.0 - smoothstep (circleRadius - 2.5, circleRadius, d);

    if (m <= 0.0)
        discard;

    float r = d / circleRadius;
    float a = d > 0.0 ? atan (offset.y, offset.x) : 0.0;

    float pulse = 0.74 + 0.26 * sin (1.7 * time);
    float hotspot = 0.5 + 0.5 * sin (1.2 * a - time);

    float centre = (1.0 - smoothstep (0.0, 0.68, r)) * 0.45;
    float haze = smoothstep (0.58, 0.76, r) * (1.0 - smoothstep (0.94, 1.0, r));
    float edge = smoothstep (0.81, 0.91, r) * (1.0 - smoothstep (0.965, 1.0, r));
    float glow = centre * pulse + haze * 0.035 + edge * (0.05 + 0.03 * hotspot);

    vec3 base = vec3 (0.078, 0.098, 0.139);
    vec3 glowColour = mix (tint * 0.52, tint * 1.08, edge);
    gl_FragColor = vec4 (mix (base, glowColour, clamp (glow, 0.0, 1.0)), m);
}
)";

namespace
{
// The square from -1 to 1 as a four-vertex triangle strip.
constexpr float kQuad[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };

// Copies the plasma's buffer over the window, its texel centres on every other device pixel.
constexpr const char* kCopyFragmentShader = R"(#version 120
uniform sampler2D image;
uniform vec2 imageScale;

void main()
{
    gl_FragColor = vec4 (texture2D (image, gl_FragCoord.xy * imageScale).rgb, 1.0);
}
)";
} // namespace

//==============================================================================
ShaderBackground::ShaderSources ShaderBackground::defaultSources()
{
    return { kPlasmaVertexShader, kPlasmaFragmentShader, kHaloVertexShader, kHaloFragmentShader };
}

ShaderBackground::ShaderBackground (bramble::UiClock& clockToUse, ShaderSources sourcesToUse)
    : clock (clockToUse), sources (std::move (sourcesToUse)), startSeconds (clockToUse.nowMs() / 1000.0)
{
}

ShaderBackground::~ShaderBackground()
{
    // Only the context is detached here; unlike detach(), this does not ask the target to repaint.
    context.detach();
}

void ShaderBackground::attachTo (juce::Component& target)
{
    // Ends an earlier attachment first, so that attaching again, even to another target, starts
    // from a detached context.
    detach();
    targetComponent = &target;
    // JUCE wants the renderer and the painting flag settled before a context is attached, and the
    // render thread may use widgetLayer as soon as it starts. With component painting off, the
    // context does not paint the target's widgets itself; the widget layer does.
    context.setRenderer (this);
    context.setComponentPaintingEnabled (false);
    widgetLayer = std::make_unique<WidgetLayer> (target, [this] { context.triggerRepaint(); });
    context.attachTo (target);
}

void ShaderBackground::detach()
{
    auto* target = targetComponent;
    // The context must go first, because the render thread uses the widget layer until detach
    // returns. The target repaints last, once nothing draws over it.
    context.detach();
    widgetLayer = nullptr;

    if (target != nullptr)
        target->repaint();
}

void ShaderBackground::setCircles (std::vector<Circle> newCircles)
{
    // Filtering happens before the lock is taken, so the render thread does not wait for it.
    // remove_if keeps the remaining circles in order, which decides which halo lies on top.
    const auto firstBad = std::remove_if (newCircles.begin(), newCircles.end(),
                                          [] (const Circle& c) { return ! isDrawable (c); });

    if (firstBad != newCircles.end())
    {
        newCircles.erase (firstBad, newCircles.end());

        if (! skippedCircleLogged)
        {
            skippedCircleLogged = true;
            DevLog::write ("Background: left out a halo whose centre or radius is not a finite, non-negative number");
        }
    }

    const juce::ScopedLock sl (lock);
    circles = std::move (newCircles);
}

void ShaderBackground::setClipArea (juce::Rectangle<int> area)
{
    const juce::ScopedLock sl (lock);
    clipArea = area;
}

void ShaderBackground::triggerRepaint()
{
    if (! shown)
        return;

    // Set before the work is queued, because drawRequestedPlasma does nothing without it. On the
    // other path renderOpenGL finds the flag.
    plasmaWanted = true;

    // Queued work runs on the render thread at the start of the frame it asks for, so the plasma
    // is drawn and finished before the frame copies it. The context has a frame to run it in only
    // while the target holds the context's image.
    if (targetComponent != nullptr && targetComponent->getCachedComponentImage() != nullptr)
        context.executeOnGLThread ([this] (juce::OpenGLContext&) { drawRequestedPlasma(); }, false);
    else
        context.triggerRepaint();
}

void ShaderBackground::setShown (bool isNowShown)
{
    // Requests made while hidden are dropped, not saved, so the change back to shown has to ask
    // for a frame itself.
    if (isNowShown == shown)
        return;

    shown = isNowShown;

    if (shown)
        triggerRepaint();
}

//==============================================================================
ShaderBackground::FrameGeometry ShaderBackground::frameGeometry (int deviceWidth, int deviceHeight, double scale,
                                                                 double elapsedSeconds, juce::Rectangle<int> clip)
{
    FrameGeometry frame;
    frame.width = (float) deviceWidth;
    frame.height = (float) deviceHeight;

    // The time is wrapped as a double before it narrows to float, so the motion stays fine-grained
    // after long runs: 100 s becomes about 37.17. fmod keeps the sign, so -1 s stays -1 and is
    // then raised to about 61.83.
    auto t = std::isfinite (elapsedSeconds) ? std::fmod (elapsedSeconds, kTimePeriodSeconds) : 0.0;

    if (t < 0.0)
        t += kTimePeriodSeconds;

    frame.time = (float) t;

    if (clip.getWidth() > 0 && clip.getHeight() > 0)
    {
        frame.scissored = true;
        // OpenGL measures y from the bottom, so the clip's lower edge becomes the scissor's
        // origin. At scale 2 in a frame 600 px high, a clip with y 50 and height 100 ends at 150,
        // giving an origin of 600 - 300 = 300 and a height of 200.
        frame.scissor = { (int) (clip.getX() * scale), (int) (deviceHeight - clip.getBottom() * scale),
                          (int) (clip.getWidth() * scale), (int) (clip.getHeight() * scale) };
    }

    return frame;
}

ShaderBackground::HaloUniforms ShaderBackground::haloUniforms (const Circle& circle, double scale, float deviceHeight)
{
    // At scale 2 in a frame 600 px high, a circle at y 100 with radius 40 gets centre y 600 - 200
    // = 400 and radius 40 * 2 * 1.1 = 88.
    return { { (float) (circle.x * scale), (float) (deviceHeight - circle.y * scale) },
             (float) (circle.radius * scale * kHaloScale),
             circle.tint.getFloatRed(),
             circle.tint.getFloatGreen(),
             circle.tint.getFloatBlue() };
}

bool ShaderBackground::isDrawable (const Circle& circle)
{
    // A radius of 0 passes: its quad shrinks to a point and covers nothing.
    return std::isfinite (circle.x) && std::isfinite (circle.y) && std::isfinite (circle.radius)
           && circle.radius >= 0.0f;
}

//==============================================================================
ShaderBackground::Program ShaderBackground::buildProgram (const juce::String& vertex, const juce::String& fragment,
                                                          const char* name, std::atomic<bool>& failureLogged)
{
    using namespace juce::gl;

    Program program;
    auto shaders = std::make_unique<juce::OpenGLShaderProgram> (context);

    // The chain stops at the first step that fails, so getLastError describes that step.
    if (! (shaders->addVertexShader (vertex) && shaders->addFragmentShader (fragment) && shaders->link()))
    {
        // The flag outlives the context, so a program that fails again after a new attachment is
        // not logged twice.
        if (! failureLogged.exchange (true))
            DevLog::write (juce::String ("Background: the ") + name + " shader program failed to build and is not drawn: "
                           + shaders->getLastError().trim().replaceCharacters ("\r\n", "  "));

        // Null shaders mark the failure; callers test for that before drawing.
        return program;
    }

    // A name that a program does not use gives location -1, which glUniform calls ignore, so one
    // struct serves all three programs.
    const auto id = shaders->getProgramID();
    program.position = glGetAttribLocation (id, "p");
    program.resolution = glGetUniformLocation (id, "resolution");
    program.time = glGetUniformLocation (id, "time");
    program.centre = glGetUniformLocation (id, "circleCentre");
    program.radius = glGetUniformLocation (id, "circleRadius");
    program.tint = glGetUniformLocation (id, "tint");
    program.image = glGetUniformLocation (id, "image");
    program.imageScale = glGetUniformLocation (id, "imageScale");
    program.shaders = std::move (shaders);
    return program;
}

void ShaderBackground::newOpenGLContextCreated()
{
    using namespace juce::gl;

    {
        const ScopedDriverReportsPaused paused;
        backgroundProgram = buildProgram (sources.plasmaVertex, sources.plasmaFragment, "plasma", backgroundFailureLogged);
        plasmaProgramBuilt = backgroundProgram.shaders != nullptr;
        circleProgram = buildProgram (sources.haloVertex, sources.haloFragment, "halo", circleFailureLogged);
    }

    {
        const ScopedDriverReportsPaused paused;
        // The copy shares the plasma's vertex text, so a replacement passed in the sources must
        // cover the whole target for both.
        copyProgram = buildProgram (sources.plasmaVertex, kCopyFragmentShader, "copy", copyFailureLogged);
    }

    glGenBuffers (1, &quadBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) sizeof (kQuad), kQuad, GL_STATIC_DRAW);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void ShaderBackground::openGLContextClosing()
{
    using namespace juce::gl;

    // This runs while the context is still current, the last moment its objects can be deleted.
    // Everything is reset so that a later context starts afresh.
    if (quadBuffer != 0)
        glDeleteBuffers (1, &quadBuffer);

    quadBuffer = 0;

    if (widgetLayer != nullptr)
        widgetLayer->releaseOnRenderThread();

    plasmaBuffer.release();
    plasmaCurrent = false;
    // A width of 0 makes drawRequestedPlasma wait until a frame has measured the viewport again.
    deviceWidth = deviceHeight = 0;
    backgroundProgram = {};
    plasmaProgramBuilt = false;
    circleProgram = {};
    copyProgram = {};
}

void ShaderBackground::drawQuad (const Program& program)
{
    using namespace juce::gl;

    if (program.position < 0)
        return;

    const auto position = (GLuint) program.position;
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    // With quadBuffer bound, the null pointer means offset 0 in that buffer, not client memory.
    glVertexAttribPointer (position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray (position);
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray (position);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

double ShaderBackground::elapsedSeconds() const
{
    return clock.nowMs() / 1000.0 - startSeconds;
}

// The flag is exchanged last in the test, so a request that cannot be served yet stays pending.
// Once served, the frame that follows finds the flag clear and plasmaCurrent set, and only copies.
void ShaderBackground::drawRequestedPlasma()
{
    using namespace juce::gl;

    // Several requests before one frame draw the plasma once; before the first frame the size is
    // not known yet and the frame draws it.
    if (deviceWidth <= 0 || backgroundProgram.shaders == nullptr || ! plasmaWanted.exchange (false))
        return;

    if (drawPlasmaIntoBuffer (elapsedSeconds()))
        glFinish();
}

bool ShaderBackground::drawPlasmaIntoBuffer (double elapsed)
{
    using namespace juce::gl;

    // Rounded up so that an odd size is fully covered: 1001 px gives (1001 + 1) / 2 = 501.
    const auto width = (deviceWidth + kPlasmaDownscale - 1) / kPlasmaDownscale;
    const auto height = (deviceHeight + kPlasmaDownscale - 1) / kPlasmaDownscale;

    // Without the copy program the buffer could not reach the window; false sends renderOpenGL to
    // its direct drawing.
    if (copyProgram.shaders == nullptr)
        return false;

    // The buffer is reallocated only when its size changes or it is invalid. After a failure it is
    // released, so the next call tries again.
    if (plasmaBuffer.getWidth() != width || plasmaBuffer.getHeight() != height || ! plasmaBuffer.isValid())
    {
        if (! plasmaBuffer.initialise (context, width, height))
        {
            plasmaBuffer.release();
            return false;
        }
    }

    // The buffer is the whole drawing here, so its own size is the resolution and neither scale
    // nor clip matters.
    const auto frame = frameGeometry (width, height, 1.0, elapsed, {});

    plasmaBuffer.makeCurrentRenderingTarget();
    glViewport (0, 0, width, height);
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_BLEND);
    backgroundProgram.shaders->use();
    glUniform2f (backgroundProgram.resolution, frame.width, frame.height);
    glUniform1f (backgroundProgram.time, frame.time);
    drawQuad (backgroundProgram);
    glUseProgram (0);
    plasmaBuffer.releaseAsRenderingTarget();
    // Restores the window's viewport: renderOpenGL and the widget layer take their size from it,
    // and the half size would shrink both.
    glViewport (0, 0, deviceWidth, deviceHeight);

    plasmaSeconds = elapsed;
    plasmaCurrent = true;
    ++plasmasDrawn;
    return true;
}

void ShaderBackground::drawPlasmaBuffer()
{
    using namespace juce::gl;

    const auto scale = (float) kPlasmaDownscale;
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, plasmaBuffer.getTextureID());
    copyProgram.shaders->use();
    glUniform1i (copyProgram.image, 0);
    // Uses the buffer's size rather than the window's: at 1001 px the buffer is 501 wide and the
    // scale 1 / 1002, so each texel spans exactly two device pixels and the last is cut by the
    // window's edge.
    glUniform2f (copyProgram.imageScale, 1.0f / ((float) plasmaBuffer.getWidth() * scale),
                 1.0f / ((float) plasmaBuffer.getHeight() * scale));
    drawQuad (copyProgram);
    glBindTexture (GL_TEXTURE_2D, 0);
}

void ShaderBackground::renderOpenGL()
{
    using namespace juce::gl;
    ++framesDrawn;

    // Scissoring left on would limit the clear and the plasma to part of the window, and blending
    // could mix them with old pixels.
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_BLEND);

    // The plasma covers the whole frame opaquely; only without it is the frame cleared (a pass
    // over every pixel the software renderers pay for).
    if (backgroundProgram.shaders == nullptr || targetComponent == nullptr)
    {
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
    }
    else
    {
        // The framework sets the viewport to the target's size in device pixels.
        GLint viewport[4] = {};
        glGetIntegerv (GL_VIEWPORT, viewport);

        if (viewport[2] != deviceWidth || viewport[3] != deviceHeight)
        {
            deviceWidth = viewport[2];
            deviceHeight = viewport[3];
            // The buffer was drawn for the old size, so this frame has to draw it again.
            plasmaCurrent = false;
        }

        juce::Rectangle<int> clip;

        {
            const juce::ScopedLock sl (lock);
            // Copied so that the lock is not held while drawing; assigning to the member lets it
            // reuse its storage from frame to frame.
            frameCircles = circles;
            clip = clipArea;
        }

        // A new size, or a request that came too late for its own work: the plasma is drawn here.
        if (! plasmaCurrent || plasmaWanted.exchange (false))
            plasmaCurrent = drawPlasmaIntoBuffer (elapsedSeconds());

        const auto scale = context.getRenderingScale();

        if (plasmaCurrent)
        {
            drawPlasmaBuffer();
        }
        else
        {
            // Without a buffer the plasma is drawn straight into the window, every frame.
            plasmaSeconds = elapsedSeconds();
            const auto frame = frameGeometry (deviceWidth, deviceHeight, scale, plasmaSeconds, {});
            backgroundProgram.shaders->use();
            glUniform2f (backgroundProgram.resolution, frame.width, frame.height);
            glUniform1f (backgroundProgram.time, frame.time);
            drawQuad (backgroundProgram);
        }

        // The halos use the time of the plasma on screen, not the clock, so a frame begun for a
        // widget change does not move them ahead of it.
        const auto frame = frameGeometry (deviceWidth, deviceHeight, scale, plasmaSeconds, clip);

        // If only the halo program failed, the plasma and the widgets are still drawn.
        if (circleProgram.shaders != nullptr && ! frameCircles.empty())
        {
            if (frame.scissored)
            {
                glEnable (GL_SCISSOR_TEST);
                glScissor (frame.scissor.getX(), frame.scissor.getY(), frame.scissor.getWidth(),
                           frame.scissor.getHeight());
            }

            glEnable (GL_BLEND);
            // Alpha is the disc's coverage, so a rim pixel with m = 0.5 is half disc and half
            // plasma.
            glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

            circleProgram.shaders->use();
            glUniform2f (circleProgram.resolution, frame.width, frame.height);
            glUniform1f (circleProgram.time, frame.time);

            for (const auto& circle : frameCircles)
            {
                const auto halo = haloUniforms (circle, scale, frame.height);
                glUniform2f (circleProgram.centre, halo.centre.x, halo.centre.y);
                glUniform1f (circleProgram.radius, halo.radius);
                glUniform3f (circleProgram.tint, halo.red, halo.green, halo.blue);
                drawQuad (circleProgram);
            }

            // Both are switched off again so that neither the clip area nor the halo blending
            // carries over to the widgets.
            glDisable (GL_BLEND);
            glDisable (GL_SCISSOR_TEST);
        }

        glUseProgram (0);
    }

    if (widgetLayer != nullptr)
    {
        GLint viewport[4] = {};
        // Read again because the branch that only clears the frame does not measure the viewport.
        glGetIntegerv (GL_VIEWPORT, viewport);
        widgetLayer->drawOnRenderThread (context, viewport[2], viewport[3]);
        glUseProgram (0);
    }

    if (onFrameDrawn != nullptr)
        onFrameDrawn();
}
