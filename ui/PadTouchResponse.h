#pragma once

#include <algorithm>
#include <cmath>

namespace bramble
{
//==============================================================================
/** How raw touch readings of this screen map to pad velocities: the readings of a soft and a
    hard tap and a response curve. Filled by the calibration screen, kept in the settings, and
    applied by the pad grid. A plain value; any thread.
*/
struct PadTouchResponse
{
    float low = 0.0f;
    float high = 0.0f;
    int curve = 0; // 0 linear, 1 light touch (square root), 2 heavy touch (square), 3 S-curve

    /** Calibrated only when high lies above low and both are finite (a damaged settings file can
        hold anything). */
    bool isCalibrated() const noexcept { return std::isfinite (low) && std::isfinite (high) && high > low; }

    /** Where a reading lies between a soft and a hard tap, 0..1 (0 for a reading that is not a
        number). Uncalibrated, the range is chosen by the reading: 0.15..0.7 up to 1, else 1..3.5. */
    float normalised (float raw) const noexcept
    {
        if (std::isnan (raw))
            return 0.0f;

        float t;

        if (isCalibrated())
            t = (raw - low) / (high - low);
        else if (raw <= 1.0f)
            t = (raw - 0.15f) / (0.7f - 0.15f);
        else
            t = (raw - 1.0f) / 2.5f;

        return std::isnan (t) ? 0.0f : std::clamp (t, 0.0f, 1.0f);
    }

    /** The velocity of a reading through the curve, always 0.15..1. */
    float velocityFor (float raw) const noexcept
    {
        const auto t = normalised (raw);
        float shaped = t;

        switch (curve)
        {
            case 1: shaped = std::sqrt (t); break;
            case 2: shaped = t * t; break;
            case 3: shaped = t * t * (3.0f - 2.0f * t); break;
            default: break;
        }

        return 0.15f + 0.85f * shaped;
    }
};
} // namespace bramble
