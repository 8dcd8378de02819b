#include "ui/WidgetLayer.h"

#include <algorithm>

//==============================================================================
/** A child's cached image: paints the child as the framework would without one, and tells the
    layer where the child repaints instead of passing the repaint on to the target. Owned by the
    child (the framework deletes it with the child or when it is replaced). */
class WidgetLayer::ChildRecorder : public juce::CachedComponentImage, private juce::ComponentListener
{
public:
    ChildRecorder (WidgetLayer& layerToTell, juce::Component& childToFollow)
        : layer (&layerToTell), child (childToFollow), lastBounds (childToFollow.getBounds())
    {
        child.addComponentListener (this);
    }

    ~ChildRecorder() override
    {
        if (following)
            child.removeComponentListener (this);

        if (layer != nullptr)
            layer->forget (*this);
    }

    void paint (juce::Graphics& g) override { child.paintEntireComponent (g, false); }

    bool invalidateAll() override
    {
        if (layer != nullptr)
            layer->markDirty (child.getBounds());

        return false;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        if (layer != nullptr)
            layer->markDirty (area.translated (child.getX(), child.getY()).getIntersection (child.getBounds()));

        return false;
    }

    void releaseResources() override {}

    juce::Component& getChild() const noexcept { return child; }

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override
    {
        if (layer != nullptr)
        {
            layer->markDirty (lastBounds);
            layer->markDirty (child.getBounds());
        }

        lastBounds = child.getBounds();
    }

    void componentVisibilityChanged (juce::Component&) override
    {
        if (layer != nullptr)
            layer->markDirty (child.getBounds());
    }

    // The framework deletes a child's cached image after its listener list: the recorder lets
    // go of both here.
    void componentBeingDeleted (juce::Component&) override
    {
        child.removeComponentListener (this);
        following = false;

        if (layer != nullptr)
        {
            layer->markDirty (child.getBounds());
            layer->forget (*this);
            layer = nullptr;
        }
    }

    WidgetLayer* layer;
    bool following = true;
    juce::Component& child;
    juce::Rectangle<int> lastBounds;
};

//==============================================================================
WidgetLayer::WidgetLayer (juce::Component& targetToPaint, std::function<void()> requestFrameToUse)
    : target (&targetToPaint), requestFrame (std::move (requestFrameToUse))
{
    target->addComponentListener (this);
    followChildren();

    // Painted at once, so that a context attached next has the widgets in its first frame.
    markAllDirty();
    paintPending();
}

WidgetLayer::~WidgetLayer()
{
    cancelPendingUpdate();
    stopFollowing (true);
}

void WidgetLayer::stopFollowing (bool repaintTarget)
{
    if (target == nullptr)
        return;

    target->removeComponentListener (this);

    // Removing a child's cached image deletes its recorder, which forgets itself.
    for (auto* recorder : std::vector<ChildRecorder*> (recorders))
        recorder->getChild().setCachedComponentImage (nullptr);

    jassert (recorders.empty());

    if (repaintTarget)
        target->repaint();

    target = nullptr;
}

void WidgetLayer::followChildren()
{
    if (target == nullptr)
        return;

    // A child taken out of the target paints and repaints on its own again.
    for (auto* recorder : std::vector<ChildRecorder*> (recorders))
        if (auto& child = recorder->getChild(); child.getParentComponent() != target)
            child.setCachedComponentImage (nullptr);

    // A child with a cached image of its own is painted with the rest, but its own repaints are
    // not followed; the program has none.
    for (auto* child : target->getChildren())
    {
        if (child->getCachedComponentImage() != nullptr)
            continue;

        auto* recorder = new ChildRecorder (*this, *child);
        recorders.push_back (recorder);
        child->setCachedComponentImage (recorder);
    }
}

void WidgetLayer::forget (ChildRecorder& recorder)
{
    recorders.erase (std::remove (recorders.begin(), recorders.end(), &recorder), recorders.end());
}

//==============================================================================
void WidgetLayer::markDirty (juce::Rectangle<int> area)
{
    if (target == nullptr)
        return;

    area = area.getIntersection (target->getLocalBounds());

    if (area.isEmpty())
        return;

    dirty.add (area);

    // Many small areas cost the clip more than their union costs in pixels.
    if (dirty.getNumRectangles() > 64)
        dirty.consolidate();

    triggerAsyncUpdate();
}

