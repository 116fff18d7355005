#pragma once

#include "dsp/Finite.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Two slowly modulated delay voices, one per channel (18 ms left plus the widen offset, 24 ms
// right), added to the dry signal with part of their lowest frequencies taken out.
struct VocalDoubler
{
    double sampleRate = 44100.0;
    float amount = 0.0f;
    float humanize = 0.0f;
    float widen = 0.0f;
    std::vector<float> bufL, bufR;
    int size = 0;
    int writePos = 0;
    float lfoPhase[2] = { 0.0f, 0.0f };
    float lowState[2] = { 0.0f, 0.0f };

    static constexpr float kTwoPi = 6.2831855f;

    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        size = static_cast<int> (0.12 * newSampleRate);
        bufL.resize (static_cast<size_t> (size));
        bufR.resize (static_cast<size_t> (size));
        reset();
    }

    // Silent lines, the voices half a cycle apart, as after prepare; allocates nothing.
    void reset() noexcept
    {
        std::fill (bufL.begin(), bufL.end(), 0.0f);
        std::fill (bufR.begin(), bufR.end(), 0.0f);
        writePos = 0;
        lfoPhase[0] = 0.0f;
        lfoPhase[1] = 3.1415927f;
        lowState[0] = lowState[1] = 0.0f;
    }

    // The lines are not looked at: they hold only the stage's own input, which reaches the
    // output in the same sample.
    bool stateIsFinite() const noexcept { return allFinite ({ lfoPhase[0], lfoPhase[1], lowState[0], lowState[1] }); }

    void process (float* left, float* right, int numSamples) noexcept
    {
        // Before the first prepare the lines are empty: nothing to read from.
        if (amount < 0.001f || numSamples < 1 || size < 3)
            return;

        const auto inc = static_cast<float> ((2.0 * static_cast<double> (humanize) + 0.4)
                                             * (2.0 * 3.141592653589793) / sampleRate);
        const auto maxDelay = static_cast<float> (size - 2);
        const auto fs = static_cast<float> (sampleRate);
        const float depth = humanize * 5.0f;
        const float leftBaseMs = 18.0f, rightBaseMs = 24.0f;
        const float leftWidenMs = widen * 7.0f;
        const float wet = amount;
        float* lines[2] = { bufL.data(), bufR.data() };
        const int n = size;
        int pos = writePos;
        float phase0 = lfoPhase[0], phase1 = lfoPhase[1];
        float low0 = lowState[0], low1 = lowState[1];

        for (int i = 0; i < numSamples; ++i)
        {
            lines[0][pos] = left[i];
            lines[1][pos] = right[i];

            phase0 += inc;
            if (phase0 > kTwoPi)
                phase0 -= kTwoPi;
            phase1 += inc;
            if (phase1 > kTwoPi)
                phase1 -= kTwoPi;

            const float delayMsL = std::sin (phase0) * depth + leftBaseMs + leftWidenMs;
            const float delayMsR = std::sin (phase1) * depth + rightBaseMs;

            const float vL = readVoice (lines[0], n, pos, delayMsL, fs, maxDelay);
            const float vR = readVoice (lines[1], n, pos, delayMsR, fs, maxDelay);

            low0 = low0 * 0.998f + vL * 0.002f;
            low1 = low1 * 0.998f + vR * 0.002f;
            left[i] = left[i] + (vL - low0 * 0.5f) * wet;
            right[i] = right[i] + (vR - low1 * 0.5f) * wet;

            pos = (pos + 1) % n;
        }

        writePos = pos;
        lfoPhase[0] = phase0;
        lfoPhase[1] = phase1;
        lowState[0] = low0;
        lowState[1] = low1;
    }

private:
    // Linear interpolation between the samples k and k + 1 back, where tap 0 is the sample
    // just written; the delay is held between 1 and size - 2 samples.
    static float readVoice (const float* line, int n, int pos, float delayMs, float fs, float maxDelay) noexcept
    {
        float d = delayMs * fs * 0.001f;
        d = std::max (std::min (d, maxDelay), 1.0f);
        const int k = static_cast<int> (d);
        const float f = d - static_cast<float> (k);
        const float a = line[(pos - k + n) % n];
        const float b = line[(pos - (k + 1) + n) % n];
        return a * (1.0f - f) + b * f;
    }
};
