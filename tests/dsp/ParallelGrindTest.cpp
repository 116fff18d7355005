/*
 * Tests the parallel saturation stage. The amount is clamped to zero through one, and the band
 * filters are redesigned only when the tone differs from the last call. Each mode's shaper adds
 * its driven band to the dry input, and amounts below 0.001 skip processing without advancing any
 * filter state.
 */
#include "dsp/ParallelGrind.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ParallelGrind, AmountIsClampedToZeroToOne)
{
    struct Case { float given, stored; };
    // Values past either end are clamped; values inside the range, and the top end itself, are
    // stored unchanged.
    for (auto c : { Case { 1.5f, 1.0f }, Case { -0.5f, 0.0f }, Case { 0.4f, 0.4f }, Case { 1.0f, 1.0f } })
    {
        ParallelGrind grind;
        grind.setParams (c.given, 0.5f, 0);
        EXPECT_EQ (grind.amount, c.stored) << "amount " << c.given;
    }
}

TEST (ParallelGrind, FiltersAreRedesignedOnlyWhenTheToneChanges)
{
    ParallelGrind grind;
    grind.setParams (0.5f, 0.7f, 1);
    const float lowCut = grind.lowCut.b0, highCut = grind.highCut.b0;
    // A b0 other than one shows that tone 0.7 produced a real design, so the marker check below
    // means something.
    ASSERT_NE (lowCut, 1.0f);

    grind.lowCut.b0 = 42.0f; // a marker that only a new design would overwrite
    grind.setParams (0.9f, 0.7f, 2);
    EXPECT_EQ (grind.lowCut.b0, 42.0f) << "the same tone must leave the designs alone";
    EXPECT_EQ (grind.mode, 2) << "the mode is taken in every call";

    // A new tone of 0.2 must redesign both filters, overwriting the marker in the low cut and
    // changing the high cut's b0.
    grind.setParams (0.9f, 0.2f, 2);
    EXPECT_NE (grind.lowCut.b0, 42.0f);
    EXPECT_NE (grind.highCut.b0, highCut);
}

TEST (ParallelGrind, ShapersAddTheDrivenBandToTheDrySignal)
{
    // At full amount the drive is 13, the norm 5.2 and the added weight 0.45. The band filters
    // stay identity here (the default tone is never redesigned), so the band is the input.
    struct Case { int mode; float input; double shaped; };
    // Clipping cases: in AMP, 0.1 x 13 = 1.3 is held at 0.8 before the norm of 5.2 is applied. The
    // BROKEN rows reach ±0.88 at ±0.1, and modes 7 and -1 fall through to BROKEN.
    const Case cases[] = {
        { 0, 0.05f, std::tanh (0.65) },                  // TAPE
        { 0, -0.2f, std::tanh (-2.6) },
        { 1, 0.05f, 0.65 / 1.65 },                       // TUBE
        { 1, -0.2f, -2.6 / 3.6 },
        { 2, 0.05f, 0.65 },                              // AMP
        { 2, 0.1f, 0.8 },                                // clipped before the division by 5.2
        { 2, -0.1f, -0.8 },
        { 3, 0.02f, 0.468 - 0.12 * 0.468 * 0.468 * 0.468 }, // BROKEN
        { 3, 0.1f, 0.88 },
        { 3, -0.1f, -0.88 },
        { 7, 0.1f, 0.88 },                               // any other mode is BROKEN
        { -1, 0.02f, 0.468 - 0.12 * 0.468 * 0.468 * 0.468 },
    };
    for (const auto& c : cases)
    {
        ParallelGrind grind;
        grind.setParams (1.0f, 0.5f, c.mode);
        // The right channel gets the negated input and must give the negated result, which checks
        // each shaper for odd symmetry.
        float left = c.input, right = -c.input;
        grind.process (&left, &right, 1);
        // Worked TAPE case: 0.05 x 13 = 0.65 and tanh gives about 0.5717. Divided by 5.2 and
        // weighted by 0.45 that adds about 0.0495, so the output is about 0.0995.
        const double expected = static_cast<double> (c.input) + c.shaped / 5.2 * 0.45;
        EXPECT_NEAR (left, expected, 2e-6) << "mode " << c.mode << ", input " << c.input;
        EXPECT_NEAR (right, -expected, 2e-6) << "mode " << c.mode << ", input " << -c.input;
    }
}

TEST (ParallelGrind, SkippedBelowAnAmountOf0001KeepingItsFilterState)
{
    ParallelGrind grind;
    grind.setParams (0.0009f, 0.3f, 0);
    float left = 0.5f, right = -0.25f;
    grind.process (&left, &right, 1);
    EXPECT_EQ (left, 0.5f);
    EXPECT_EQ (right, -0.25f);
    // x1 still at zero means the low cut never saw the 0.5 sample.
    EXPECT_EQ (grind.lowCut.state[0].x1, 0.0f);

    grind.setParams (0.001f, 0.3f, 0);
    grind.process (&left, &right, 1);
    EXPECT_NE (left, 0.5f);
    // At exactly 0.001 the stage runs, and the low cut's x1 now holds the 0.5 just fed to it.
    EXPECT_EQ (grind.lowCut.state[0].x1, 0.5f);
}
