#pragma once

#include "ui/ShaderBackground.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

namespace bramble::screenshot
{

//==============================================================================
/**
    Draws the main window's animated background and ring halos into an off-screen frame buffer
    of a hidden OpenGL context, for the screenshot run. The context belongs to an 8 x 8 window
    far off the screen; it runs only the jobs posted to it, and the message thread waits for each
    job for at most the time-out.

    Without an X display nothing is created and every pass fails at once: the framework's
    context cannot be made without one. A job that does not finish in time is a failed pass, and
    the context is not waited for again: it never started.

    Message thread only, except where noted.
*/
class OffscreenRenderer : private juce::OpenGLRenderer
{
public:
    static constexpr int kJobTimeoutMs = 10000;

    /** Makes the window and attaches the context when a display exists. */
    explicit OffscreenRenderer (ShaderBackground::ShaderSources sources = ShaderBackground::defaultSources(),
                                int jobTimeoutMs = kJobTimeoutMs);

    /** Frees the programs on the render thread, detaches the context, removes the window. */
    ~OffscreenRenderer() override;

    /** True when DISPLAY names a display and the desktop has one. */
    static bool isDisplayAvailable();

    /** The background at time seconds and the halos of circles (component pixels, scaled by
        scale), width x height, opaque, top row first; an invalid image when the pass failed.
    */
    juce::Image renderBackground (int width, int height, float scale, float time,
                                  const std::vector<ShaderBackground::Circle>& circles);

private:
    struct Pass;

    void newOpenGLContextCreated() override {}
    void renderOpenGL() override {}
    void openGLContextClosing() override;

    bool waitForAttachment();

    // OpenGL thread.
    bool ensureShaders (juce::OpenGLContext& context);
    void render (juce::OpenGLContext& context, Pass& pass);
    void drawQuad (const juce::OpenGLShaderProgram& program);

    const ShaderBackground::ShaderSources sources;
    const int jobTimeoutMs;

    juce::Component host;
    juce::OpenGLContext context;
    bool attached = false;
    bool stalled = false;

    // OpenGL thread.
    std::unique_ptr<juce::OpenGLShaderProgram> backgroundProgram;
    std::unique_ptr<juce::OpenGLShaderProgram> circleProgram;
    GLuint quadBuffer = 0;
    bool built = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OffscreenRenderer)
};

} // namespace bramble::screenshot
