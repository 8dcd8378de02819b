/*
 * Lights a pad when it is tapped or struck, lets the glow decay in steps, and draws the face and
 * label from it. A tap and a strike both set glow, repaint and start a fade, but a tap also
 * reports its velocity. While the glow lasts, a tick lowers it and schedules the next one on the
 * clock. Starting a fade or setting a display state moves fadeGeneration on, which cuts off ticks
 * still pending. Painting derives the gradient from the current glow and hover, and the label
 * colour is chosen against that same gradient.
 */
#include "ui/PadGridPad.h"

#include "ui/BrambleLookAndFeel.h"
#include "ui/ContrastRatio.h"

#include <cmath>

namespace
{
constexpr float kNoFunctionVelocity = 0.9f;
constexpr float kCornerRadius = 12.0f;
constexpr float kFaceShade = 0.16f;
constexpr float kHitReach = 1.05f;
constexpr float kHitTopBrighten = 0.06f;
constexpr float kHitBottomDarken = 0.1f;
constexpr float kLabelAlpha = 0.85f;
constexpr float kLabelHeightFraction = 0.16f;
constexpr float kLabelMinHeight = 11.0f;
constexpr float kLabelNarrowMinHeight = 9.0f;
constexpr float kLabelMaxHeight = 18.0f;
constexpr int kLabelInsetX = 8;
constexpr int kLabelNarrowInsetX = 4;
constexpr float kMinLabelContrast = 4.5f;
constexpr int kLabelInsetY = 6;

// Not a number needs its own test: it compares false with both limits, so jlimit would hand it
// back unchanged.
float glowWithin (float value, float lowest)
{
    return std::isnan (value) ? lowest : juce::jlimit (lowest, 1.0f, value);
}
} // namespace

//==============================================================================
PadGridComponent::Pad::Pad (int padIndex, juce::String padLabel, HitCallback hitCallback, VelocityFunction velocityFunction)
    : index (padIndex), label (std::move (padLabel)), onHit (std::move (hitCallback)), velocityFor (std::move (velocityFunction))
{
    // The pad takes clicks itself, while child components would get none.
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void PadGridComponent::Pad::strike (float strength)
{
    // Weak strengths are raised so that the flash is visible: 0.2 glows at 0.4.
    glow = glowWithin (strength, kMinimumGlow);
    repaintWithGlow();
    startFading();
}

juce::Rectangle<int> PadGridComponent::Pad::getGlowArea() const
{
    const auto b = getBounds();
    // In the parent's coordinates: a 100 x 80 pad at (20, 30) gives (2, 12) with size 136 x 116.
    return { b.getX() - kGlowMargin, b.getY() - kGlowMargin, juce::jmax (0, b.getWidth() + 2 * kGlowMargin),
             juce::jmax (0, b.getHeight() + 2 * kGlowMargin) };
}

void PadGridComponent::Pad::repaintWithGlow()
{
    // The halo lies outside the pad's own bounds, so repainting the pad alone would leave it
    // stale.
    if (auto* parent = getParentComponent())
        parent->repaint (getGlowArea());
    else
        repaint();
}

void PadGridComponent::Pad::setLabel (const juce::String& newLabel)
{
    if (newLabel == label)
        return;

    label = newLabel;
    repaint();
}

void PadGridComponent::Pad::setDisplayState (float newGlow, bool hovered)
{
    // Unlike a strike, this allows a glow below kMinimumGlow, down to a dark pad.
    glow = std::isnan (newGlow) ? 0.0f : juce::jlimit (0.0f, 1.0f, newGlow);
    hover = hovered;
    fading = false;
    // A tick may already be scheduled; the new generation keeps it from dimming the glow just set.
    ++fadeGeneration;
    repaint();
}

//==============================================================================
void PadGridComponent::Pad::startFading()
{
    fading = true;
    // Must come before scheduling, which captures the number. Without it, a second tap during a
    // fade would leave two chains of ticks running, and the pad would fade twice as fast.
    ++fadeGeneration;
    scheduleFadeTick();
}

void PadGridComponent::Pad::scheduleFadeTick()
{
    // The SafePointer turns null if the pad is deleted before the tick arrives, as when the grid
    // is rebuilt.
    clock->callAfterDelay (kFadeIntervalMs, [pad = juce::Component::SafePointer<Pad> (this), generation = fadeGeneration] {
        if (pad != nullptr && pad->fading && pad->fadeGeneration == generation)
            pad->fadeTick();
    });
}

void PadGridComponent::Pad::fadeTick()
{
    // From 1.0 the eighth tick reaches 0, after about 264 ms; from 0.4 the fourth does.
    const auto next = glow - kFadeStep;

    if (next <= 0.0f)
    {
        glow = 0.0f;
        fading = false;
    }
    else
    {
        glow = next;
        // The generation is unchanged here, so the next tick still counts as part of this fade.
        scheduleFadeTick();
    }

    repaintWithGlow();
}

//==============================================================================
void PadGridComponent::Pad::mouseDown (const juce::MouseEvent& e)
{
    const auto velocity = velocityFor != nullptr ? velocityFor (e, getLocalBounds().toFloat()) : kNoFunctionVelocity;
    // Only the glow is raised to the minimum: a velocity of 0.15 is reported as 0.15 but glows at
    // 0.4.
    glow = velocityFor != nullptr ? glowWithin (velocity, kMinimumGlow) : kNoFunctionVelocity;
    repaintWithGlow();
    startFading();

    if (onHit != nullptr)
        onHit (index, velocity);
}

void PadGridComponent::Pad::mouseEnter (const juce::MouseEvent& e)
{
    // A finger does not hover, so a touch must not switch the hover look on.
    if (! e.source.isMouse())
        return;

    hover = true;
    repaint();
}

void PadGridComponent::Pad::mouseExit (const juce::MouseEvent& e)
{
    if (! e.source.isMouse())
        return;

    hover = false;
    repaint();
}

// The hit was reported on the press, and the fade runs on whether or not the pad is still held.
void PadGridComponent::Pad::mouseUp (const juce::MouseEvent&) {}

//==============================================================================
void PadGridComponent::Pad::paint (juce::Graphics& g)
{
    const auto [top, bottom] = faceColours();
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, bounds.getHeight(), false));
    g.fillRoundedRectangle (bounds, kCornerRadius);

    const auto line = getLabelText();
    g.setColour (line.colour);
    g.setFont (line.font);
    g.drawText (line.text, line.area, line.justification, true);
}

