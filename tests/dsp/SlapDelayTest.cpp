/*
 * Tests the slap delay. Preparing sets a line of a quarter second at the rate, and setParams turns
 * seconds into whole samples by truncation. An impulse without feedback yields one low-passed
 * repeat on its own channel, and an unprepared delay leaves the audio unchanged.
 */
#include "dsp/SlapDelay.h"

#include <gtest/gtest.h>

#include <vector>

TEST (SlapDelay, DelayInSamplesIsTruncated)
{
    struct Case { double rate; float seconds; int lineLength; int delay; };
    // 11025 and 12000 are a quarter second at 44.1 and 48 kHz. In exact arithmetic 0.12 x 44100 is
    // 5292, but the float 0.12 is slightly smaller, so truncation gives 5291.
    const Case cases[] = {
        { 44100.0, 0.12f, 11025, 5291 }, // the float nearest 0.12 lies just below it
        { 44100.0, 0.06f, 11025, 2645 },
        { 44100.0, 0.18f, 11025, 7938 },
        { 48000.0, 0.12f, 12000, 5759 },
        { 48000.0, 0.18f, 12000, 8640 },
    };
    for (const auto& c : cases)
    {
        SlapDelay slap;
        slap.prepare (c.rate);
        slap.setParams (0.5f, 0.0f, c.seconds);
        EXPECT_EQ (slap.size, c.lineLength) << c.rate << " Hz";
        EXPECT_EQ (slap.delaySamples, c.delay) << c.seconds << " s at " << c.rate << " Hz";
    }
}

TEST (SlapDelay, WithoutFeedbackAnImpulseGivesOneLowPassedRepeat)
{
    SlapDelay slap;
    slap.prepare (44100.0);
    slap.setParams (1.0f, 0.0f, 0.06f);
    std::vector<float> left (8000, 0.0f), right (8000, 0.0f);
    left[0] = 1.0f;
    slap.process (left.data(), right.data(), 8000);

    EXPECT_EQ (left[2644], 0.0f);
    // The repeat starts at 0.25, and the next sample is 0.75 of it as the low-pass on the repeat
    // decays.
    EXPECT_EQ (left[2645], 0.25f) << "the repeat starts after 2645 samples";
    EXPECT_EQ (left[2646], 0.25f * 0.75f);
    EXPECT_LT (left[5290 + 50], 1e-6f) << "no second repeat without feedback";
    EXPECT_EQ (right[2645], 0.0f) << "channels stay apart";
}

TEST (SlapDelay, BeforePrepareTheStageIsSkipped)
{
    SlapDelay slap;
    slap.setParams (1.0f, 0.3f, 0.12f);
    float left[2] = { 1.0f, 0.5f }, right[2] = { 1.0f, 0.5f };
    slap.process (left, right, 2);
    EXPECT_EQ (left[0], 1.0f);
    EXPECT_EQ (right[1], 0.5f);
}
