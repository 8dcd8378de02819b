/*
 * Draws one background frame per call on the render thread of a hidden context and hands it back
 * to the message thread as an image. The constructor puts a tiny window on the desktop and
 * attaches the context to it; renderBackground waits for that attachment, posts a job and waits
 * for the job's signal. The job builds the shaders on first use, draws into a frame buffer of its
 * own and copies the pixels into the shared Pass. Programs and quad buffer belong to the render
 * thread and live until the context closes. A single time-out marks the renderer stalled, and
 * every later call then returns an invalid image at once.
 */
#include "screenshot/OffscreenRenderer.h"

#include "screenshot/ScreenshotLog.h"
#include "ui/ScopedDriverReportsPaused.h"

#include <atomic>

namespace bramble::screenshot
{

namespace
{
constexpr int kHostSize = 8;
constexpr int kHostPosition = -4000;
constexpr int kAttachPollMs = 20;

// The square from -1 to 1 as a four-vertex triangle strip.
constexpr float kQuad[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };

/** A program of the two texts, or null after logging why it could not be built. */
std::unique_ptr<juce::OpenGLShaderProgram> buildProgram (juce::OpenGLContext& context, const juce::String& vertex,
                                                         const juce::String& fragment)
{
    // Compiling and linking stop at the first step that fails, so the logged error is that step's.
    auto program = std::make_unique<juce::OpenGLShaderProgram> (context);

    if (program->addVertexShader (vertex) && program->addFragmentShader (fragment) && program->link())
        return program;

    log ("shader build failed: " + program->getLastError().trim());
    return nullptr;
}
} // namespace

//==============================================================================
/** One background pass, shared with its job: a job that runs after the wait gave up still
    finds everything it touches. */
struct OffscreenRenderer::Pass
{
    int width = 1;
    int height = 1;
    float scale = 1.0f;
    float time = 0.0f;
    std::vector<ShaderBackground::Circle> circles;

    juce::Image image;
    // Stays false on each early return of render, so the waiting side can tell a finished job from
    // a successful one.
    std::atomic<bool> succeeded { false };
    // Signalled once render returns, whether or not it drew anything.
    juce::WaitableEvent done;
};

//==============================================================================
OffscreenRenderer::OffscreenRenderer (ShaderBackground::ShaderSources sourcesToUse, int timeoutMs)
    : sources (std::move (sourcesToUse)), jobTimeoutMs (timeoutMs)
{
    // Without a display the framework's context crashes while it chooses its pixel format.
    if (! isDisplayAvailable())
        return;

    host.setOpaque (true);
    host.setSize (kHostSize, kHostSize);
    host.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    host.setVisible (true);

    if (auto* peer = host.getPeer())
        peer->setBounds ({ kHostPosition, kHostPosition, kHostSize, kHostSize }, false);

    // The renderer and the painting mode have to be set before attachTo, because the framework
    // does not accept a change to them on an attached context.
    context.setRenderer (this);
    context.setComponentPaintingEnabled (false);
    context.setContinuousRepainting (false);
    context.attachTo (host);
    attached = true;
}

OffscreenRenderer::~OffscreenRenderer()
{
    // The render thread frees the programs (openGLContextClosing) before it stops.
    if (attached)
        context.detach();

    if (host.isOnDesktop())
        host.removeFromDesktop();
}

bool OffscreenRenderer::isDisplayAvailable()
{
    // The variable is tested first, so the desktop's displays are not queried when DISPLAY is
    // empty.
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
           && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

//==============================================================================
juce::Image OffscreenRenderer::renderBackground (int width, int height, float scale, float time,
                                                 const std::vector<ShaderBackground::Circle>& circles)
{
    // Attachment and job each get the full time-out, so with 10000 ms a first call can block for
    // about 20 s.
    if (! attached || stalled || ! waitForAttachment())
        return {};

    auto pass = std::make_shared<Pass>();
    // A width or height of zero or less becomes 1, which keeps the frame buffer and the pixel
    // block non-empty.
    pass->width = juce::jmax (1, width);
    pass->height = juce::jmax (1, height);
    pass->scale = scale;
    pass->time = time;
    pass->circles = circles;

    // The final false posts the job without blocking; passing true would wait with no limit and
    // bypass the time-out below.
    context.executeOnGLThread (
        [this, pass] (juce::OpenGLContext& glContext) {
            render (glContext, *pass);
            pass->done.signal();
        },
        false);

    if (! pass->done.wait (jobTimeoutMs))
    {
        // The context has not run a job in all that time; later passes do not wait for it.
        stalled = true;
        return {};
    }

    return pass->succeeded.load() ? pass->image : juce::Image();
}

bool OffscreenRenderer::waitForAttachment()
{
    // The framework attaches a context once its window shows; jobs posted before are lost.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) jobTimeoutMs;

    while (juce::OpenGLContext::getContextAttachedTo (host) == nullptr)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            stalled = true;
            return false;
        }

        // Attachment depends on messages handled by this same thread, so the loop has to keep
        // running; a plain sleep would hold it up. Other pending messages can therefore run inside
        // renderBackground.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kAttachPollMs);
    }