// Builds the face in layers: the panel's shade, then hover, then the hit colour over both. At full
// hit the hover look no longer shows.
std::pair<juce::Colour, juce::Colour> PadGridComponent::Pad::faceColours() const
{
    const auto lit = juce::jlimit (0.0f, 1.0f, glow);
    juce::Colour top, bottom;

    if (const auto* lf = dynamic_cast<const BrambleLookAndFeel*> (&getLookAndFeel()))
    {
        const auto* parent = getParentComponent();
        // The pad samples the panel's gradient at its own place, so its shade follows the panel
        // behind it. In a parent 400 high, a pad at y 100 and 100 high takes the colours at 0.25
        // and 0.5. Without a parent it spans the whole gradient, 0 to 1.
        const auto padTop = parent != nullptr ? (float) getY() : 0.0f;
        const auto parentHeight = (float) juce::jmax (1, parent != nullptr ? parent->getHeight() : getHeight());
        top = lf->panelColourAt (padTop / parentHeight).darker (kFaceShade);
        bottom = lf->panelColourAt ((padTop + (float) getHeight()) / parentHeight).darker (kFaceShade);
    }
    else
    {
        top = bottom = findColour (juce::TextButton::buttonColourId).darker (kFaceShade);
    }

    if (hover)
    {
        top = top.brighter (kFaceShade);
        bottom = bottom.brighter (kFaceShade);
    }

    if (lit > 0.0f)
    {
        // The reach above 1 gives the full hit colour from a glow of about 0.95; a glow of 0.4
        // mixes in 0.42 of it.
        const auto t = juce::jmin (kHitReach * lit, 1.0f);
        const juce::Colour hit (kHitColour);
        top = top.interpolatedWith (hit.brighter (kHitTopBrighten), t);
        bottom = bottom.interpolatedWith (hit.darker (kHitBottomDarken), t);
    }

    return { top, bottom };
}

juce::Colour PadGridComponent::Pad::getLabelFace() const
{
    const auto [top, bottom] = faceColours();
    return top.interpolatedWith (bottom, 0.5f);
}

DrawnText PadGridComponent::Pad::getLabelText() const
{
    // A pad 100 high gets a 16 px font; one 50 high would get 8 and is raised to 11.
    juce::Font font (juce::jlimit (kLabelMinHeight, kLabelMaxHeight, kLabelHeightFraction * (float) getHeight()));
    const auto width = font.getStringWidthFloat (label);
    const auto areaWith = [this] (int insetX) {
        return juce::Rectangle<int> (insetX, kLabelInsetY, juce::jmax (0, getWidth() - 2 * insetX), juce::jmax (0, getHeight() - 2 * kLabelInsetY)).toFloat();
    };

    // A long name on a narrow pad takes a smaller font, then the narrower margins, before its
    // end is cut.
    auto area = areaWith (kLabelInsetX);

    if (width > area.getWidth() && width > 0.0f)
    {
        // Scales the font by the overflow: at 16 px, a 120 px label in 80 px of room drops to
        // about 10.7. A 200 px label would need 6.4 and stops at 9, so the width is measured
        // again.
        font.setHeight (juce::jmax (kLabelNarrowMinHeight, font.getHeight() * area.getWidth() / width));

        if (font.getStringWidthFloat (label) > area.getWidth())
            area = areaWith (kLabelNarrowInsetX);
    }

    // The look's label where it reads on the face, else white, else black: on any face one
    // of those two reaches the contrast.
    const auto face = getLabelFace();
    auto colour = findColour (juce::TextButton::textColourOffId).withMultipliedAlpha (kLabelAlpha);

    // Each pass tests the colour chosen so far, not the candidate, so black is taken only after
    // white has failed too. The label is translucent, so its contrast is measured as blended over
    // the face.
    for (const auto other : { juce::Colours::white, juce::Colours::black })
        if (bramble::contrastRatio (face.overlaidWith (colour), face) < kMinLabelContrast)
            colour = other;

    return { label, font, area, juce::Justification::centred, colour };
}
