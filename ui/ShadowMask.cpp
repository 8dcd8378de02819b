#include "ui/ShadowMask.h"

#include <array>
#include <cmath>
#include <vector>

namespace bramble
{

namespace
{
constexpr int kPasses = 3;
constexpr int kColumnBlock = 16;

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

/** One box pass along a line of n samples, zero beyond both ends. */
void boxLine (const float* source, float* destination, int n, int half)
{
    const auto scale = 1.0f / (float) (2 * half + 1);
    auto sum = 0.0f;

    for (int i = 0; i < juce::jmin (half, n); ++i)
        sum += source[i];

    for (int i = 0; i < n; ++i)
    {
        if (i + half < n)
            sum += source[i + half];

        destination[i] = sum * scale;

        if (i - half >= 0)
            sum -= source[i - half];
    }
}

/** The same pass down kColumnBlock interleaved columns of n rows. */
void boxColumns (const float* source, float* destination, int n, int half)
{
    const auto scale = 1.0f / (float) (2 * half + 1);
    float sum[kColumnBlock] = {};

    for (int i = 0; i < juce::jmin (half, n); ++i)
        for (int c = 0; c < kColumnBlock; ++c)
            sum[c] += source[i * kColumnBlock + c];

    for (int i = 0; i < n; ++i)
    {
        if (i + half < n)
            for (int c = 0; c < kColumnBlock; ++c)
                sum[c] += source[(i + half) * kColumnBlock + c];

        for (int c = 0; c < kColumnBlock; ++c)
            destination[i * kColumnBlock + c] = sum[c] * scale;

        if (i - half >= 0)
            for (int c = 0; c < kColumnBlock; ++c)
                sum[c] -= source[(i - half) * kColumnBlock + c];
    }
}

/** Rounds value + the error carried from the previous sample of the line, and carries the new
    error on, so that faint tails are not rounded away: each line keeps its sum.
*/
juce::uint8 toByte (float value, float& carried)
{
    const auto wanted = value + carried;
    const auto byte = juce::jlimit (0, 255, (int) std::floor (wanted + 0.5f));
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

    std::vector<float> a ((size_t) juce::jmax (width, height * kColumnBlock));
    std::vector<float> b (a.size());

    for (int y = 0; y < height; ++y)
    {
        auto* row = data.getLinePointer (y);

        for (int x = 0; x < width; ++x)
            a[(size_t) x] = row[x * data.pixelStride];

        for (auto half : halves)
        {
            boxLine (a.data(), b.data(), width, half);
            std::swap (a, b);
        }

        auto carried = 0.0f;

        for (int x = 0; x < width; ++x)
            row[x * data.pixelStride] = toByte (a[(size_t) x], carried);
    }

    for (int x0 = 0; x0 < width; x0 += kColumnBlock)
    {
        const auto columns = juce::jmin (kColumnBlock, width - x0);

        for (int y = 0; y < height; ++y)
        {
            const auto* row = data.getLinePointer (y) + x0 * data.pixelStride;

            for (int c = 0; c < kColumnBlock; ++c)
                a[(size_t) (y * kColumnBlock + c)] = c < columns ? (float) row[c * data.pixelStride] : 0.0f;
        }

        for (auto half : halves)
        {
            boxColumns (a.data(), b.data(), height, half);
            std::swap (a, b);
        }

        float carried[kColumnBlock] = {};

        for (int y = 0; y < height; ++y)
        {
            auto* row = data.getLinePointer (y) + x0 * data.pixelStride;

            for (int c = 0; c < columns; ++c)
                row[c * data.pixelStride] = toByte (a[(size_t) (y * kColumnBlock + c)], carried[c]);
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
