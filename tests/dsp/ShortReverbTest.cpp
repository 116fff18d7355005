/*
 * Tests the short reverb. Preparing sizes four comb and two all-pass lines for the sample rate and
 * sets room 0's feedback, and room numbers pick a fixed decay time and feedback, with out-of-range
 * rooms clamped. The same wet value is added to both channels, full ducking silences the wet under
 * a loud input, and zero ducking ignores the level follower. An unprepared reverb leaves the audio
 * and the follower alone.
 */
#include "dsp/ShortReverb.h"

#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST (ShortReverb, PrepareSizesTheLinesAndSetsTheDefaultRoomsFeedback)
{
    // Each line's buffer length must equal its recorded size. The sizes grow with the rate; comb
    // 0, for example, goes from 1688 samples at 44.1 kHz to 1837 at 48 kHz.
    struct Case { double rate; std::array<int, 4> combs; std::array<int, 2> allpasses; };
    const Case cases[] = {
        { 44100.0, { 1688, 1599, 2051, 2249 }, { 346, 112 } },
        { 48000.0, { 1837, 1741, 2232, 2448 }, { 377, 122 } },
    };
    for (const auto& c : cases)
    {
        ShortReverb reverb;
        reverb.prepare (c.rate);
        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ (reverb.combSize[k], c.combs[k]) << "comb " << k << " at " << c.rate << " Hz";
            EXPECT_EQ (reverb.comb[k].size(), static_cast<size_t> (c.combs[k]));
        }
        for (size_t j = 0; j < 2; ++j)
        {
            EXPECT_EQ (reverb.apSize[j], c.allpasses[j]) << "all-pass " << j << " at " << c.rate << " Hz";
            EXPECT_EQ (reverb.allpass[j].size(), static_cast<size_t> (c.allpasses[j]));
        }
        // An exact comparison: the default must equal, bit for bit, the feedback that room 0 gives
        // in setParams.
        EXPECT_EQ (reverb.feedback, 0.34616706f) << "the record's own room (0.28 s) before any setParams";
    }
}

TEST (ShortReverb, RoomSelectsTheFeedbackAndOutOfRangeRoomsAreClamped)
{
    struct Case { int room; float rt60; float feedback; };
    // Room 5 clamps to room 2 and room -1 to room 0; across the rooms a longer decay time gives a
    // higher feedback.
    const Case cases[] = {
        { 0, 0.28f, 0.34616706f }, { 1, 0.75f, 0.67297667f }, { 2, 1.4f, 0.80882978f },
        { 5, 1.4f, 0.80882978f }, { -1, 0.28f, 0.34616706f },
    };
    for (const auto& c : cases)
    {
        ShortReverb reverb;
        reverb.prepare (44100.0);
        // Starting from room 1 makes the second call a real change, so rooms 0 and -1 pass only if
        // setParams rewrites the feedback.
        reverb.setParams (0.5f, 1, 0.0f); // start from M
        reverb.setParams (0.5f, c.room, 0.0f);
        EXPECT_EQ (reverb.rt60, c.rt60) << "room " << c.room;
        EXPECT_EQ (reverb.feedback, c.feedback) << "room " << c.room;
    }
}

TEST (ShortReverb, BothChannelsReceiveTheSameWetValue)
{
    ShortReverb reverb;
    reverb.prepare (44100.0);
    reverb.setParams (1.0f, 2, 0.3f);

    // The right input is silence and the left is random noise. After processing, right therefore
    // holds only the wet value, and left must be the dry sample plus that same value.
    std::vector<float> left (20000), right (20000, 0.0f), dry (20000);
    enginetest::Lcg lcg;
    for (auto& x : dry)
        x = lcg.next() * 0.5f;
    left = dry;
    reverb.process (left.data(), right.data(), 20000);

    int wetSamples = 0;
    for (size_t i = 0; i < dry.size(); ++i)
    {
        ASSERT_EQ (left[i], dry[i] + right[i]) << "sample " << i << ": the right channel holds the wet value alone";
        wetSamples += right[i] != 0.0f;
    }
    // More than three quarters of the 20000 samples must carry some wet signal.
    EXPECT_GT (wetSamples, 15000);
}

TEST (ShortReverb, FullDuckSilencesTheWetWhileTheInputIsLoud)
{
    ShortReverb reverb;
    reverb.prepare (44100.0);
    reverb.setParams (1.0f, 1, 1.0f);
    std::vector<float> left (20000, 0.5f), right (20000, -0.5f);
    reverb.process (left.data(), right.data(), 20000);
    // (|L| + |R|) / 2 = 0.5 lies far above 1/18: after the level follower has risen, no wet.
    for (size_t i = 10000; i < left.size(); ++i)
        ASSERT_EQ (left[i], 0.5f) << "sample " << i;
}

TEST (ShortReverb, NoDuckLeavesTheWetAtFullLevel)
{
    ShortReverb ducked, plain;
    for (auto* r : { &ducked, &plain })
        r->prepare (44100.0);
    ducked.setParams (1.0f, 1, 0.0f);
    plain.setParams (1.0f, 1, 0.0f);
    plain.duckEnv = 0.0f;
    ducked.duckEnv = 10.0f; // a level far above 1/18 changes nothing while duck is 0
    // Unit impulses every 100 samples on both channels give both reverbs the same input.
    float l1[2000], r1[2000], l2[2000], r2[2000];
    for (int i = 0; i < 2000; ++i)
        l1[i] = r1[i] = l2[i] = r2[i] = (i % 100 == 0) ? 1.0f : 0.0f;
    ducked.process (l1, r1, 2000);
    plain.process (l2, r2, 2000);
    // Exact equality on every sample shows the preset follower level had no effect.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (l1[i], l2[i]) << "sample " << i;
}

TEST (ShortReverb, BeforePrepareTheStageIsSkipped)
{
    ShortReverb reverb;
    // Without prepare there are no line buffers, so process must leave the input and duckEnv
    // untouched.
    reverb.setParams (1.0f, 2, 0.0f);
    float left[3] = { 1.0f, 0.0f, 0.0f }, right[3] = { 1.0f, 0.0f, 0.0f };
    reverb.process (left, right, 3);
    EXPECT_EQ (left[0], 1.0f);
    EXPECT_EQ (left[2], 0.0f);
    EXPECT_EQ (reverb.duckEnv, 0.0f);
}
