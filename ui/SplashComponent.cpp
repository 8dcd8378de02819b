#include "ui/SplashComponent.h"

#include "ui/ResourceImage.h"

namespace
{
const juce::Colour kTopColour { 0xff171b24 };
const juce::Colour kBottomColour { 0xff0c0e13 };
const juce::Colour kGlowColour { 0x402fd3b8 };
const juce::Colour kSpinnerTrackColour { 0x262fd3b8 };
const juce::Colour kSpinnerColour { 0xff2fd3b8 };
const juce::Colour kTextColour { 0xff8a93a3 };

constexpr float kGlowRise = 36.0f;
constexpr float kGlowRadius = 260.0f;
constexpr float kSpinnerDrop = 78.0f;
constexpr float kSpinnerRadius = 17.0f;
constexpr float kSpinnerStroke = 3.0f;
constexpr float kSpinnerSweep = 1.9f;
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
} // namespace

//==============================================================================
SplashComponent::SplashComponent (const char* logoResource)
    : logoImage (bramble::loadResourceImage (logoResource))
{
    setSize (kWidth, kHeight);
    startTimerHz (kTimerHz);
}

SplashComponent::~SplashComponent()
{
    stopTimer();
}

void SplashComponent::timerCallback()
{
    stepSpinner();
}

void SplashComponent::stepSpinner()
{
    spinnerAngle += kSpinnerStep;

    if (spinnerAngle > kTwoPi)
        spinnerAngle -= kTwoPi;

    repaint();
}

void SplashComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto cx = bounds.getCentreX();
    const auto cy = bounds.getCentreY();

    g.setGradientFill (juce::ColourGradient (kTopColour, cx, bounds.getY(), kBottomColour, cx, bounds.getBottom(), false));
    g.fillRect (bounds);

    const auto glowY = cy - kGlowRise;
    g.setGradientFill (juce::ColourGradient (kGlowColour, cx, glowY, kGlowColour.withAlpha ((juce::uint8) 0), cx, glowY - kGlowRadius, true));
    g.fillRect (bounds);

    if (logoImage.isValid())
        g.drawImage (logoImage, { cx - 200.0f, cy - 105.0f, 400.0f, 130.0f }, juce::RectanglePlacement::centred);

    const auto spinnerY = cy + kSpinnerDrop;
    juce::Path track;
    track.addCentredArc (cx, spinnerY, kSpinnerRadius, kSpinnerRadius, 0.0f, 0.0f, kTwoPi, true);
    g.setColour (kSpinnerTrackColour);
    g.strokePath (track, juce::PathStrokeType (kSpinnerStroke));

    juce::Path arc;
    arc.addCentredArc (cx, spinnerY, kSpinnerRadius, kSpinnerRadius, 0.0f, spinnerAngle, spinnerAngle + kSpinnerSweep, true);
    g.setColour (kSpinnerColour);
    g.strokePath (arc, juce::PathStrokeType (kSpinnerStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (kTextColour);
    g.setFont (juce::Font (14.0f));
    g.drawText ("Starting audio engine...", juce::Rectangle<float> (cx - 160.0f, cy + 104.0f, 320.0f, 22.0f),
                juce::Justification::centred, true);
}
