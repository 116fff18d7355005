/*
 * Tests the tone equalizer by setting its rate, tone and de-esser switch directly and calling
 * update to design its bands. Tone 0 passes audio to within rounding, and the air band runs only
 * above tone 0.3 and is flat just above it. A disabled de-esser keeps its band state frozen for
 * later, and update redesigns coefficients while keeping each filter's history.
 */
#include "dsp/ToneEQ.h"

#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A band whose histories are zero in every state slot has never processed a nonzero sample, which
// tells the tests whether a band ran.
bool silent (const Biquad& b)
{
    for (const auto& s : b.state)
        if (s.x1 != 0.0f || s.x2 != 0.0f || s.y1 != 0.0f || s.y2 != 0.0f)
            return false;
    return true;
}

struct Block
{
    std::vector<float> left, right;

    explicit Block (int n) : left (static_cast<size_t> (n)), right (static_cast<size_t> (n))
    {
        enginetest::TestSignal signal;
        signal.sampleIndex = 20000; // well into the swell
        signal.fill (left.data(), right.data(), n);
    }
};

ToneEQ preparedAt (float tone, bool deEsser)
{
    ToneEQ eq;
    eq.sampleRate = 44100.0;
    eq.tone = tone;
    eq.deEsser = deEsser;
    // update is called once the fields are set, so the bands are designed from them.
    eq.update();
    return eq;
}
} // namespace

TEST (ToneEQ, ToneZeroPassesTheSignalThrough)
{
    auto eq = preparedAt (0.0f, false);
    Block block (4096);
    // A copy of the block taken before processing, for the sample-by-sample comparison.
    const auto input = block;
    eq.process (block.left.data(), block.right.data(), 4096);

    for (size_t i = 0; i < input.left.size(); ++i)
    {
        // Within the rounding of the recursions (b1 and a1 cancel only to float precision).
        ASSERT_NEAR (block.left[i], input.left[i], 1e-5f) << "sample " << i;
        ASSERT_NEAR (block.right[i], input.right[i], 1e-5f) << "sample " << i;
    }
    EXPECT_TRUE (silent (eq.air)) << "the air band does not run at tone 0";
    EXPECT_TRUE (silent (eq.deEss));
}

TEST (ToneEQ, AirBandRunsOnlyAboveAToneOf03)
{
    struct Case { float tone; bool airRuns; };
    // Tone 0.3 itself leaves the band silent, so the boundary is exclusive.
    for (auto c : { Case { 0.3f, false }, Case { 0.31f, true }, Case { 0.5f, true }, Case { 1.0f, true } })
    {
        auto eq = preparedAt (c.tone, false);
        Block block (256);
        eq.process (block.left.data(), block.right.data(), 256);
        EXPECT_EQ (! silent (eq.air), c.airRuns) << "tone " << c.tone;
    }
}

TEST (ToneEQ, AirBandAtZeroDbBetween03And05PassesTheSignal)
{
    auto eq = preparedAt (0.31f, false);
    // A copy of the band, so running it sample by sample on channel 0's state leaves the
    // equalizer's own air band untouched.
    Biquad air = eq.air;
    Block block (1024);
    for (size_t i = 0; i < block.left.size(); ++i)
        EXPECT_NEAR (air.processSample (block.left[i], 0), block.left[i], 1e-6f) << "sample " << i;
}

TEST (ToneEQ, DeEssBandStaysFrozenWhileTheDeEsserIsOff)
{
    auto eq = preparedAt (0.8f, true);
    Block block (256);
    eq.process (block.left.data(), block.right.data(), 256);
    // Channel 0's history after a run with the de-esser on; a nonzero y1 shows that it ran.
    const auto frozen = eq.deEss.state[0];
    ASSERT_NE (frozen.y1, 0.0f);

    eq.deEsser = false;
    eq.process (block.left.data(), block.right.data(), 256);
    EXPECT_EQ (eq.deEss.state[0].x1, frozen.x1);
    EXPECT_EQ (eq.deEss.state[0].y1, frozen.y1);
    EXPECT_EQ (eq.deEss.state[0].y2, frozen.y2);

    eq.deEsser = true;
    eq.process (block.left.data(), block.right.data(), 1);
    // One more sample shifts the old y1 into y2, so equality shows the band continued from the
    // frozen state rather than from zero.
    EXPECT_EQ (eq.deEss.state[0].y2, frozen.y1) << "the band resumes from the state it kept";
}

TEST (ToneEQ, UpdateRedesignsTheBandsButKeepsTheirHistories)
{
    auto eq = preparedAt (0.9f, true);
    Block block (128);
    eq.process (block.left.data(), block.right.data(), 128);
    const auto presence = eq.presence.state[1];
    const float b0 = eq.presence.b0;

    eq.tone = 0.2f;
    eq.update();
    EXPECT_NE (eq.presence.b0, b0);
    // Only the coefficients change; channel 1's y1 and x2 stay as the last run left them.
    EXPECT_EQ (eq.presence.state[1].y1, presence.y1);
    EXPECT_EQ (eq.presence.state[1].x2, presence.x2);
}
