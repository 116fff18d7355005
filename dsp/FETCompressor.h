#pragma once

#include "dsp/Finite.h"

#include <algorithm>
#include <cmath>

// Feed-forward 4:1 compressor with a mean-square detector shared by both channels, instant
// attack, a programme-dependent release (80 ms at the threshold up to 250 ms at twice the
// threshold) and a fixed +6 dB of make-up gain.
struct FETCompressor
{
    double sampleRate = 44100.0;
    bool enabled = false;
    bool softKnee = false;
    float thresholdDb = 0.0f;
    float thresholdLin = 1.0f;
    float detectorCoeff = 0.0f;
    float envelope = 0.0f;
    float gain = 1.0f;

    static constexpr float kMakeUp = 1.9952624f; // 10^0.3: +6 dB
    static constexpr float kSlope = 0.75f;       // 1 - 1/4

    // The detector and the gain as after prepareToPlay; the settings stay.
    void reset() noexcept
    {
        envelope = 0.0f;
        gain = 1.0f;
    }

    bool stateIsFinite() const noexcept { return allFinite ({ envelope, gain }); }

    // Gain reduction in dB for a detector level, hard knee or 6 dB soft knee.
    static float gainReductionDb (float level, float thresholdDb, bool softKnee) noexcept
    {
        if (! softKnee)
            return level > thresholdDb ? (level - thresholdDb) * kSlope : 0.0f;

        if (level > thresholdDb + 3.0f)
            return (level - thresholdDb) * kSlope;

        if (level > thresholdDb - 3.0f)
        {
            const float k = level - thresholdDb + 3.0f;
            return k * kSlope * (k / 6.0f) * (k / 6.0f) * 0.5f;
        }
        return 0.0f;
    }

    void process (float* left, float* right, int numSamples) noexcept
    {
        if (! enabled || numSamples < 1)
            return;

        float env = envelope, g = gain;
        const float coeff = detectorCoeff, thrDb = thresholdDb, thrLin = thresholdLin;
        const bool soft = softKnee;
        const double fs = sampleRate;
        // The release coefficient depends only on releaseSeconds, which sits at 80 ms for
        // as long as the detector stays at or below the threshold: reuse the last one.
        float lastReleaseSeconds = -1.0f, releaseCoeff = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            const float L = left[i], R = right[i];
            const float ms = (L * L + R * R) * 0.5f;
            env = (env - ms) * coeff + ms;
            const float rms = std::sqrt (std::max (env, 0.0f));
            const float level = 20.0f * std::log10 (rms + 1e-30f);
            const float gr = gainReductionDb (level, thrDb, soft);
            const float target = std::pow (10.0f, gr / -20.0f) * kMakeUp;

            if (g > target)
            {
                g = target;
            }
            else
            {
                const float t = std::clamp ((rms - thrLin) / (thrLin + 1e-30f), 0.0f, 1.0f);
                const float releaseSeconds = (t * 170.0f + 80.0f) * 0.001f;
                if (releaseSeconds != lastReleaseSeconds)
                {
                    lastReleaseSeconds = releaseSeconds;
                    releaseCoeff = static_cast<float> (std::exp (-1.0 / (static_cast<double> (releaseSeconds) * fs)));
                }
                g = target + (g - target) * releaseCoeff;
            }

            left[i] = L * g;
            right[i] = R * g;
        }

        envelope = env;
        gain = g;
    }
};
