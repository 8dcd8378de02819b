#include "ui/ShadowMask.h"

#include <array>
#include <cmath>
#include <vector>

namespace bramble
{

namespace
{
constexpr int kPasses = 3;
constexpr int kBlock = 16;

/** Half-widths of three box filters whose sequence approximates a gaussian of radius / 2. */
std::array<int, kPasses> boxHalfWidths (float radius)
{
    std::array<int, kPasses> halves {};
    const auto sigma = (double) radius * 0.5;

    if (! (sigma > 0.0))
        return halves;

    const auto ideal = std::sqrt (12.0 * sigma * sigma / kPasses + 1.0);
    auto lower = (int) std::floor (ideal);

    if (lower % 2 == 0)
        --lower;

    const auto upper = lower + 2;
    const auto lowerCount = (int) std::round ((12.0 * sigma * sigma - kPasses * lower * lower - 4.0 * kPasses * lower - 3.0 * kPasses)
                                              / (-4.0 * lower - 4.0));

    for (int i = 0; i < kPasses; ++i)
        halves[(size_t) i] = ((i < lowerCount ? lower : upper) - 1) / 2;

    return halves;
}

/** One box pass along kBlock interleaved lines of n samples each, zero beyond both ends. */
void boxLines (const float* source, float* destination, int n, int half)
{
    const auto scale = 1.0f / (float) (2 * half + 1);
    float sum[kBlock] = {};

    for (int i = 0; i < juce::jmin (half, n); ++i)
        for (int c = 0; c < kBlock; ++c)
            sum[c] += source[i * kBlock + c];

    for (int i = 0; i < n; ++i)
    {
        if (i + half < n)
            for (int c = 0; c < kBlock; ++c)
                sum[c] += source[(i + half) * kBlock + c];

        for (int c = 0; c < kBlock; ++c)
            destination[i * kBlock + c] = sum[c] * scale;

        if (i - half >= 0)
            for (int c = 0; c < kBlock; ++c)
                sum[c] -= source[(i - half) * kBlock + c];
    }
}

/** Rounds value + the error carried from the previous sample of the line, and carries the new
    error on, so that faint tails are not rounded away: each line keeps its sum.
*/
juce::uint8 toByte (float value, float& carried)
{
    const auto wanted = value + carried;
    const auto byte = juce::jlimit (0, 255, (int) (wanted + 0.5f)); // below 0.5 is 0 either way
    carried = wanted - (float) byte;
    return (juce::uint8) byte;
}

bool isFinite (juce::Rectangle<float> r)
{
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth())
           && std::isfinite (r.getHeight());
}
} // namespace

//==============================================================================
int ShadowMask::extentOf (float radius)
{
    int extent = 0;

    for (auto half : boxHalfWidths (radius))
        extent += half;

    return extent;
}

void ShadowMask::blur (juce::Image& mask, float radius)
{
    jassert (mask.getFormat() == juce::Image::SingleChannel);

    const auto halves = boxHalfWidths (radius);

    if (! mask.isValid() || halves == std::array<int, kPasses> {})
        return;

    const auto width = mask.getWidth();
    const auto height = mask.getHeight();
    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readWrite);
    jassert (data.pixelStride == 1);

    std::vector<float> a ((size_t) (juce::jmax (width, height) * kBlock));
    std::vector<float> b (a.size());
    std::array<const juce::uint8*, kBlock> rows {};

    // kBlock rows at a time, interleaved so that each pass runs along all of them at once.
    for (int y0 = 0; y0 < height; y0 += kBlock)
    {
        const auto count = juce::jmin (kBlock, height - y0);

        for (int r = 0; r < kBlock; ++r)
            rows[(size_t) r] = r < count ? data.getLinePointer (y0 + r) : nullptr;

        for (int x = 0; x < width; ++x)
        {
            auto* line = a.data() + x * kBlock;

            for (int r = 0; r < kBlock; ++r)
                line[r] = rows[(size_t) r] != nullptr ? (float) rows[(size_t) r][x] : 0.0f;
        }

        for (auto half : halves)
        {
            boxLines (a.data(), b.data(), width, half);
            std::swap (a, b);
        }

        float carried[kBlock] = {};

        for (int x = 0; x < width; ++x)
        {
            const auto* line = a.data() + x * kBlock;

            for (int r = 0; r < count; ++r)
                data.getLinePointer (y0 + r)[x] = toByte (line[r], carried[r]);
        }
    }

    for (int x0 = 0; x0 < width; x0 += kBlock)
    {
        const auto columns = juce::jmin (kBlock, width - x0);

        for (int y = 0; y < height; ++y)
        {
            const auto* row = data.getLinePointer (y) + x0;
            auto* line = a.data() + y * kBlock;

            if (columns == kBlock)
            {
                for (int c = 0; c < kBlock; ++c)
                    line[c] = (float) row[c];
            }
            else
            {
                for (int c = 0; c < kBlock; ++c)
                    line[c] = c < columns ? (float) row[c] : 0.0f;
            }
        }

        for (auto half : halves)
        {
            boxLines (a.data(), b.data(), height, half);
            std::swap (a, b);
        }

        float carried[kBlock] = {};

        for (int y = 0; y < height; ++y)
        {
            auto* row = data.getLinePointer (y) + x0;
            const auto* line = a.data() + y * kBlock;

            for (int c = 0; c < columns; ++c)
                row[c] = toByte (line[c], carried[c]);
        }
    }
}

juce::Image ShadowMask::build (const juce::Path& path, float radius, float spread, int maxSide,
                               juce::Point<int>& origin)
{
    jassert (std::isfinite (radius) && radius >= 0.0f && std::isfinite (spread));

    const auto bounds = path.getBounds();

    if (path.isEmpty() || ! isFinite (bounds) || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return {};

    const auto reach = (double) juce::jmax (spread, 0.0f) + extentOf (radius) + 1.0;
    const auto left = std::floor ((double) bounds.getX() - reach);
    const auto top = std::floor ((double) bounds.getY() - reach);
    const auto width = std::ceil ((double) bounds.getRight() + reach) - left;
    const auto height = std::ceil ((double) bounds.getBottom() + reach) - top;

    if (width > maxSide || height > maxSide || std::abs (left) > 1.0e9 || std::abs (top) > 1.0e9)
        return {};

    origin = { (int) left, (int) top };
    const auto& shifted = path;
    const auto local = juce::AffineTransform::translation ((float) -left, (float) -top);
    const juce::PathStrokeType spreadStroke (2.0f * std::abs (spread), juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded);

    juce::Image mask (juce::Image::SingleChannel, (int) width, (int) height, true);

    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillPath (shifted, local);

        if (spread > 0.0f)
            g.strokePath (shifted, spreadStroke, local);
    }

    if (spread < 0.0f)
    {
        // Erode: remove everything within |spread| of the outline.
        juce::Image band (juce::Image::SingleChannel, (int) width, (int) height, true);

        {
            juce::Graphics g (band);
            g.setColour (juce::Colours::white);
            g.strokePath (shifted, spreadStroke, local);
        }

        const juce::Image::BitmapData maskData (mask, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData bandData (band, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < (int) height; ++y)
        {
            auto* maskRow = maskData.getLinePointer (y);
            const auto* bandRow = bandData.getLinePointer (y);

            for (int x = 0; x < (int) width; ++x)
            {
                auto& m = maskRow[x * maskData.pixelStride];
                m = (juce::uint8) juce::jmax (0, (int) m - (int) bandRow[x * bandData.pixelStride]);
            }
        }
    }

    blur (mask, radius);
    return mask;
}

} // namespace bramble
