#pragma once

#include "dsp/Biquad.h"

#include <algorithm>
#include <cmath>

// Parallel saturation: a band of the voice (150-400 Hz up to 2.5-7 kHz, moved by the tone) is
// driven into one of four shapers and added to the untouched dry signal.
struct ParallelGrind
{
    double sampleRate = 44100.0;
    float amount = 0.0f;
    float tone = 0.5f;
    int mode = 0; // 0 TAPE, 1 TUBE, 2 AMP, anything else BROKEN
    Biquad lowCut, highCut;

    void setParams (float newAmount, float newTone, int newMode) noexcept
    {
        amount = std::clamp (newAmount, 0.0f, 1.0f);
        if (newTone != tone)
        {
            tone = newTone;
            updateFilters();
        }
        mode = newMode;
    }

    void updateFilters() noexcept
    {
        const double t = static_cast<double> (tone);
        lowCut.setHighPass (150.0 + 250.0 * t, sampleRate);
        highCut.setLowPass (2500.0 + 4500.0 * t, sampleRate);
    }

    // Clears the band filters' histories, which prepareToPlay keeps.
    void reset() noexcept
    {
        lowCut.clearState();
        highCut.clearState();
    }

    bool stateIsFinite() const noexcept { return lowCut.historiesAreFinite() && highCut.historiesAreFinite(); }

    static float shape (float s, int shaperMode) noexcept
    {
        switch (shaperMode)
        {
            case 0: return std::tanh (s);
            case 1: return s / (std::abs (s) + 1.0f);
            case 2: return std::clamp (s, -0.8f, 0.8f);
            default:
            {
                const float c = std::clamp (1.8f * s, -1.0f, 1.0f);
                return c + (c * c * c) * -0.12f;
            }
        }
    }

    void process (float* left, float* right, int numSamples) noexcept
    {
        if (amount < 0.001f || numSamples < 1)
            return;

        const int shaperMode = mode;
        const float drive = amount * 12.0f + 1.0f;
        const float norm = std::max (drive * 0.4f, 1.0f);
        const float wetGain = amount * 0.45f;

        for (int i = 0; i < numSamples; ++i)
        {
            const float bandL = highCut.processSample (lowCut.processSample (left[i], 0), 0);
            const float bandR = highCut.processSample (lowCut.processSample (right[i], 1), 1);
            left[i] = left[i] + (shape (bandL * drive, shaperMode) / norm) * wetGain;
            right[i] = right[i] + (shape (bandR * drive, shaperMode) / norm) * wetGain;
        }
    }
};
