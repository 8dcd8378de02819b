#pragma once

#include "ui/UiClock.h"
#include "ui/WidgetLayer.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/**
    The main window's animated backdrop, drawn with OpenGL: a slow dark-blue plasma over the
    whole target and, behind each track tile's ring, an opaque disc with a soft halo in the
    track's colour. It owns the OpenGL context that is attached to the target; the framework
    calls it on its OpenGL render thread. The target's widgets are painted in software on the
    message thread where they change (WidgetLayer) and drawn over the result on the render
    thread, which never takes the message thread's lock.

    The message thread sets the halos and the area they are confined to; the render thread
    copies both once per frame under a lock that no other code takes. The plasma is drawn only
    when the owner asks for a frame (triggerRepaint), at half resolution into a frame buffer of
    its own; every frame, also one begun because a widget of the target repaints, copies that
    buffer to the window and draws the halos and the widgets over it.
*/
class ShaderBackground : private juce::OpenGLRenderer
{
public:
    /** One ring halo: centre and radius in the target's logical pixels (y downwards); only the
        tint's red, green and blue are used. The halo is drawn 1.1 times the radius. */
    struct Circle
    {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
        juce::Colour tint;
    };

    /** The GLSL texts of the plasma program and the halo program. */
    struct ShaderSources
    {
        juce::String plasmaVertex;
        juce::String plasmaFragment;
        juce::String haloVertex;
        juce::String haloFragment;
    };

    // The shader texts (GLSL 1.20). The plasma's vertex stage passes the attribute "p" through
    // as the clip-space position; its fragment stage reads "resolution" (device pixels) and
    // "time" (seconds). The halo's vertex stage scales "p" by "circleRadius" around
    // "circleCentre" (device pixels, y upwards) and maps it to clip space through "resolution";
    // its fragment stage reads "circleCentre", "circleRadius", "time" and "tint" (a vec3) and
    // writes the disc's coverage as alpha.
    static const char* const kPlasmaVertexShader;
    static const char* const kPlasmaFragmentShader;
    static const char* const kHaloVertexShader;
    static const char* const kHaloFragmentShader;

    static ShaderSources defaultSources();

    /** The animation repeats after 20 pi seconds: every time coefficient of the shaders is a
        multiple of 0.1 radian per second. */
    static constexpr double kTimePeriodSeconds = 62.83185307179586;

    /** The halo's radius over the ring's. */
    static constexpr float kHaloScale = 1.1f;

    /** The clock's reading at construction is time 0. The clock is read on the OpenGL thread, so
        it must be safe to read there (the framework's clock is). Message thread.
    */
    explicit ShaderBackground (bramble::UiClock& clock = bramble::UiClock::framework(),
                               ShaderSources sources = defaultSources());

    /** Detaches the context first, so that the render thread has stopped before the halos and
        the programs go. Message thread. */
    ~ShaderBackground() override;

    /** Makes this the renderer of its context and attaches the context to target, whose size is
        the drawing size. Message thread. */
    void attachTo (juce::Component& target);

    /** Detaches the context; the target then paints itself again. Message thread. */
    void detach();

    /** True while the context draws on the showing target, under the target's own paint.
        Message thread. */
    bool isAttached() const noexcept { return context.isAttached(); }

    /** Replaces the halos, drawn in list order. Circles with a coordinate or radius that is not
        finite, or a negative radius, are left out (the first time with a log line). Message
        thread; holds the lock only to move the list in.
    */
    void setCircles (std::vector<Circle> newCircles);

    /** The area halos are confined to, in the target's logical pixels; empty means anywhere.
        Message thread. */
    void setClipArea (juce::Rectangle<int> area);

    /** Asks for one new frame with the plasma drawn anew; nothing while the target is hidden.
        Message thread. */
    void triggerRepaint();

    /** Tells whether any of the target's window can be seen. While it cannot, requests draw
        nothing; shown again, the background asks for a fresh frame. Message thread. */
    void setShown (bool shown);

    /** What setShown last said; true until it is called. Message thread. */
    bool isShown() const noexcept { return shown; }

