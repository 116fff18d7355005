/*
 * Checks the Biquad filter against a reference section built from the cookbook formulas. The
 * sample step must give the same bits as the reference's, with each channel kept apart, and each
 * design the chain uses must match the cookbook bit for bit over many sample rates. Further tests
 * check that a new design keeps the sample histories. They also check that a frequency at or above
 * half the rate gives the design at 0.45 of the rate and stays stable.
 */
#include "dsp/Biquad.h"

#include "support/ReferenceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Compares bit patterns, which is stricter than ==: 0.0f and -0.0f differ, and a NaN matches a NaN
// with the same bits.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// One design as the engine makes it and as the cookbook formulas give it, unlimited.
struct Design
{
    std::string name;
    std::function<void (Biquad&, double)> engine;
    std::function<void (reference::Section&, double)> cookbook;
};

// Every design the chain makes, at the ends and in the middle of its frequency range.
std::vector<Design> chainDesigns()
{
    std::vector<Design> designs;
    for (double f : { 20.0, 40.0, 90.0, 103.6, 150.0, 275.0, 400.0, 4000.0 })
        designs.push_back ({ "high-pass " + std::to_string (f),
                             [f] (Biquad& b, double fs) { b.setHighPass (f, fs); },
                             [f] (reference::Section& s, double fs) { reference::designHighPass (s, f, fs); } });
    for (double f : { 2500.0, 4750.0, 7000.0 })
        designs.push_back ({ "low-pass " + std::to_string (f),
                             [f] (Biquad& b, double fs) { b.setLowPass (f, fs); },
                             [f] (reference::Section& s, double fs) { reference::designLowPass (s, f, fs); } });
    struct Peak { double f, dB, q; };
    for (auto p : { Peak { 300.0, -5.0, 0.8 }, Peak { 300.0, 0.0, 0.8 }, Peak { 2500.0, 0.0, 1.5 },
                    Peak { 5000.0, 8.0, 1.5 }, Peak { 7000.0, -6.0, 3.0 }, Peak { 7000.0, -1.5, 3.0 } })
        designs.push_back ({ "peaking " + std::to_string (p.f) + " Hz " + std::to_string (p.dB) + " dB",
                             [p] (Biquad& b, double fs) { b.setPeaking (p.f, p.dB, p.q, fs); },
                             [p] (reference::Section& s, double fs) { reference::designPeak (s, p.f, p.dB, p.q, fs); } });
    for (double dB : { 0.0, 1.8, 5.0 })
        designs.push_back ({ "high shelf 8000 Hz " + std::to_string (dB) + " dB",
                             [dB] (Biquad& b, double fs) { b.setHighShelf (8000.0, dB, fs); },
                             [dB] (reference::Section& s, double fs) { reference::designShelf (s, 8000.0, dB, fs); } });
    return designs;
}

bool stable (const Biquad& b)
{
    // The stability triangle of a second-order section: both poles lie inside the unit circle
    // exactly when |a2| < 1 and |a1| < 1 + a2. Non-finite coefficients fail first.
    return std::isfinite (b.a1) && std::isfinite (b.a2) && std::abs (b.a2) < 1.0f && std::abs (b.a1) < 1.0f + b.a2;
}
} // namespace

TEST (Biquad, DefaultPassesBothChannelsThroughUnchanged)
{
    Biquad filter;
    const float input[] = { 0.5f, -1.0f, 0.25f, 1e-3f, 0.0f, 0.75f };
    for (float x : input)
    {
        // Exact equality: the default coefficients must leave each sample unchanged, not merely
        // close to it. Channel 1 gets the negated input so the two channels carry different
        // values.
        EXPECT_EQ (filter.processSample (x, 0), x);
        EXPECT_EQ (filter.processSample (-x, 1), -x);
    }
}

TEST (Biquad, StepSumsInTheGivenOrderAndKeepsChannelsApart)
{
    Biquad filter;
    // Hand-set coefficients inside the stability triangle (|a1| = 1.3 < 1 + 0.45), so 200 samples
    // of a 0.9 sine stay finite while the sums are compared.
    filter.b0 = 0.3f; filter.b1 = -0.7f; filter.b2 = 0.11f; filter.a1 = -1.3f; filter.a2 = 0.45f;
    reference::Section model;
    model.b0 = 0.3f; model.b1 = -0.7f; model.b2 = 0.11f; model.a1 = -1.3f; model.a2 = 0.45f;

    for (int i = 0; i < 200; ++i)
    {
        const float x = std::sin (0.37f * static_cast<float> (i)) * 0.9f;
        const float y = filter.processSample (x, 0);
        // ASSERT stops at the first differing sample, since each later output depends on it
        // through the history.
        ASSERT_TRUE (sameBits (y, model.run (x, 0))) << "sample " << i;
    }
    // Only channel 0 was fed, so channel 1's history must still be zero.
    EXPECT_EQ (filter.state[1].x1, 0.0f) << "channel 1 must not see channel 0's samples";
    EXPECT_EQ (filter.state[1].y1, 0.0f);
}

