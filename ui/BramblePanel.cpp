#include "ui/BramblePanel.h"

#include "ui/BrambleLookAndFeel.h"

#include <cmath>

namespace
{
constexpr int kMarginSide = 6;
constexpr int kMarginBottom = 28;
constexpr int kCutoutMargin = 2;
constexpr float kCornerRadius = 18.0f;
constexpr int kCoveredInset = 6; // more than 18 x (1 - 1 / sqrt 2): inside the rounded corners

float usableScale (float scale)
{
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}

/** Clears the ellipse inscribed in disc (device pixels) out of every layer of the chrome, its
    rim anti-aliased: cheaper than drawing every layer through an even-odd clip.
*/
void punchDisc (juce::Image& chrome, juce::Rectangle<float> disc)
{
    const auto box = disc.getSmallestIntegerContainer().getIntersection (chrome.getBounds());

    if (box.isEmpty())
        return;

    juce::Image coverage (juce::Image::SingleChannel, box.getWidth(), box.getHeight(), true);

    {
        juce::Graphics g (coverage);
        g.setColour (juce::Colours::white);
        g.fillEllipse (disc - box.getPosition().toFloat());
    }

    const juce::Image::BitmapData pixels (chrome, box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData holes (coverage, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
            if (const auto covered = *holes.getPixelPointer (x, y))
                reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->multiplyAlpha (255 - covered);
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
        // Rectangle by rectangle, each from the piece of the chrome under it: the renderer clips
        // an image through an edge table as large as the image and the clip's gaps, which for
        // the whole chrome and a small repaint is most of the work.
        juce::RectangleList<int> parts (g.getClipBounds());

        // Between rectangles that meet inside a device pixel that pixel would be copied twice.
        if (chromeScale == std::round (chromeScale))
            parts.subtract (getCutoutInterior());

        for (const auto& part : parts)
        {
            const auto source = (part.toFloat() * chromeScale).getSmallestIntegerContainer().expanded (1).getIntersection (chromeImage.getBounds());

            if (source.isEmpty())
                continue;

            const auto piece = chromeImage.getClippedImage (source);
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (part);

            if (chromeScale == 1.0f)
            {
                g.drawImageAt (piece, source.getX(), source.getY());
            }
            else
            {
                // One chrome pixel per device pixel: nearest-neighbour keeps edges exact where the
                // scale's reciprocal is not exact in floating point.
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                g.drawImageTransformed (piece, juce::AffineTransform::translation ((float) source.getX(), (float) source.getY())
                                                   .scaled (1.0f / chromeScale));
            }
        }
    }

    paintPanelContents (g);
}

juce::RectangleList<int> BramblePanel::getCutoutInterior() const
{
    // The chrome is clear inside the punched disc: leave three bands of it out of the blit, a
    // wide one through the middle and a narrower one above and below, each kCutoutMargin px
    // inside the disc. A few rectangles keep the blits few.
    juce::RectangleList<int> bands;
    const auto disc = chromeCutout.toFloat();
    const auto rx = disc.getWidth() / 2.0f;
    const auto ry = disc.getHeight() / 2.0f;
    const auto centre = disc.getCentre();

    const auto band = [&] (float from, float to) {
        // Rows from..to (fractions of ry from the centre, to > from >= 0), mirrored when from > 0.
        const auto halfChord = rx * std::sqrt (1.0f - to * to) - (float) kCutoutMargin;
        const auto left = (int) std::ceil (centre.x - halfChord);
        const auto right = (int) std::floor (centre.x + halfChord);
        const auto outer = (int) std::floor (to * ry) - kCutoutMargin;
        const auto inner = (int) std::ceil (from * ry);

        if (right <= left || outer <= inner)
            return;

        const auto cy = juce::roundToInt (centre.y);

        if (from <= 0.0f)
        {
            bands.add ({ left, cy - outer, right - left, 2 * outer });
            return;
        }

        bands.add ({ left, cy - outer, right - left, outer - inner });
        bands.add ({ left, cy + inner, right - left, outer - inner });
    };

    if (rx > 2.0f * (float) kCutoutMargin && ry > 2.0f * (float) kCutoutMargin)
    {
        band (0.0f, 0.5f);
        band (0.5f, 0.85f);
    }

    return bands;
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

    auto* lnf = dynamic_cast<BrambleLookAndFeel*> (&getLookAndFeel());
    const auto tint = getPanelTintColour();
    const auto tinted = tint.getAlpha() > 0;

    {
        // An opaque background covers the shadows inside the shape: leave out the rectangle that
        // lies within its rounded corners. Only at whole scales, where that clip stays a list of
        // rectangles.
        juce::Graphics::ScopedSaveState state (g);
        const auto covered = getPanelInnerBounds().reduced (kCoveredInset);

        if (lnf != nullptr && lnf->findColour (BrambleLookAndFeel::panelColourId).isOpaque()
            && scale == std::round (scale) && ! covered.isEmpty())
            g.excludeClipRegion (covered);

        dropShadow.render (g, shape);

        if (tinted)
        {
            tintGlow.setColour (0, tint.withAlpha (0.22f));
            tintGlow.render (g, shape);
        }
    }

    if (lnf != nullptr)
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

    const auto disc = getChromeCutoutDisc();
    chromeCutout = {};

    if (disc.getWidth() > 0 && disc.getHeight() > 0)
    {
        punchDisc (chromeImage, disc.toFloat() * scale);
        chromeCutout = disc;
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
