/*
 * Tests the vocal doubler, which adds delayed copies of the input whose delay an LFO moves.
 * Preparing sizes the lines for 120 ms and starts the right voice's LFO half a cycle after the
 * left. The voices sit at 18 and 24 ms with linear interpolation between taps, the delay is held
 * between one and size minus two samples, and the LFO phase wraps by 2π once. An unprepared
 * doubler leaves the audio and its write position alone.
 */
#include "dsp/VocalDoubler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
VocalDoubler preparedDoubler (double rate, float amount, float humanize, float widen)
{
    VocalDoubler d;
    d.prepare (rate);
    d.amount = amount;
    d.humanize = humanize;
    d.widen = widen;
    return d;
}

// The added copy of an impulse: output minus dry, per channel.
struct ImpulseResponse
{
    std::vector<float> left, right;
};

// An impulse on both channels; subtracting the dry 1 at sample 0 leaves only the added copy.
ImpulseResponse impulseResponse (VocalDoubler& d, int n)
{
    ImpulseResponse r { std::vector<float> (static_cast<size_t> (n), 0.0f), std::vector<float> (static_cast<size_t> (n), 0.0f) };
    r.left[0] = r.right[0] = 1.0f;
    d.process (r.left.data(), r.right.data(), n);
    r.left[0] -= 1.0f;
    r.right[0] -= 1.0f;
    return r;
}
} // namespace

TEST (VocalDoubler, PrepareSizesTheLinesFor120Milliseconds)
{
    struct Case { double rate; int size; };
    // 120 ms is 0.12 x 44100 = 5292 samples, 5760 at 48 kHz and 11520 at 96 kHz.
    for (auto c : { Case { 44100.0, 5292 }, Case { 48000.0, 5760 }, Case { 96000.0, 11520 } })
    {
        VocalDoubler d;
        d.prepare (c.rate);
        EXPECT_EQ (d.size, c.size) << c.rate << " Hz";
        EXPECT_EQ (d.bufL.size(), static_cast<size_t> (c.size));
        EXPECT_EQ (d.lfoPhase[1], 3.1415927f) << "the right voice starts half a cycle later";
    }
}

TEST (VocalDoubler, VoicesSitAt18And24MillisecondsWithInterpolatedTaps)
{
    // At 44.1 kHz the left voice is 0.2 x[n-793] + 0.8 x[n-794], the right one
    // 0.6 x[n-1058] + 0.4 x[n-1059]. The low-pass of the added copy takes about 0.1 %
    // of each tap back out.
    auto d = preparedDoubler (44100.0, 1.0f, 0.0f, 0.0f);
    // 18 ms at 44.1 kHz is 793.8 samples, split 0.2 and 0.8 between taps 793 and 794. 24 ms is
    // 1058.4, split 0.6 and 0.4 between taps 1058 and 1059.
    const auto r = impulseResponse (d, 1200);

    struct Tap { const std::vector<float>* channel; size_t at; float weight; };
    const Tap taps[] = { { &r.left, 793, 0.2f }, { &r.left, 794, 0.8f }, { &r.right, 1058, 0.6f }, { &r.right, 1059, 0.4f } };
    for (const auto& t : taps)
        EXPECT_NEAR ((*t.channel)[t.at], t.weight, 2e-3) << "tap at " << t.at;

    // Every other sample must stay near zero, so each voice has just its two taps.
    for (size_t i = 0; i < 1200; ++i)
    {
        if (i != 793 && i != 794)
        {
            EXPECT_LT (std::abs (r.left[i]), 2e-3f) << "left, sample " << i;
        }
        if (i != 1058 && i != 1059)
        {
            EXPECT_LT (std::abs (r.right[i]), 2e-3f) << "right, sample " << i;
        }
    }
}

TEST (VocalDoubler, DelayIsHeldBetweenOneAndSizeMinusTwoSamples)
{
    struct Case { float widen; size_t expectedTap; };
    // Widen 100 pushes the delay to the upper limit of 5292 - 2 = 5290, and widen -10 pushes it
    // down to 1.
    for (auto c : { Case { 100.0f, 5290 }, Case { -10.0f, 1 } })
    {
        auto d = preparedDoubler (44100.0, 1.0f, 0.0f, c.widen);
        const auto r = impulseResponse (d, 5292);
        size_t loudest = 0;
        for (size_t i = 0; i < r.left.size(); ++i)
            if (std::abs (r.left[i]) > std::abs (r.left[loudest]))
                loudest = i;
        EXPECT_EQ (loudest, c.expectedTap) << "widen " << c.widen;
        EXPECT_NEAR (r.left[loudest], 1.0f, 2e-3) << "an integer delay needs no interpolation";
    }
}

TEST (VocalDoubler, LfoPhaseWrapsOnceBy2Pi)
{
    auto d = preparedDoubler (44100.0, 1.0f, 1.0f, 0.0f);
    d.lfoPhase[0] = 6.2831f;
    // With humanize 1 the expected rate is 2.4 cycles per second, about 3.42e-4 radians per sample
    // at 44.1 kHz.
    const auto inc = static_cast<float> ((2.0 * 1.0 + 0.4) * (2.0 * 3.141592653589793) / 44100.0);
    float left = 0.0f, right = 0.0f;
    d.process (&left, &right, 1);
    // 6.2831 plus one step is past 2π (6.2831855), so a single subtraction brings the phase back
    // near zero.
    EXPECT_EQ (d.lfoPhase[0], (6.2831f + inc) - 6.2831855f);
    // The right phase starts at π and stays below 2π after one step, so it only advances.
    EXPECT_EQ (d.lfoPhase[1], 3.1415927f + inc);
}

TEST (VocalDoubler, BeforePrepareTheStageIsSkipped)
{
    VocalDoubler d;
    d.amount = 1.0f;
    float left[4] = { 1.0f, 0.5f, -0.5f, 0.25f }, right[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
    d.process (left, right, 4);
    EXPECT_EQ (left[1], 0.5f);
    EXPECT_EQ (right[3], 0.4f);
    EXPECT_EQ (d.writePos, 0);
}
