#pragma once

#include <juce_opengl/juce_opengl.h>

#include <functional>
#include <vector>

//==============================================================================
/**
    The widgets of an OpenGL context's target, painted in software where they changed and
    drawn by the render thread over what it drew itself. The framework's own widget painting
    runs its OpenGL 2D renderer on the render thread while it holds the message thread's lock,
    which on a software renderer costs milliseconds a frame and keeps key presses waiting; this
    paints on the message thread at the software renderer's cost, and the render thread never
    takes the message thread's lock. The context must have its own widget painting turned off.

    Each child of the target gets a cached image of ours that records where it repaints (and
    keeps the repaint from reaching the context); moves, visibility changes, children added or
    removed and the target's own resizing are followed through listeners. The changed areas are
    painted once per message loop pass into one image of the target's size in device pixels.

    Message thread: construction, destruction and all the following and painting; the render
    thread: the two calls named after it. The image and the areas waiting for upload are shared
    under a lock that the message thread holds while it paints changed areas into the image and
    the render thread while it uploads them.
*/
class WidgetLayer : private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    /** Follows target's children from now on and paints them; requestFrame asks the context
        for a frame after each paint. Message thread. */
    WidgetLayer (juce::Component& target, std::function<void()> requestFrame);

    /** Gives the children back their own painting. The render thread must have stopped using
        this (the context detached). Message thread. */
    ~WidgetLayer() override;

    /** Uploads what changed since the last frame and draws the layer over the frame of
        deviceWidth x deviceHeight pixels. Render thread, with the context active. */
    void drawOnRenderThread (juce::OpenGLContext& context, int deviceWidth, int deviceHeight);

    /** Frees the layer's texture. Render thread, as its context closes. */
    void releaseOnRenderThread();

private:
    class ChildRecorder;

    // Message thread: marks areas of the target (logical pixels) and paints what is marked.
    void markDirty (juce::Rectangle<int> area);
    void markAllDirty();
    void paintPending();

    void handleAsyncUpdate() override;
    void componentChildrenChanged (juce::Component&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    void followChildren();
    void forget (ChildRecorder&);
    void stopFollowing (bool repaintTarget);
    float deviceScale() const;

    juce::Component* target;
    const std::function<void()> requestFrame;

    // Message thread.
    std::vector<ChildRecorder*> recorders;
    juce::RectangleList<int> dirty;

    // Shared under lock.
    juce::CriticalSection lock;
    juce::Image image;
    juce::RectangleList<int> pendingUpload; // device pixels

    // Render thread. A texture of another size than the image (none: 0 x 0) is uploaded whole.
    GLuint texture = 0;
    int textureWidth = 0, textureHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetLayer)
};
