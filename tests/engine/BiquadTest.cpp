/*
 * A default-constructed filter must return each sample exactly, on channel 0 and, with the sign
 * flipped, on channel 1.
 */
#include "engine/Biquad.h"

#include <gtest/gtest.h>

TEST (Biquad, DefaultPassesBothChannelsThroughUnchanged)
{
    Biquad filter;
    const float input[] = { 0.5f, -1.0f, 0.25f, 1e-3f, 0.0f, 0.75f };
    for (float x : input)
    {
        EXPECT_EQ (filter.processSample (x, 0), x);
        EXPECT_EQ (filter.processSample (-x, 1), -x);
    }
}
