#include "ui/BramblePanel.h"

#include "ui/BrambleLookAndFeel.h"

#include <cmath>

namespace
{
constexpr int kMarginSide = 6;
constexpr int kMarginBottom = 28;
constexpr float kCornerRadius = 18.0f;

float usableScale (float scale)
{
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}
} // namespace

//==============================================================================
BramblePanel::BramblePanel()
    : dropShadow ({ bramble::CachedShadow::fromDropShadow (BrambleLookAndFeel::panelShadow()) }),
      tintGlow ({ { juce::Colours::transparentBlack, 27.0f, { 0.0f, 12.0f }, -16.0f, false } })
{
}

BramblePanel::~BramblePanel() = default;

juce::Rectangle<int> BramblePanel::getPanelInnerBounds() const
{
    return { kMarginSide, kMarginSide, juce::jmax (getWidth() - 2 * kMarginSide, 0),
             juce::jmax (getHeight() - kMarginSide - kMarginBottom, 0) };
}

void BramblePanel::invalidatePanelChrome()
{
    chromeImage = {};
}

void BramblePanel::paint (juce::Graphics& g)
{
    const auto scale = usableScale (g.getInternalContext().getPhysicalPixelScaleFactor());
    rebuildChromeIfNeeded (scale);

    if (chromeImage.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);

        if (chromeScale == 1.0f)
        {
            g.drawImageAt (chromeImage, 0, 0);
        }
        else
        {
            // One chrome pixel per device pixel: nearest-neighbour keeps edges exact where the
            // scale's reciprocal is not exact in floating point.
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImageTransformed (chromeImage, juce::AffineTransform::scale (1.0f / chromeScale));
        }
    }

    paintPanelContents (g);
}

void BramblePanel::rebuildChromeIfNeeded (float physicalScale)
{
    const auto scale = usableScale (physicalScale);

    if (getWidth() < 1 || getHeight() < 1)
    {
        chromeImage = {};
        return;
    }

    const juce::Point<int> size (getWidth(), getHeight());

    if (chromeImage.isValid() && chromeSize == size && chromeScale == scale)
        return;

    const auto deviceWidth = juce::jmax (1, juce::roundToInt (std::ceil ((float) size.x * scale - 0.001f)));
    const auto deviceHeight = juce::jmax (1, juce::roundToInt (std::ceil ((float) size.y * scale - 0.001f)));

    chromeImage = juce::Image (juce::Image::ARGB, deviceWidth, deviceHeight, true);
    chromeSize = size;
    chromeScale = scale;
    ++chromeBuildCount;

    juce::Graphics g (chromeImage);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto inner = getPanelInnerBounds().toFloat();
    juce::Path shape;
    shape.addRoundedRectangle (inner, kCornerRadius);

    const auto disc = getChromeCutoutDisc();

    if (disc.getWidth() > 0 && disc.getHeight() > 0)
    {
        juce::Path clip;
        clip.addRectangle (getLocalBounds().toFloat());
        clip.addEllipse (disc.toFloat());
        clip.setUsingNonZeroWinding (false);
        g.reduceClipRegion (clip);
    }

    dropShadow.render (g, shape);

    const auto tint = getPanelTintColour();
    const auto tinted = tint.getAlpha() > 0;

    if (tinted)
    {
        tintGlow.setColour (0, tint.withAlpha (0.22f));
        tintGlow.render (g, shape);
    }

    if (auto* lnf = dynamic_cast<BrambleLookAndFeel*> (&getLookAndFeel()))
        lnf->drawPanelBackground (g, inner);

    if (tinted)
    {
        g.setGradientFill (juce::ColourGradient (tint, inner.getX(), inner.getY(),
                                                 tint.withMultipliedAlpha (0.35f), inner.getX(), inner.getBottom(),
                                                 false));
        g.fillPath (shape);

        const auto sheenX = inner.getX() + 22.0f;
        const auto sheenWidth = juce::jmax (inner.getWidth() - 44.0f, 0.0f);

        if (sheenWidth > 0.0f)
        {
            juce::ColourGradient sheen (juce::Colours::transparentBlack, sheenX, 8.0f,
                                        juce::Colours::transparentBlack, sheenX + sheenWidth, 8.0f, false);
            sheen.addColour (0.5, tint.withAlpha (0.6f));
            g.setGradientFill (sheen);
            g.fillRect (juce::Rectangle<float> (sheenX, 8.0f, sheenWidth, 3.0f));
        }
    }
}

//==============================================================================
void BramblePanel::paintPanelContents (juce::Graphics&) {}

juce::Rectangle<int> BramblePanel::getChromeCutoutDisc() const
{
    return {};
}

juce::Colour BramblePanel::getPanelTintColour() const
{
    return juce::Colours::transparentBlack;
}

size_t BramblePanel::getCachedBytes() const
{
    const auto chromeBytes = chromeImage.isValid() ? (size_t) chromeImage.getWidth() * (size_t) chromeImage.getHeight() * 4 : 0;
    return chromeBytes + dropShadow.getCachedBytes() + tintGlow.getCachedBytes();
}
