/*
 * Draws a path's shadows from cached one-channel masks. Each render turns the path into a key in
 * device pixels and keeps the mask it holds while key, radius and spread stay the same; otherwise
 * it searches a process-wide list and builds a mask only when none matches. The mask is then
 * coloured in a shared scratch image and drawn, so colour and offset can change without a build.
 * The list, scratch image and counters have no lock: keep all use on one thread.
 */
#include "ui/CachedShadow.h"

#include "ui/ShadowMask.h"

#include <array>
#include <cmath>

namespace bramble
{

namespace
{
int maskBuildCount = 0;

/** A mask that shadows with the same device path, radius and spread share. */
struct SharedMask
{
    // In device pixels with the shape's whole-pixel position taken out, as makeKeyPath leaves it;
    // origin is relative to that position.
    juce::Path path;
    float radius = 0.0f, spread = 0.0f;
    juce::Image mask;
    juce::Point<int> origin;
};

std::vector<SharedMask>& sharedMasks()
{
    static std::vector<SharedMask> masks;
    return masks;
}

/** The mask in the shadow's colour, drawn as an ordinary image: drawing a one-channel image as
    a brush's alpha goes through a per-pixel clip, far slower. One scratch image serves every
    shadow while any exists, so recolouring costs one pass and no new memory.
*/
juce::Image& tintScratch()
{
    static juce::Image scratch;
    return scratch;
}

int liveShadows = 0;

/** Drops the masks that no shadow holds any more. */
void releaseUnusedMasks()
{
    auto& masks = sharedMasks();
    // The list itself holds one reference, so a count of 1 means no shadow has the mask. A copy
    // from getCachedMask also keeps it listed.
    masks.erase (std::remove_if (masks.begin(), masks.end(),
                                 [] (const SharedMask& m) { return m.mask.getReferenceCount() <= 1; }),
                 masks.end());
}

/** The mask in rgb, premultiplied, in the top-left corner of the scratch image. */
juce::Image tint (const juce::Image& mask, juce::Colour rgb)
{
    auto& scratch = tintScratch();
    const auto width = mask.getWidth();
    const auto height = mask.getHeight();

    // Each side grows on its own: a 200 x 50 scratch asked for a 100 x 80 mask becomes 200 x 80.
    // It need not be cleared, as the returned part is fully overwritten.
    if (! scratch.isValid() || scratch.getWidth() < width || scratch.getHeight() < height)
        scratch = juce::Image (juce::Image::ARGB, juce::jmax (width, scratch.getWidth()),
                               juce::jmax (height, scratch.getHeight()), false);

    std::array<juce::PixelARGB, 256> byAlpha;

    for (int alpha = 0; alpha < 256; ++alpha)
    {
        byAlpha[(size_t) alpha] = juce::PixelARGB (255, rgb.getRed(), rgb.getGreen(), rgb.getBlue());

        if (alpha < 255)
            byAlpha[(size_t) alpha].multiplyAlpha (alpha);
    }

    const juce::Image::BitmapData source (mask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData destination (scratch, 0, 0, width, height, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* in = source.getLinePointer (y);
        auto* out = reinterpret_cast<juce::PixelARGB*> (destination.getLinePointer (y));

        for (int x = 0; x < width; ++x)
            out[x] = byAlpha[in[x * source.pixelStride]];
    }

    // The clip shares the scratch's pixels, so draw it before the next call to tint overwrites
    // them.
    return scratch.getClippedImage ({ 0, 0, width, height });
}

float usableScale (float scale)
{
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}

// A NaN left in place would never equal the stored key, and the mask would be rebuilt on every
// render.
float finiteOrZero (float value)
{
    return std::isfinite (value) ? value : 0.0f;
}

/** The path in device pixels, moved so that its bounds start within one pixel of (0, 0) and
    snapped to 1/1024 px so that moved copies of a shape compare equal; false when a coordinate
    is not finite or lies too far out to place.
*/
bool makeKeyPath (const juce::Path& path, float scale, juce::Path& key, juce::Point<int>& keyOrigin)
{
    // Within the range of int, so the casts to keyOrigin below cannot overflow.
    constexpr double kFarthest = 1.0e9;

    for (juce::Path::Iterator it (path); it.next();)
        for (auto v : { it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 })
            if (! std::isfinite (v) || std::abs ((double) v * scale) > kFarthest)
                return false;

    const auto bounds = path.getBounds();
    // Only whole pixels are taken out; the fraction stays in the key. At scale 2 a left edge at
    // 6.25 lies at 12.5, giving origin 12 and a key starting at 0.5. Moved to 7.25 it gives origin
    // 14 and the same key; moved to 6.5 it needs another mask.
    const auto ox = std::floor ((double) bounds.getX() * scale);
    const auto oy = std::floor ((double) bounds.getY() * scale);
    keyOrigin = { (int) ox, (int) oy };

    const auto place = [scale] (float v, double o) { return (float) (std::round (((double) v * scale - o) * 1024.0) / 1024.0); };

    key.clear();
    key.setUsingNonZeroWinding (path.isUsingNonZeroWinding());

    for (juce::Path::Iterator it (path); it.next();)
    {
        using Element = juce::Path::Iterator::PathElementType;

        switch (it.elementType)
        {
            case Element::startNewSubPath: key.startNewSubPath (place (it.x1, ox), place (it.y1, oy)); break;
            case Element::lineTo: key.lineTo (place (it.x1, ox), place (it.y1, oy)); break;
            case Element::quadraticTo:
                key.quadraticTo (place (it.x1, ox), place (it.y1, oy), place (it.x2, ox), place (it.y2, oy));
                break;
            case Element::cubicTo:
                key.cubicTo (place (it.x1, ox), place (it.y1, oy), place (it.x2, ox), place (it.y2, oy),
                             place (it.x3, ox), place (it.y3, oy));
                break;
            case Element::closePath: key.closeSubPath(); break;
            default: break;
        }
    }

    return true;
}
} // namespace

//==============================================================================
CachedShadow::CachedShadow (std::initializer_list<Parameters> parameterSets)
{
    ++liveShadows;

    for (const auto& parameters : parameterSets)
    {
        Shadow shadow;
        shadow.parameters = parameters;
        shadows.push_back (std::move (shadow));
    }
}

CachedShadow::~CachedShadow()
{
    // The masks must be let go first, or this object's own references would keep them in the list.
    shadows.clear();
    releaseUnusedMasks();

    if (--liveShadows == 0)
        tintScratch() = {};
}

CachedShadow::Parameters CachedShadow::fromDropShadow (const juce::DropShadow& shadow)
{
    return { shadow.colour, (float) shadow.radius, shadow.offset.toFloat(), 0.0f, false };
}

// Takes effect at the next render without a new mask, as the colour is no part of the key. An
// index out of range is ignored.
void CachedShadow::setColour (int index, juce::Colour colour)
{
    if (juce::isPositiveAndBelow (index, (int) shadows.size()))
        shadows[(size_t) index].parameters.colour = colour;
}

void CachedShadow::render (juce::Graphics& g, const juce::Path& path)
{
    if (path.isEmpty())
        return;

    const auto scale = usableScale (g.getInternalContext().getPhysicalPixelScaleFactor());
    juce::Path key;
    juce::Point<int> keyOrigin;

    if (! makeKeyPath (path, scale, key, keyOrigin))
        return;

    for (auto& shadow : shadows)
    {
        const auto& p = shadow.parameters;

        if (p.inner)
        {
            jassertfalse; // inner shadows are not supported
            continue;
        }

        // A negative radius counts as 0, but a negative spread is kept. At scale 2, radius 27 and
        // spread -16 become 54 and -32.
        const auto radius = juce::jmax (0.0f, finiteOrZero (p.radius)) * scale;
        const auto spread = finiteOrZero (p.spread) * scale;

        if (! (shadow.keyed && shadow.keyRadius == radius && shadow.keySpread == spread && shadow.keyPath == key))
        {
            shadow.mask = {};
            shadow.keyPath = key;
            shadow.keyRadius = radius;
            shadow.keySpread = spread;
            // Set even if the build below yields no image, so a failed build is not tried again
            // until the key changes.
            shadow.keyed = true;

            auto& masks = sharedMasks();
            const auto shared = std::find_if (masks.begin(), masks.end(), [&] (const SharedMask& m) {
                return m.radius == radius && m.spread == spread && m.path == key;
            });

            if (shared != masks.end())
            {
                // Nothing is swept on this path: a mask just given up stays listed, and can be
                // found again, until the next build or destructor.
                shadow.mask = shared->mask;
                shadow.maskOrigin = shared->origin;
            }
            else
            {
                shadow.mask = ShadowMask::build (key, radius, spread, kMaxMaskSide, shadow.maskOrigin);

                if (shadow.mask.isValid())
                {
                    ++maskBuildCount;
                    releaseUnusedMasks();
                    masks.push_back ({ key, radius, spread, shadow.mask, shadow.maskOrigin });
                }
            }
        }

        if (! shadow.mask.isValid())
            continue;

        const auto offset = juce::Point<float> (finiteOrZero (p.offset.x), finiteOrZero (p.offset.y)) * scale;
        // Still in device pixels; the transform below divides by scale, so one mask pixel lands on
        // one device pixel. At scale 2, with keyOrigin.x 12, maskOrigin.x -20 and no x offset,
        // this is -8, drawn at -4 in the caller's units.
        const auto position = (keyOrigin + shadow.maskOrigin).toFloat() + offset;

        g.setOpacity (p.colour.getFloatAlpha());
        g.drawImageTransformed (tint (shadow.mask, p.colour.withAlpha (1.0f)),
                                juce::AffineTransform::translation (position).scaled (1.0f / scale));
    }
}

juce::Image CachedShadow::getCachedMask (int index) const
{
    return juce::isPositiveAndBelow (index, (int) shadows.size()) ? shadows[(size_t) index].mask : juce::Image();
}

// One byte per mask pixel. A mask shared by several objects is counted in full by each, and the
// scratch image is left out.
size_t CachedShadow::getCachedBytes() const
{
    size_t bytes = 0;

    for (const auto& shadow : shadows)
    {
        if (shadow.mask.isValid())
            bytes += (size_t) shadow.mask.getWidth() * (size_t) shadow.mask.getHeight();
    }

    return bytes;
}

// Counts successful builds across the whole process; masks found in the shared list do not add to
// it.
int CachedShadow::getMaskBuildCount() noexcept
{
    return maskBuildCount;
}

} // namespace bramble
