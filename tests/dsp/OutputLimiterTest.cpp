/*
 * Tests the output limiter on steady stereo levels at 44.1 kHz. A full-scale step passes untouched
 * until the envelope crosses the ceiling, and the settled gain blends between one and ceiling over
 * level by the amount. Both channels share one gain, signals at or under the ceiling pass exactly,
 * and amounts below 0.001 leave both audio and envelope untouched.
 */
#include "dsp/OutputLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Returned by value, so each test owns a freshly prepared limiter with its own envelope.
OutputLimiter limiterAt (float amount, float ceilingDb)
{
    OutputLimiter limiter;
    limiter.prepare (44100.0);
    limiter.setParams (amount, ceilingDb);
    return limiter;
}
} // namespace

TEST (OutputLimiter, StepToFullScalePassesTwentyNineSamplesUnchanged)
{
    auto limiter = limiterAt (1.0f, -0.3f);
    std::vector<float> left (200, 1.0f), right (200, 1.0f);
    limiter.process (left.data(), right.data(), 200);

    // The first 29 samples must match exactly, not within a tolerance, since no gain is applied
    // before the envelope rises past the ceiling.
    for (size_t i = 0; i < 29; ++i)
        EXPECT_EQ (left[i], 1.0f) << "sample " << i << ": the envelope has not passed the ceiling yet";
    EXPECT_LT (left[29], 1.0f) << "from the 30th sample on the gain falls";
    EXPECT_NEAR (left.back(), limiter.ceilingLin, 1e-4) << "the output approaches the ceiling";
}

TEST (OutputLimiter, SettledGainBlendsBetweenUnlimitedAndLimited)
{
    // A steady level of 1.2 above a -0.3 dB ceiling, envelope settled.
    struct Case { float amount; double gain; };
    // A -0.3 dB ceiling is about 0.966 linear. Full amount then settles at 0.966 / 1.2 ≈ 0.805,
    // and amount 0.5 at 1 - 0.195 x 0.5 ≈ 0.903.
    const double ceiling = std::pow (10.0, -0.3 / 20.0);
    for (auto c : { Case { 1.0f, ceiling / 1.2 }, Case { 0.5f, 1.0 - (1.0 - ceiling / 1.2) * 0.5 } })
    {
        auto limiter = limiterAt (c.amount, -0.3f);
        std::vector<float> left (4000, 1.2f), right (4000, -0.6f);
        limiter.process (left.data(), right.data(), 4000);
        EXPECT_NEAR (left.back() / 1.2f, c.gain, 1e-5) << "amount " << c.amount;
        // The right channel is half as loud and of opposite sign, yet it must get the left
        // channel's gain.
        EXPECT_NEAR (right.back() / -0.6f, c.gain, 1e-5) << "both channels get the same gain";
    }
}

TEST (OutputLimiter, EnvelopeAtOrBelowTheCeilingLeavesTheGainAtOne)
{
    // -1 dB is about 0.891 linear, so 0.89 sits just under the ceiling and must come out bit for
    // bit.
    auto limiter = limiterAt (1.0f, -1.0f);
    std::vector<float> left (4000, 0.89f), right (4000, 0.5f);
    limiter.process (left.data(), right.data(), 4000);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ (left[i], 0.89f) << "sample " << i;
}

TEST (OutputLimiter, BelowAnAmountOf0001NothingHappens)
{
    // An amount of 0.0009 is under the 0.001 floor, so neither the samples nor the envelope may
    // move.
    auto limiter = limiterAt (0.0009f, -1.0f);
    float left[2] = { 2.0f, 2.0f }, right[2] = { 2.0f, 2.0f };
    limiter.process (left, right, 2);
    EXPECT_EQ (left[1], 2.0f);
    EXPECT_EQ (limiter.envelope, 0.0f);
}
