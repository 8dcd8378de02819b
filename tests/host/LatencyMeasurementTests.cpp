/*
 * Checks LatencyMeasurement::analyse against a reference search written as plain sums. A delayed
 * chirp mixed with noise goes through both, and lag, confidence and acceptance must agree. A last
 * case with two equal clicks settles which match is taken in a tie.
 */
#include "host/LatencyMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using bramble::LatencyMeasurement;

/** The analysis as one plain sum a lag, in the order of the samples. */
LatencyMeasurement::Result plainAnalysis (const juce::AudioBuffer<float>& stimulus, const juce::AudioBuffer<float>& capture)
{
    const auto n = stimulus.getNumSamples();
    const auto* s = stimulus.getReadPointer (0);
    const auto* c = capture.getReadPointer (0);
    const auto sum = [n] (const float* a, const float* b) {
        double total = 0.0;

        for (int i = 0; i < n; ++i)
            total += (double) a[i] * (double) b[i];

        return total;
    };

    LatencyMeasurement::Result result;
    double best = 0.0;

    for (int lag = 0; lag <= capture.getNumSamples() - n; ++lag)
    {
        // Strictly greater keeps the first of equal lags, and the absolute value lets an inverted
        // echo match too.
        if (const auto value = std::abs (sum (c + lag, s)); value > best)
        {
            best = value;
            result.lag = lag;
        }
    }

    // Dividing by both energies takes the level out: for a clean echo at 0.8 the sum is 0.8 E and
    // the root is sqrt (E * 0.64 E), so the confidence is 1.
    result.confidence = best / std::sqrt (sum (s, s) * sum (c + result.lag, c + result.lag));
    return result;
}

//==============================================================================
TEST (LatencyMeasurement, ThePartialSumsFindWhatThePlainSumFinds)
{
    constexpr double rate = 8000.0;
    juce::AudioBuffer<float> stimulus, capture;
    LatencyMeasurement::fillChirp (stimulus, rate);
    capture.setSize (1, LatencyMeasurement::lengthFor (0.6, rate));

    // From a clean echo to one buried in noise, with lengths that leave a remainder.
    for (const auto noise : { 0.0f, 0.2f, 1.0f, 3.0f })
    {
        // The fixed seed gives the same noise sequence at each level, just scaled.
        juce::Random random (11);

        for (int i = 0; i < capture.getNumSamples(); ++i)
        {
            const auto k = i - 333;
            const auto echo = k >= 0 && k < stimulus.getNumSamples() ? stimulus.getSample (0, k) : 0.0f;
            capture.setSample (0, i, 0.8f * echo + noise * (random.nextFloat() - 0.5f));
        }

        const auto expected = plainAnalysis (stimulus, capture);
        const auto found = LatencyMeasurement::analyse (stimulus, capture);

        EXPECT_EQ (found.lag, expected.lag) << noise;
        // The tolerance is there because sums grouped differently round differently; the lag has
        // to match exactly.
        EXPECT_NEAR (found.confidence, expected.confidence, 1.0e-9) << noise;
        EXPECT_EQ (found.accepted, expected.lag > 0 && expected.confidence >= 0.25) << noise;
    }

    // Among equal matches the earliest lag wins.
    capture.clear();
    capture.setSample (0, 500, 1.0f);
    capture.setSample (0, 900, 1.0f);
    juce::AudioBuffer<float> click (1, 1);
    click.setSample (0, 0, 1.0f);
    EXPECT_EQ (LatencyMeasurement::analyse (click, capture).lag, 500);
}

} // namespace
