/*
 * Tracks the louder channel's peak with a one-pole envelope that rises by the attack coefficient
 * and falls by the release one, and scales both channels by one shared gain while that envelope is
 * above the ceiling.
 */
#pragma once

#include "dsp/Finite.h"

#include <algorithm>
#include <cmath>

// Peak limiter without look-ahead (0.2 ms attack, 150 ms release), blended in by its amount.
struct OutputLimiter
{
    double sampleRate = 44100.0;
    float amount = 0.0f;
    float ceilingLin = 1.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float envelope = 0.0f;

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        // At 44.1 kHz the attack spans 8.82 samples, a coefficient near 0.893; before prepare both
        // coefficients are zero, so the envelope equals each peak.
        attackCoeff = static_cast<float> (std::exp (-1.0 / (0.0002 * newSampleRate)));
        releaseCoeff = static_cast<float> (std::exp (-1.0 / (0.15 * newSampleRate)));
    }

    // The envelope as after prepareToPlay; the ceiling, amount and coefficients stay.
    void reset() noexcept { envelope = 0.0f; }
    bool stateIsFinite() const noexcept { return allFinite ({ envelope }); }

    void setParams (float newAmount, float ceilingDb) noexcept
    {
        amount = newAmount;
        ceilingLin = std::pow (10.0f, ceilingDb / 20.0f);
    }

    void process (float* left, float* right, int numSamples) noexcept
    {
        if (numSamples < 1 || amount < 0.001f)
            return;

        float env = envelope;
        const float ceiling = ceilingLin, blend = amount, attack = attackCoeff, release = releaseCoeff;
        for (int i = 0; i < numSamples; ++i)
        {
            const float peak = std::max (std::abs (left[i]), std::abs (right[i]));
            const float c = peak > env ? attack : release;
            env = (env - peak) * c + peak;
            // Full blend gives ceiling / env: a ceiling of 0.5 with an envelope of 1 gives 0.5,
            // and a blend of 0.5 gives 0.75; peaks ahead of the envelope can still pass the
            // ceiling.
            const float gain = env > ceiling ? 1.0f - (1.0f - ceiling / (env + 1e-30f)) * blend : 1.0f;
            left[i] = left[i] * gain;
            right[i] = right[i] * gain;
        }
        envelope = env;
    }
};