    /** Called on the OpenGL thread after each frame is drawn, the target's widgets included;
        set it before attachTo. Tests and benchmarks read the frame back here.
    */
    std::function<void()> onFrameDrawn;

    /** Frames drawn since construction, for measuring what each one costs. Any thread. */
    int getFramesDrawn() const noexcept { return framesDrawn.load(); }

    /** Times the plasma was drawn since construction (at most once per request). Any thread. */
    int getPlasmasDrawn() const noexcept { return plasmasDrawn.load(); }

    /** True while the context's plasma program is built, so that a request draws the plasma.
        Any thread. */
    bool canDrawPlasma() const noexcept { return plasmaProgramBuilt.load(); }

    /** The plasma's buffer is this many times smaller than the window on each side. */
    static constexpr int kPlasmaDownscale = 2;

    //==============================================================================
    /** What a frame draws with, in device pixels with y upwards. */
    struct FrameGeometry
    {
        float width = 0.0f;
        float height = 0.0f;
        float time = 0.0f;
        bool scissored = false;
        juce::Rectangle<int> scissor;
    };

    /** The uniforms of one halo. */
    struct HaloUniforms
    {
        juce::Point<float> centre;
        float radius = 0.0f;
        float red = 0.0f;
        float green = 0.0f;
        float blue = 0.0f;
    };

    /** The frame of a target deviceWidth x deviceHeight device pixels at scale (device pixels
        per logical one), elapsedSeconds after the start, with halos confined to clipArea
        (logical pixels, y downwards; empty: not confined). */
    static FrameGeometry frameGeometry (int deviceWidth, int deviceHeight, double scale, double elapsedSeconds,
                                        juce::Rectangle<int> clipArea);

    /** The uniforms of circle in a frame of deviceHeight device pixels at scale. */
    static HaloUniforms haloUniforms (const Circle& circle, double scale, float deviceHeight);

    /** False for a circle with a field that is not finite or a negative radius. */
    static bool isDrawable (const Circle& circle);

private:
    struct Program
    {
        std::unique_ptr<juce::OpenGLShaderProgram> shaders;
        GLint position = -1;
        GLint resolution = -1;
        GLint time = -1;
        GLint centre = -1;
        GLint radius = -1;
        GLint tint = -1;
        GLint image = -1;
        GLint imageScale = -1;
    };

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    Program buildProgram (const juce::String& vertex, const juce::String& fragment, const char* name,
                          std::atomic<bool>& failureLogged);
    void drawQuad (const Program& program);
    void drawRequestedPlasma();
    bool drawPlasmaIntoBuffer (double elapsedSeconds);
    void drawPlasmaBuffer();
    double elapsedSeconds() const;

    bramble::UiClock& clock;
    const ShaderSources sources;

    juce::Component* targetComponent = nullptr;
    juce::OpenGLContext context;

    // Made before the context is attached and destroyed after it is detached: the render thread
    // uses it only in between.
    std::unique_ptr<WidgetLayer> widgetLayer;

    // OpenGL thread.
    Program backgroundProgram;
    Program circleProgram;
    Program copyProgram;
    GLuint quadBuffer = 0;
    juce::OpenGLFrameBuffer plasmaBuffer;
    int deviceWidth = 0, deviceHeight = 0;
    bool plasmaCurrent = false;
    double plasmaSeconds = 0.0;
    std::vector<Circle> frameCircles;
    std::atomic<bool> backgroundFailureLogged { false };
    std::atomic<bool> circleFailureLogged { false };
    std::atomic<bool> copyFailureLogged { false };
    std::atomic<int> framesDrawn { 0 };
    std::atomic<int> plasmasDrawn { 0 };
    std::atomic<bool> plasmaProgramBuilt { false };

    // Set by a request, cleared by the render thread when it draws the plasma.
    std::atomic<bool> plasmaWanted { false };

    const double startSeconds;

    juce::CriticalSection lock;
    std::vector<Circle> circles;
    juce::Rectangle<int> clipArea;

    // Message thread.
    bool skippedCircleLogged = false;
    bool shown = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaderBackground)
};
