#include "ui/PadTouchResponse.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct VelocityCase
{
    float low, high;
    int curve;
    float raw, velocity;
};
} // namespace

TEST (PadTouchResponse, ReadingsMapThroughTheRangeAndCurve)
{
    const VelocityCase cases[] = {
        // Not calibrated: the range is chosen by the reading.
        { 0.0f, 0.0f, 0, 0.15f, 0.15f },
        { 0.0f, 0.0f, 0, 0.7f, 1.0f },
        { 0.0f, 0.0f, 0, 2.0f, 0.49f },
        { 0.0f, 0.0f, 0, 0.0f, 0.15f },
        // Calibrated 0.2..0.6, reading in the middle, on each curve.
        { 0.2f, 0.6f, 0, 0.4f, 0.575f },
        { 0.2f, 0.6f, 1, 0.4f, 0.751f },
        { 0.2f, 0.6f, 2, 0.4f, 0.3625f },
        { 0.2f, 0.6f, 3, 0.4f, 0.575f },
        { 0.2f, 0.6f, 7, 0.4f, 0.575f },
        // Outside the calibrated range on every curve.
        { 0.2f, 0.6f, 1, 0.1f, 0.15f },
        { 0.2f, 0.6f, 2, 0.9f, 1.0f },
        // Unusable readings.
        { 0.2f, 0.6f, 0, kNaN, 0.15f },
        { 0.2f, 0.6f, 0, kInf, 1.0f },
        { 0.2f, 0.6f, 0, -kInf, 0.15f },
    };

    for (const auto& c : cases)
    {
        const bramble::PadTouchResponse response { c.low, c.high, c.curve };
        EXPECT_NEAR (response.velocityFor (c.raw), c.velocity, 0.001f)
            << "low " << c.low << " high " << c.high << " curve " << c.curve << " raw " << c.raw;
    }
}

TEST (PadTouchResponse, ARecordWithNonFiniteEndsIsNotCalibrated)
{
    // Such a record read from a damaged settings file must not make NaN velocities.
    const bramble::PadTouchResponse damaged[] = { { kNaN, 0.6f, 0 }, { 0.2f, kInf, 0 }, { -kInf, 0.6f, 0 }, { 0.6f, 0.2f, 0 }, { 0.4f, 0.4f, 0 } };

    for (const auto& response : damaged)
    {
        EXPECT_FALSE (response.isCalibrated()) << response.low << " .. " << response.high;
        EXPECT_NEAR (response.velocityFor (0.7f), 1.0f, 0.001f);
        EXPECT_NEAR (response.velocityFor (2.0f), 0.49f, 0.001f);
    }

    EXPECT_TRUE ((bramble::PadTouchResponse { 0.2f, 0.6f, 0 }).isCalibrated());
}
