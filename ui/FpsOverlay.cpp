/*
 * Counts recordFrame calls over windows of at least 1000 ms and keeps the finished window's count
 * as a pre-drawn label. A finished window, a resize and a paint at a new pixel scale each lead to
 * rebuildOverlayImage, which draws from shownFps, imageScale and the current size, so those must
 * be set before it runs. Between rebuilds, paint only stretches the stored image over the
 * component.
 */
#include "ui/FpsOverlay.h"

#include <cmath>

namespace
{
const juce::Colour kBackground { 0xff05070a };
const juce::Colour kOutline { 0xff252d3a };
constexpr double kWindowMs = 1000.0;
constexpr float kCornerRadius = 4.0f;
constexpr int kTextInsetX = 8;
constexpr int kTextInsetY = 2;
constexpr float kMaxScale = 16.0f;

// NaN, infinite, zero and negative scales become 1; larger ones stop at 16, which bounds the
// image's memory.
float usableScale (float scale)
{
    return std::isfinite (scale) && scale > 0.0f ? juce::jmin (scale, kMaxScale) : 1.0f;
}
} // namespace

//==============================================================================
FpsOverlay::FpsOverlay (bramble::UiClock& c) : clock (c)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

void FpsOverlay::recordFrame()
{
    ++frameCount;
    const auto now = clock.nowMs();

    // Zero stands for "no window yet": the first tick opens the window and is itself counted in
    // it.
    if (windowStartMs <= 0.0)
        windowStartMs = now;

    if (now - windowStartMs < kWindowMs)
        return;

    // The raw count is shown, not divided by the elapsed time: 30 ticks in a 1020 ms window read
    // as 30.
    shownFps = frameCount;
    frameCount = 0;
    windowStartMs = now;
    rebuildOverlayImage();
    repaint();
}

void FpsOverlay::resized()
{
    rebuildOverlayImage();
}

void FpsOverlay::paint (juce::Graphics& g)
{
    const auto scale = usableScale (g.getInternalContext().getPhysicalPixelScaleFactor());

    if (scale != imageScale)
    {
        imageScale = scale;
        rebuildOverlayImage();
    }

    // Stretching by the image's real size hides rounding: 61 wide at scale 1.25 gives 76 pixels,
    // drawn back at 61/76 to fill exactly 61.
    if (overlayImage.isValid())
        g.drawImageTransformed (overlayImage, juce::AffineTransform::scale ((float) getWidth() / (float) overlayImage.getWidth(),
                                                                            (float) getHeight() / (float) overlayImage.getHeight()));
    else
        g.fillAll (kBackground);
}

void FpsOverlay::rebuildOverlayImage()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    // The pixels start uncleared, so the fillAll below has to come before any other drawing.
    overlayImage = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) w * imageScale)),
                                juce::jmax (1, juce::roundToInt ((float) h * imageScale)), false);
    juce::Graphics g (overlayImage);
    g.addTransform (juce::AffineTransform::scale ((float) overlayImage.getWidth() / (float) w,
                                                  (float) overlayImage.getHeight() / (float) h));
    g.fillAll (kBackground);
    g.setColour (kOutline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0), kCornerRadius, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (juce::String (shownFps) + " fps", getLocalBounds().reduced (kTextInsetX, kTextInsetY),
                juce::Justification::centredLeft, true);
}
