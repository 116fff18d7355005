#pragma once

#include "dsp/Finite.h"

#include <algorithm>
#include <vector>

// A short stereo echo (60-180 ms) with darkened repeats. The line holds the dry input plus
// the low-passed feedback; the wet signal added to the output is never fed back.
struct SlapDelay
{
    double sampleRate = 44100.0;
    float amount = 0.0f;
    float feedback = 0.0f;
    int delaySamples = 0;
    int size = 0;
    int writePos = 0;
    std::vector<float> bufL, bufR;
    float fbState[2] = { 0.0f, 0.0f };
    float outState[2] = { 0.0f, 0.0f };

    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        size = static_cast<int> (0.25 * newSampleRate);
        bufL.resize (static_cast<size_t> (std::max (size, 0)));
        bufR.resize (static_cast<size_t> (std::max (size, 0)));
        reset();
    }

    // Silent lines and filters as after prepare; the settings stay, nothing is allocated.
    void reset() noexcept
    {
        std::fill (bufL.begin(), bufL.end(), 0.0f);
        std::fill (bufR.begin(), bufR.end(), 0.0f);
        writePos = 0;
        fbState[0] = fbState[1] = 0.0f;
        outState[0] = outState[1] = 0.0f;
    }

    // The lines are not looked at: a value that is not finite enters them with an input sample
    // that is not, which reaches the output in the same sample (or, for an input near the
    // largest float, by an overflow that shows at the output when it is read back).
    bool stateIsFinite() const noexcept { return allFinite ({ fbState[0], fbState[1], outState[0], outState[1] }); }

    void setParams (float newAmount, float newFeedback, float delaySeconds) noexcept
    {
        amount = newAmount;
        feedback = newFeedback;
        // Truncated: the float nearest 0.12 s gives 5291 samples at 44.1 kHz.
        int d = static_cast<int> (static_cast<double> (delaySeconds) * sampleRate);
        d = std::min (d, size - 1);
        delaySamples = std::max (d, 1);
    }

    void process (float* left, float* right, int numSamples) noexcept
    {
        // Before the first prepare the lines are empty: nothing to read from.
        if (numSamples < 1 || amount < 0.001f || size < 1 || delaySamples < 1 || delaySamples > size)
            return;

        float* lineL = bufL.data();
        float* lineR = bufR.data();
        const int n = size, delay = delaySamples;
        const float fb = feedback, wet = amount;
        int pos = writePos;
        float fbL = fbState[0], fbR = fbState[1], outL = outState[0], outR = outState[1];

        for (int i = 0; i < numSamples; ++i)
        {
            int readPos = pos - delay; // 1 <= delay <= n
            if (readPos < 0)
                readPos += n;

            const float tapL = lineL[readPos];
            fbL = fbL * 0.88f + tapL * 0.12f;
            lineL[pos] = fbL * fb + left[i];
            outL = outL * 0.75f + tapL * 0.25f;
            left[i] = left[i] + outL * wet;

            const float tapR = lineR[readPos];
            fbR = fbR * 0.88f + tapR * 0.12f;
            lineR[pos] = fbR * fb + right[i];
            outR = outR * 0.75f + tapR * 0.25f;
            right[i] = right[i] + outR * wet;

            if (++pos == n)
                pos = 0;
        }

        writePos = pos;
        fbState[0] = fbL; fbState[1] = fbR;
        outState[0] = outL; outState[1] = outR;
    }
};
