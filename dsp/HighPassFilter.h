/*
 * Runs both channels through one biquad high-pass whose cutoff setFrequency designs at the stored
 * sampleRate, so that rate must be set before the call; reset and stateIsFinite pass straight
 * through to the filter.
 */
#pragma once

#include "dsp/Biquad.h"

#include <algorithm>

// The always-on high-pass (Q 0.7071), redesigned from the "Hi-Pass" value every block.
struct HighPassFilter
{
    double sampleRate = 44100.0;
    Biquad filter;

    void setFrequency (float hz) noexcept
    {
        // Limited to 20-4000 Hz: a request of 10000 becomes 4000, and one of 5 becomes 20.
        const float f = std::max (std::min (hz, 4000.0f), 20.0f);
        filter.setHighPass (static_cast<double> (f), sampleRate);
    }

    void reset() noexcept { filter.clearState(); }
    bool stateIsFinite() const noexcept { return filter.historiesAreFinite(); }

    void process (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = filter.processSample (left[i], 0);
            right[i] = filter.processSample (right[i], 1);
        }
    }
};
