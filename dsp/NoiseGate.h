#pragma once

#include "dsp/Finite.h"

#include <algorithm>
#include <cmath>

// Downward expander driven by the louder channel: unity above the threshold, r^3 from 6 dB
// below it, a smooth blend in between. The threshold runs from -70 dB to -20 dB.
struct NoiseGate
{
    double sampleRate = 44100.0;
    float amount = 0.0f;
    float threshold = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float envelope = 0.0f;

    void setAmount (float newAmount) noexcept
    {
        amount = newAmount;
        if (amount >= 0.001f)
        {
            threshold = std::pow (10.0f, (amount * 50.0f - 70.0f) / 20.0f);
            attackCoeff = static_cast<float> (std::exp (-1.0 / (0.003 * sampleRate)));  // 3 ms
            releaseCoeff = static_cast<float> (std::exp (-1.0 / (0.15 * sampleRate)));  // 150 ms
        }
    }

    // The envelope as after prepareToPlay; the threshold and coefficients stay.
    void reset() noexcept { envelope = 0.0f; }
    bool stateIsFinite() const noexcept { return allFinite ({ envelope }); }

    static float gainFor (float env, float thr) noexcept
    {
        if (env >= thr)
            return 1.0f;
        const float r = env / (thr + 1e-30f);
        const float depth = std::min ((thr - env) / (0.5f * thr + 1e-30f), 1.0f);
        return 1.0f - (1.0f - r * r * r) * depth;
    }

    void process (float* left, float* right, int numSamples) noexcept
    {
        if (numSamples < 1 || amount < 0.001f)
            return;

        float env = envelope;
        const float thr = threshold, attack = attackCoeff, release = releaseCoeff;
        for (int i = 0; i < numSamples; ++i)
        {
            const float peak = std::max (std::abs (left[i]), std::abs (right[i]));
            const float c = peak > env ? attack : release;
            env = (env - peak) * c + peak;
            const float gain = gainFor (env, thr);
            left[i] = left[i] * gain;
            right[i] = right[i] * gain;
        }
        envelope = env;
    }
};
