#include "dsp/FETCompressor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kMakeUp = 1.9952624f; // +6 dB

// A compressor whose detector follows the input at once (coefficient 0), so a steady input
// puts the detector exactly at the input's level.
FETCompressor instantDetector (float thresholdDb, bool softKnee)
{
    FETCompressor c;
    c.sampleRate = 44100.0;
    c.enabled = true;
    c.softKnee = softKnee;
    c.thresholdDb = thresholdDb;
    c.thresholdLin = std::pow (10.0f, thresholdDb / 20.0f);
    c.detectorCoeff = 0.0f;
    return c;
}

// The gain reduction in dB that one sample at `levelDb` receives; the gain starts far above
// any target so that the instant attack shows the target itself.
double reductionAt (FETCompressor c, double levelDb)
{
    c.gain = 100.0f;
    float x = static_cast<float> (std::pow (10.0, levelDb / 20.0));
    float left = x, right = x;
    c.process (&left, &right, 1);
    EXPECT_EQ (left, right) << "both channels get the same gain";
    return -20.0 * std::log10 (static_cast<double> (left) / static_cast<double> (x) / static_cast<double> (kMakeUp));
}
} // namespace

TEST (FETCompressor, GainReductionFollowsTheKneeCurve)
{
    struct Case { bool softKnee; double aboveThresholdDb; double reductionDb; };
    const Case cases[] = {
        { true, -6.0, 0.0 },      // below the soft knee
        { true, -3.0, 0.0 },      // lower edge of the knee
        { true, -1.5, 0.03515625 },
        { true, 0.0, 0.28125 },   // at the threshold
        { true, 3.0, 2.25 },      // upper edge, meets the hard-knee line
        { true, 9.0, 6.75 },
        { false, -1.0, 0.0 },
        { false, 0.0, 0.0 },
        { false, 3.0, 2.25 },
        { false, 12.0, 9.0 },     // 4:1 above the threshold
    };
    for (float thresholdDb : { -19.5f, 0.0f, -30.0f })
        for (const auto& c : cases)
            EXPECT_NEAR (reductionAt (instantDetector (thresholdDb, c.softKnee), thresholdDb + c.aboveThresholdDb),
                         c.reductionDb, 2e-4)
                << (c.softKnee ? "soft" : "hard") << " knee, threshold " << thresholdDb << " dB, detector "
                << c.aboveThresholdDb << " dB above it";
}

TEST (FETCompressor, HardKneeTwelveDbAboveGivesTheNineDbTarget)
{
    auto c = instantDetector (-20.0f, false);
    c.gain = 100.0f;
    const float x = std::pow (10.0f, -8.0f / 20.0f);
    float left = x, right = -x;
    c.process (&left, &right, 1);
    EXPECT_NEAR (c.gain, 0.7079, 1e-4); // 10^(-0.45) x 1.9952624
    EXPECT_EQ (right, -left);
}

TEST (FETCompressor, AttackIsInstantWhenTheTargetFallsBelowTheGain)
{
    auto c = instantDetector (-20.0f, false);
    ASSERT_EQ (c.gain, 1.0f);
    const float x = std::pow (10.0f, -8.0f / 20.0f); // target about 0.708, below the gain of 1
    float left = x, right = x;
    c.process (&left, &right, 1);
    EXPECT_LT (c.gain, 1.0f);
    EXPECT_EQ (left, x * c.gain) << "the first loud sample already leaves at the target gain";
}

TEST (FETCompressor, MakeUpGainRisesOnSilenceWithAnEightyMillisecondTimeConstant)
{
    auto c = instantDetector (-10.0f, true);
    c.detectorCoeff = static_cast<float> (std::exp (-1.0 / (0.01 * 44100.0)));
    std::vector<float> left (3528, 0.0f), right (3528, 0.0f); // 80 ms at 44.1 kHz

    c.process (left.data(), right.data(), 1);
    const auto c80 = static_cast<float> (std::exp (-1.0 / (static_cast<double> ((0.0f * 170.0f + 80.0f) * 0.001f) * 44100.0)));
    EXPECT_EQ (c.gain, kMakeUp + (1.0f - kMakeUp) * c80) << "first release step from 1 towards the make-up";

    c.process (left.data(), right.data(), 3527);
    EXPECT_NEAR (c.gain, kMakeUp - (kMakeUp - 1.0f) / std::exp (1.0f), 1e-4) << "one time constant after 80 ms";

    std::vector<float> more (44100, 0.0f), moreRight (44100, 0.0f);
    c.process (more.data(), moreRight.data(), 44100);
    // In float the last steps stall once (gain - target) x (1 - c) drops below half a step
    // of the gain: the gain stops about 2e-4 short of the make-up.
    EXPECT_NEAR (c.gain, kMakeUp, 5e-4) << "silence settles at +6 dB";
    EXPECT_LE (c.gain, kMakeUp);
}

TEST (FETCompressor, DisabledStageChangesNothingAndResumesFromItsState)
{
    auto c = instantDetector (-20.0f, false);
    c.detectorCoeff = 0.9f;
    float left[64], right[64];
    for (int i = 0; i < 64; ++i)
        left[i] = right[i] = 0.5f;
    c.process (left, right, 64);
    const float envelope = c.envelope, gain = c.gain;

    c.enabled = false;
    float l[8] = { 0.9f, -0.9f, 0.3f, 0.1f, 0.0f, 0.7f, -0.2f, 0.5f }, r[8] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
    c.process (l, r, 8);
    EXPECT_EQ (l[0], 0.9f);
    EXPECT_EQ (r[7], 0.8f);
    EXPECT_EQ (c.envelope, envelope);
    EXPECT_EQ (c.gain, gain);

    c.enabled = true;
    c.process (l, r, 0);
    EXPECT_EQ (c.envelope, envelope) << "a block of no samples changes nothing";
}