TEST (Biquad, NewDesignKeepsTheHistories)
{
    Biquad filter;
    filter.setLowPass (1000.0, 44100.0);
    // i % 2 alternates the channels, so both histories hold values before the new design.
    for (int i = 0; i < 10; ++i)
        filter.processSample (static_cast<float> (i), i % 2);
    const auto before = filter.state[0];
    const auto beforeRight = filter.state[1];

    // Another kind of filter at another rate: only the coefficients may change, not x1, x2, y1 or
    // y2.
    filter.setHighShelf (8000.0, 3.0, 48000.0);
    EXPECT_EQ (filter.state[0].x1, before.x1);
    EXPECT_EQ (filter.state[0].x2, before.x2);
    EXPECT_EQ (filter.state[0].y1, before.y1);
    EXPECT_EQ (filter.state[0].y2, before.y2);
    EXPECT_EQ (filter.state[1].y1, beforeRight.y1);
    EXPECT_EQ (filter.state[1].y2, beforeRight.y2);
}

TEST (Biquad, DesignsFollowTheCookbookBitForBitFrom22050HzUp)
{
    // At 22050 Hz the limit is 0.45 x 22050 = 9922.5 Hz, above the highest design frequency of
    // 8000 Hz. So no design here is held, and the engine must equal the unlimited cookbook
    // exactly.
    for (double fs : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0, 1234567.8 })
        for (const auto& design : chainDesigns())
        {
            // A fresh filter and section for each design and rate, so nothing carries over from
            // the one before.
            Biquad engine;
            reference::Section cookbook;
            design.engine (engine, fs);
            design.cookbook (cookbook, fs);
            const float got[] = { engine.b0, engine.b1, engine.b2, engine.a1, engine.a2 };
            const float want[] = { cookbook.b0, cookbook.b1, cookbook.b2, cookbook.a1, cookbook.a2 };
            for (int c = 0; c < 5; ++c)
                EXPECT_TRUE (sameBits (got[c], want[c]))
                    << design.name << " at " << fs << " Hz, coefficient " << c << ": " << got[c] << " vs " << want[c];
        }
}

TEST (Biquad, DesignAtOrAboveHalfTheRateIsHeldAt045OfTheRateAndStaysStable)
{
    struct Case { double fs, freq; };
    const Case cases[] = {
        { 8000.0, 8000.0 },   // the air shelf at 8 kHz
        { 8000.0, 7000.0 },   // de-ess band and grind low-pass
        { 8000.0, 4000.0 },   // exactly half the rate
        { 8000.0, 3600.0 },   // exactly at the limit
        { 1234.5678, 617.2839 },
        { 1234.5678, 4000.0 },
    };

    for (const auto& c : cases)
    {
        // At 8000 Hz this is 3600 Hz, so the 3600 Hz case sits exactly on the limit. At 1234.5678
        // Hz it is about 555.6 Hz, below 617.2839 Hz, which is half that rate.
        const double held = 0.45 * c.fs;
        const std::pair<const char*, std::function<void (Biquad&, double)>> designs[] = {
            { "high-pass", [&] (Biquad& b, double f) { b.setHighPass (f, c.fs); } },
            { "low-pass", [&] (Biquad& b, double f) { b.setLowPass (f, c.fs); } },
            { "peaking", [&] (Biquad& b, double f) { b.setPeaking (f, -6.0, 3.0, c.fs); } },
            { "high shelf", [&] (Biquad& b, double f) { b.setHighShelf (f, 5.0, c.fs); } },
        };
        for (const auto& [name, design] : designs)
        {
            Biquad atFrequency, atLimit;
            design (atFrequency, c.freq);
            design (atLimit, held);
            EXPECT_TRUE (stable (atFrequency)) << name << " at " << c.freq << " Hz, rate " << c.fs;
            // Exact equality: a held design must be the design at the limit itself, not one close
            // to it.
            EXPECT_EQ (atFrequency.b0, atLimit.b0) << name << " at " << c.freq << " Hz, rate " << c.fs;
            EXPECT_EQ (atFrequency.a1, atLimit.a1) << name << " at " << c.freq << " Hz, rate " << c.fs;
            EXPECT_EQ (atFrequency.a2, atLimit.a2) << name << " at " << c.freq << " Hz, rate " << c.fs;

            float peak = 0.0f;
            // Alternating +1 and -1 is a full-scale signal at exactly half the rate. A design
            // whose output keeps growing under it ends above the bound of 100.
            for (int i = 0; i < 20000; ++i)
                peak = std::max (peak, std::abs (atFrequency.processSample (i % 2 == 0 ? 1.0f : -1.0f, 0)));
            EXPECT_LT (peak, 100.0f) << name << " at " << c.freq << " Hz grows at rate " << c.fs;
        }
    }
}
