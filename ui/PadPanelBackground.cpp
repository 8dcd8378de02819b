/*
 * Paints the fill, the warm wash and the outline in that order, each over the one before.
 */
#include "ui/PadPanelBackground.h"

#include "ui/BrambleLookAndFeel.h"
#include "ui/PadPanelStyle.h"

namespace
{
constexpr float kPanelRadius = 18.0f;
constexpr float kPlainPanelRadius = 16.0f;
constexpr juce::uint32 kPlainPanelColour = 0xff1a1f2c;
constexpr float kPlainPanelAlpha = 0.85f;
constexpr float kWashAlpha = 0.09f;
constexpr float kWashHeight = 70.0f;
constexpr float kOutlineAlpha = 0.32f;
constexpr float kOutlineWidth = 1.5f;
} // namespace

void paintPadPanelBackground (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::LookAndFeel& lookAndFeel)
{
    auto radius = kPanelRadius;

    // The chosen radius also shapes the wash and outline below, so it has to match the corners of
    // the fill.
    if (const auto* lf = dynamic_cast<const BrambleLookAndFeel*> (&lookAndFeel))
    {
        lf->drawPanelBackground (g, bounds);
    }
    else
    {
        radius = kPlainPanelRadius;
        g.setColour (juce::Colour (kPlainPanelColour).withAlpha (kPlainPanelAlpha));
        g.fillRoundedRectangle (bounds, radius);
    }

    const auto warm = PadPanelStyle::warm;
    // The gradient stays transparent past its end, so filling the whole bounds tints just the top
    // 70 px; halfway down, the alpha is 0.045.
    g.setGradientFill (juce::ColourGradient (warm.withAlpha (kWashAlpha), 0.0f, bounds.getY(), warm.withAlpha (0.0f), 0.0f,
                                             bounds.getY() + kWashHeight, false));
    g.fillRoundedRectangle (bounds, radius);

    g.setColour (warm.withAlpha (kOutlineAlpha));
    // A stroke is centred on its path, so half its width is taken off each side to keep the line
    // inside the bounds.
    const auto inset = kOutlineWidth * 0.5f;
    g.drawRoundedRectangle ({ bounds.getX() + inset, bounds.getY() + inset, juce::jmax (0.0f, bounds.getWidth() - kOutlineWidth),
                              juce::jmax (0.0f, bounds.getHeight() - kOutlineWidth) },
                            radius, kOutlineWidth);
}
