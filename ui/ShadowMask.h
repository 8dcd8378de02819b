#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bramble
{

//==============================================================================
/**
    The blurred one-channel silhouette of a path that CachedShadow draws: the path filled,
    grown or shrunk by the spread, then three separable box-blur passes that approximate a
    gaussian of sigma = radius / 2. All sizes are device pixels. Message thread (or any one
    thread at a time).
*/
class ShadowMask
{
public:
    /** The mask of path (device coordinates) with its top-left at origin in those coordinates;
        null when the path is empty or not finite or the mask would be wider or taller than
        maxSide. Radius and spread must be finite, radius at least 0.
    */
    static juce::Image build (const juce::Path& path, float radius, float spread, int maxSide,
                              juce::Point<int>& origin);

    /** Blurs a single-channel image in place; pixels within extentOf (radius) of the border
        should be clear for the blur to keep the mask's sum.
    */
    static void blur (juce::Image& mask, float radius);

    /** How far the blur reaches beyond the silhouette, in whole pixels. */
    static int extentOf (float radius);
};

} // namespace bramble