    return true;
}

//==============================================================================
bool OffscreenRenderer::ensureShaders (juce::OpenGLContext& glContext)
{
    using namespace juce::gl;

    if (built)
        return true;

    {
        const ScopedDriverReportsPaused paused;

        // Each program is checked by itself: if only the second one failed, the next pass keeps
        // the first and tries just the second again.
        if (backgroundProgram == nullptr)
            backgroundProgram = buildProgram (glContext, sources.plasmaVertex, sources.plasmaFragment);

        if (circleProgram == nullptr)
            circleProgram = buildProgram (glContext, sources.haloVertex, sources.haloFragment);
    }

    if (backgroundProgram == nullptr || circleProgram == nullptr)
        return false;

    glGenBuffers (1, &quadBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) sizeof (kQuad), kQuad, GL_STATIC_DRAW);
    // Set only after both programs and the buffer exist, so a failed build is tried again by the
    // next pass.
    built = true;
    return true;
}

void OffscreenRenderer::drawQuad (const juce::OpenGLShaderProgram& program)
{
    using namespace juce::gl;

    // Looked up per program, since the linker may give the attribute a different index in each; a
    // negative result means the program has no active input of that name.
    const auto location = glGetAttribLocation (program.getProgramID(), "p");

    if (location < 0)
        return;

    const auto position = (GLuint) location;
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    // The null pointer is an offset of 0 into the bound buffer, so the bind has to come first. Two
    // floats per vertex make four vertices of the eight values.
    glVertexAttribPointer (position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray (position);
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray (position);
}

void OffscreenRenderer::render (juce::OpenGLContext& glContext, Pass& pass)
{
    using namespace juce::gl;

    if (! ensureShaders (glContext))
        return;

    const auto w = pass.width;
    const auto h = pass.height;
    // A local, so its GL objects are freed on this thread while the context is still active.
    juce::OpenGLFrameBuffer frameBuffer;

    if (! frameBuffer.initialise (glContext, w, h) || ! frameBuffer.makeCurrentRenderingTarget())
        return;

    glViewport (0, 0, w, h);
    // A scissor box left enabled would clip both the clear and the quads.
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_BLEND);
    glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);

    // Uniforms go to the program in use, so use() precedes setUniform.
    backgroundProgram->use();
    backgroundProgram->setUniform ("resolution", (GLfloat) w, (GLfloat) h);
    backgroundProgram->setUniform ("time", (GLfloat) pass.time);
    drawQuad (*backgroundProgram);

    if (! pass.circles.empty())
    {
        glEnable (GL_BLEND);
        glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        circleProgram->use();
        circleProgram->setUniform ("resolution", (GLfloat) w, (GLfloat) h);
        circleProgram->setUniform ("time", (GLfloat) pass.time);

        // Halos blend in list order, later ones over earlier ones.
        for (const auto& circle : pass.circles)
        {
            const auto halo = ShaderBackground::haloUniforms (circle, pass.scale, (float) h);
            circleProgram->setUniform ("circleCentre", halo.centre.x, halo.centre.y);
            circleProgram->setUniform ("circleRadius", halo.radius);
            circleProgram->setUniform ("tint", halo.red, halo.green, halo.blue);
            drawQuad (*circleProgram);
        }

        glDisable (GL_BLEND);
    }

    glUseProgram (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);

    juce::HeapBlock<juce::PixelARGB> pixels ((size_t) w * (size_t) h);
    const auto read = frameBuffer.readPixels (pixels, { 0, 0, w, h });
    frameBuffer.releaseAsRenderingTarget();

    if (! read)
        return;

    // The frame buffer's rows come bottom-up; the image's top row is the frame's last.
    juce::Image image (juce::Image::ARGB, w, h, false);
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < h; ++y)
        {
            // With h = 4, image row 0 reads from buffer row 3 and row 3 from row 0.
            const auto* source = pixels.get() + (size_t) (h - 1 - y) * (size_t) w;
            auto* target = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));

            for (int x = 0; x < w; ++x)
            {
                target[x] = source[x];
                // Blending also changes the stored alpha: a halo of alpha 0.5 over an opaque pixel
                // leaves 0.25 + 0.5 = 0.75. Forcing 255 keeps the image opaque.
                target[x].setAlpha (255);
            }
        }
    }

    pass.image = image;
    // Set last, after the image is in place.
    pass.succeeded.exchange (true);
}

void OffscreenRenderer::openGLContextClosing()
{
    using namespace juce::gl;

    if (quadBuffer != 0)
        glDeleteBuffers (1, &quadBuffer);

    quadBuffer = 0;
    backgroundProgram = nullptr;
    circleProgram = nullptr;
    // Clearing the flag with the handles makes a later context build everything afresh instead of
    // using names from the closed one.
    built = false;
}

} // namespace bramble::screenshot