void WidgetLayer::markAllDirty()
{
    if (target != nullptr)
        markDirty (target->getLocalBounds());
}

void WidgetLayer::handleAsyncUpdate()
{
    paintPending();
}

float WidgetLayer::deviceScale() const
{
    // As the context sizes its viewport: the scale of the display the window is on.
    if (auto* top = target->getTopLevelComponent(); top != nullptr && top->getPeer() != nullptr)
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (top->getScreenBounds()))
            return (float) display->scale;

    return 1.0f;
}

void WidgetLayer::paintPending()
{
    cancelPendingUpdate();

    if (target == nullptr || dirty.isEmpty())
        return;

    const auto scale = deviceScale();
    const auto deviceArea = target->getLocalBounds() * scale;

    if (deviceArea.isEmpty())
        return;

    {
        const juce::ScopedLock sl (lock);

        if (image.getWidth() != deviceArea.getWidth() || image.getHeight() != deviceArea.getHeight())
        {
            image = juce::Image (juce::Image::ARGB, deviceArea.getWidth(), deviceArea.getHeight(), true, juce::SoftwareImageType());
            dirty = target->getLocalBounds();
        }

        juce::Graphics g (image);
        auto& context = g.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));
        context.clipToRectangleList (dirty);
        context.setFill (juce::Colours::transparentBlack);
        context.fillRect (target->getLocalBounds(), true);
        context.setFill (juce::Colours::black);
        target->paintEntireComponent (g, true);

        for (const auto& area : dirty)
            pendingUpload.add ((area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds()));

        if (pendingUpload.getNumRectangles() > 64)
            pendingUpload.consolidate();
    }

    dirty.clear();

    if (requestFrame != nullptr)
        requestFrame();
}

//==============================================================================
void WidgetLayer::componentChildrenChanged (juce::Component&)
{
    followChildren();
    markAllDirty();
}

void WidgetLayer::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        markAllDirty();
}

void WidgetLayer::componentVisibilityChanged (juce::Component&)
{
    markAllDirty();
}

void WidgetLayer::componentBeingDeleted (juce::Component&)
{
    cancelPendingUpdate();
    stopFollowing (false);
}

//==============================================================================
void WidgetLayer::drawOnRenderThread (juce::OpenGLContext& context, int deviceWidth, int deviceHeight)
{
    using namespace juce::gl;

    {
        const juce::ScopedLock sl (lock);

        if (! image.isValid())
            return;

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        glActiveTexture (GL_TEXTURE0);

        if (texture == 0)
            glGenTextures (1, &texture);

        glBindTexture (GL_TEXTURE_2D, texture);
        glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei (GL_UNPACK_ROW_LENGTH, pixels.lineStride / pixels.pixelStride);

        if (textureWidth != image.getWidth() || textureHeight != image.getHeight())
        {
            glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, image.getWidth(), image.getHeight(), 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data);
            textureWidth = image.getWidth();
            textureHeight = image.getHeight();
        }
        else
        {
            for (const auto& area : pendingUpload)
                glTexSubImage2D (GL_TEXTURE_2D, 0, area.getX(), area.getY(), area.getWidth(), area.getHeight(), GL_BGRA,
                                 GL_UNSIGNED_BYTE, pixels.getPixelPointer (area.getX(), area.getY()));
        }

        pendingUpload.clear();
        glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
    }

    // The image's top row is the texture's first: drawn upside down to the framework's own
    // buffers, whose first row is the bottom.
    const juce::Rectangle<int> bounds (textureWidth, textureHeight);
    context.copyTexture (bounds, bounds, deviceWidth, deviceHeight, true);
    glBindTexture (GL_TEXTURE_2D, 0);
    glDisable (GL_BLEND);
}

void WidgetLayer::releaseOnRenderThread()
{
    using namespace juce::gl;

    if (texture != 0)
        glDeleteTextures (1, &texture);

    texture = 0;
    textureWidth = textureHeight = 0;
}
