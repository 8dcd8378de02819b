/*
 * Paints a rounded face in three layers: a base colour taken from the panel behind it, a hover
 * brightening, and a warm blend whose strength comes from lightLevel. The label goes on top, in a
 * dark colour when the level is high.
 */
#include "ui/PadFaceButton.h"

#include "ui/BrambleLookAndFeel.h"
#include "ui/PadPanelStyle.h"

namespace
{
constexpr float kDownLevel = 0.9f;
constexpr float kOnLevel = 0.62f;
constexpr float kFaceDarken = 0.16f;
constexpr float kHoverBrighten = 0.16f;
constexpr float kDarkTextLevel = 0.3f;
constexpr float kCornerRadius = 12.0f;
constexpr float kFontFraction = 0.2f;
constexpr float kFontMin = 13.0f;
constexpr float kFontMax = 20.0f;
constexpr float kDisabledTextAlpha = 0.35f;
constexpr float kMinimumHorizontalScale = 0.7f;
} // namespace

float PadFaceButton::lightLevel (bool down, bool on) noexcept
{
    return down ? kDownLevel : on ? kOnLevel
                                  : 0.0f;
}

void PadFaceButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto level = lightLevel (down, getToggleState());
    // A disabled button keeps an unlit face even when it is toggled on.
    const auto faceLevel = isEnabled() ? level : 0.0f;
    const auto hover = highlighted && ! down && isEnabled();

    juce::Colour top, bottom;

    if (auto* lf = dynamic_cast<BrambleLookAndFeel*> (&getLookAndFeel()))
    {
        float y = 0.0f;
        // With no parent the button is measured against itself and spans the whole gradient.
        auto parentHeight = (float) getHeight();

        if (auto* parent = getParentComponent())
        {
            y = (float) getY();
            parentHeight = (float) parent->getHeight();
        }

        parentHeight = juce::jmax (1.0f, parentHeight);
        // Samples the panel at the button's own edges: at y 50 and height 50 in a 200-pixel
        // parent, top is taken at 0.25 and bottom at 0.5.
        top = lf->panelColourAt (y / parentHeight).darker (kFaceDarken);
        bottom = lf->panelColourAt ((y + (float) getHeight()) / parentHeight).darker (kFaceDarken);
    }
    else
    {
        top = bottom = findColour (buttonColourId).darker (kFaceDarken);
    }

    if (hover)
    {
        top = top.brighter (kHoverBrighten);
        bottom = bottom.brighter (kHoverBrighten);
    }

    if (faceLevel > 0.0f)
    {
        // On gives 1.05 * 0.62 = 0.651 of the warm colour and pressed gives 0.945, so some panel
        // colour remains in both.
        const auto t = juce::jmin (1.05f * faceLevel, 1.0f);
        top = top.interpolatedWith (PadPanelStyle::warm.brighter (0.06f), t);
        bottom = bottom.interpolatedWith (PadPanelStyle::warm.darker (0.1f), t);
    }

    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (top, bounds.getY(), bottom, bounds.getBottom()));
    g.fillRoundedRectangle (bounds, kCornerRadius);

    auto textColour = level > kDarkTextLevel ? juce::Colour (kLitTextColour)
                                             : findColour (textColourOffId).withMultipliedAlpha (0.9f);
    textColour = textColour.withMultipliedAlpha (isEnabled() ? 1.0f : kDisabledTextAlpha);

    g.setColour (textColour);
    // A fifth of the height within 13 to 20: a height of 80 gives 16.
    g.setFont (juce::jlimit (kFontMin, kFontMax, kFontFraction * (float) getHeight()));

    const auto area = getLocalBounds().reduced (6, 4);
    g.drawFittedText (getButtonText(), area, juce::Justification::centred, 1, kMinimumHorizontalScale);
}
