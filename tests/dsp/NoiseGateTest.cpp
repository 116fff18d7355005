/*
 * Runs steady stereo signals through the noise gate and reads the settled gain. It checks the
 * expander curve around the threshold and the threshold set by the lowest amount. It also checks
 * that amounts under 0.001 bypass processing and leave the envelope, threshold and attack
 * coefficient as they were.
 */
#include "dsp/NoiseGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The gain a settled gate gives a steady signal of the given level.
float settledGain (float amount, float level)
{
    NoiseGate gate;
    gate.sampleRate = 44100.0;
    gate.setAmount (amount);
    // One second at 44.1 kHz lets the envelope settle. The right channel carries an opposite-sign
    // half-level copy, and the gain is the last left sample divided by the input level.
    std::vector<float> left (44100, level), right (44100, -level * 0.5f);
    gate.process (left.data(), right.data(), 44100);
    return left.back() / level;
}
} // namespace

TEST (NoiseGate, GainFollowsTheExpanderCurveAroundTheThreshold)
{
    // Gate at 1: threshold -20 dB, 0.1 linear.
    struct Case { float level; float gain; };
    // Worked case: 0.075 against the 0.1 threshold gives r = 0.75 and r^3 = 0.421875, so the gain
    // is 1 - 0.578125 x 0.5 = 0.7109375. At 0.05 and 0.025 the gain is r^3 alone, 0.125 and
    // 0.015625.
    const Case cases[] = {
        { 0.2f, 1.0f },          // above
        { 0.1f, 1.0f },          // at the threshold
        { 0.075f, 0.7109375f },  // r = 0.75, depth 0.5: 1 - (1 - r^3) x 0.5
        { 0.05f, 0.125f },       // half the threshold: r^3
        { 0.025f, 0.015625f },   // further down: r^3 alone
    };
    for (const auto& c : cases)
        EXPECT_NEAR (settledGain (1.0f, c.level), c.gain, 2e-5) << "level " << c.level;
}

TEST (NoiseGate, LowestAmountSetsTheThresholdNearMinus70Db)
{
    NoiseGate gate;
    gate.setAmount (0.001f);
    // 3.18e-4 in decibels is 20 x log10(3.18e-4), about -69.95 dB.
    EXPECT_NEAR (20.0 * std::log10 (static_cast<double> (gate.threshold)), -69.95, 1e-4);
    EXPECT_NEAR (gate.threshold, 3.18e-4, 1e-6);
}

TEST (NoiseGate, BelowAnAmountOf0001TheGateDoesNothingAndKeepsItsEnvelope)
{
    NoiseGate gate;
    gate.setAmount (0.5f);
    float l[4] = { 0.01f, 0.02f, 0.0f, 0.0f }, r[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    gate.process (l, r, 4);
    // The state after a run at amount 0.5 is kept so the checks below can show that the bypassed
    // call changed none of it.
    const float envelope = gate.envelope, threshold = gate.threshold, attack = gate.attackCoeff;

    gate.setAmount (0.0009f);
    float left[3] = { 1e-6f, 0.5f, 0.0f }, right[3] = { 1e-6f, 0.5f, 0.0f };
    gate.process (left, right, 3);
    // An unchanged quiet sample shows that no gain was applied.
    EXPECT_EQ (left[0], 1e-6f);
    EXPECT_EQ (gate.envelope, envelope);
    EXPECT_EQ (gate.threshold, threshold) << "the threshold waits for an amount of at least 0.001";
    EXPECT_EQ (gate.attackCoeff, attack);
}
