#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <vector>

namespace bramble
{

//==============================================================================
/**
    Blurred drop shadows of a path, drawn at the context's physical pixel scale. Each shadow's
    blurred mask is kept at device resolution, keyed by path shape, radius, spread and scale, so
    recolouring the shadow or moving the path redraws one cached image. Equal masks are shared
    between shadows. Message thread only.
*/
class CachedShadow
{
public:
    /** One shadow: colour, blur radius (gaussian sigma = radius / 2), offset and spread in
        logical pixels. Negative radii and values that are not finite count as 0. Inner shadows
        are not supported: they assert and draw nothing.
    */
    struct Parameters
    {
        juce::Colour colour;
        float radius = 0.0f;
        juce::Point<float> offset;
        float spread = 0.0f;
        bool inner = false;
    };

    explicit CachedShadow (std::initializer_list<Parameters> shadows);
    ~CachedShadow();

    /** The parameters of a framework drop shadow, spread 0. */
    static Parameters fromDropShadow (const juce::DropShadow&);

    /** Recolours the shadow at index; the masks stay cached. */
    void setColour (int index, juce::Colour colour);

    /** Draws every shadow of path into g (leaving g's opacity at the last shadow's alpha),
        below whatever is drawn next. An empty or non-finite
        path, or one whose mask would exceed kMaxMaskSide device pixels a side, draws nothing.
    */
    void render (juce::Graphics& g, const juce::Path& path);

    /** The cached device-resolution mask of the shadow at index (null before the first render). */
    juce::Image getCachedMask (int index) const;

    /** Bytes of pixel data held by this object's masks (shared masks count in full; the one
        scratch image that all shadows draw through is not counted).
    */
    size_t getCachedBytes() const;

    /** Masks built by every shadow of the process since it started. */
    static int getMaskBuildCount() noexcept;

    static constexpr int kMaxMaskSide = 16384;

private:
    struct Shadow
    {
        Parameters parameters;
        juce::Image mask; // single channel: the blurred silhouette
        juce::Point<int> maskOrigin; // of the mask's top-left, relative to the key path's origin
        juce::Path keyPath; // the path in device pixels, moved to the origin
        float keyRadius = 0.0f, keySpread = 0.0f; // device pixels
        bool keyed = false;
    };

    std::vector<Shadow> shadows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedShadow)
};

} // namespace bramble
