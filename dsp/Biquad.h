#pragma once

#include "dsp/Finite.h"

#include <algorithm>
#include <cmath>

// One second-order section in direct form I, with separate histories for the left (0) and
// right (1) channel. Designs follow the RBJ audio EQ cookbook, computed in double and stored
// as float; a new design never touches the histories.
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

    struct ChannelState
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };
    ChannelState state[2];

    float processSample (float x, int channel) noexcept
    {
        auto& s = state[channel];
        const float y = ((b0 * x + b1 * s.x1) + b2 * s.x2) - a1 * s.y1 - a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

    void clearState() noexcept { state[0] = {}; state[1] = {}; }

    bool historiesAreFinite() const noexcept
    {
        return allFinite ({ state[0].x1, state[0].x2, state[0].y1, state[0].y2,
                            state[1].x1, state[1].x2, state[1].y1, state[1].y2 });
    }

    // A design at or above half the sample rate would be unstable: every design frequency is
    // held at 0.45 of the rate at most (from 22.05 kHz up no design reaches that limit).
    static double limitFrequency (double freqHz, double sampleRate) noexcept
    {
        return std::min (freqHz, 0.45 * sampleRate);
    }

    void setPeaking (double freqHz, double gainDb, double q, double sampleRate) noexcept
    {
        const double w = 2.0 * kPi * limitFrequency (freqHz, sampleRate) / sampleRate;
        const double cosw = std::cos (w), sinw = std::sin (w);
        const double A = std::pow (10.0, gainDb / 40.0);
        const double alpha = sinw / (2.0 * q);
        const double a0 = 1.0 + alpha / A;
        store ((1.0 + alpha * A) / a0, -2.0 * cosw / a0, (1.0 - alpha * A) / a0,
               -2.0 * cosw / a0, (1.0 - alpha / A) / a0);
    }

    // High shelf with shelf slope 0.5.
    void setHighShelf (double freqHz, double gainDb, double sampleRate) noexcept
    {
        const double w = 2.0 * kPi * limitFrequency (freqHz, sampleRate) / sampleRate;
        const double cosw = std::cos (w), sinw = std::sin (w);
        const double A = std::pow (10.0, gainDb / 40.0);
        const double alpha = (sinw * 0.5) * std::sqrt (1.0 / A + A + 2.0);
        const double s = std::sqrt (A);
        const double a0 = (A + 1.0) - (A - 1.0) * cosw + 2.0 * s * alpha;
        store (A * ((A + 1.0) + (A - 1.0) * cosw + 2.0 * s * alpha) / a0,
               -2.0 * A * ((A - 1.0) + (A + 1.0) * cosw) / a0,
               A * ((A + 1.0) + (A - 1.0) * cosw - 2.0 * s * alpha) / a0,
               2.0 * ((A - 1.0) - (A + 1.0) * cosw) / a0,
               ((A + 1.0) - (A - 1.0) * cosw - 2.0 * s * alpha) / a0);
    }

    // Q 0.7071 (alpha uses the fixed 1.4142).
    void setHighPass (double freqHz, double sampleRate) noexcept
    {
        const double w = 2.0 * kPi * limitFrequency (freqHz, sampleRate) / sampleRate;
        const double cosw = std::cos (w), sinw = std::sin (w);
        const double alpha = sinw / 1.4142;
        const double a0 = 1.0 + alpha;
        const double b0d = 0.5 * (1.0 + cosw) / a0;
        store (b0d, -(1.0 + cosw) / a0, b0d, -2.0 * cosw / a0, (1.0 - alpha) / a0);
    }

    void setLowPass (double freqHz, double sampleRate) noexcept
    {
        const double w = 2.0 * kPi * limitFrequency (freqHz, sampleRate) / sampleRate;
        const double cosw = std::cos (w), sinw = std::sin (w);
        const double alpha = sinw / 1.4142;
        const double a0 = 1.0 + alpha;
        const double b0d = 0.5 * (1.0 - cosw) / a0;
        store (b0d, (1.0 - cosw) / a0, b0d, -2.0 * cosw / a0, (1.0 - alpha) / a0);
    }

private:
    static constexpr double kPi = 3.141592653589793;

    void store (double nb0, double nb1, double nb2, double na1, double na2) noexcept
    {
        b0 = static_cast<float> (nb0);
        b1 = static_cast<float> (nb1);
        b2 = static_cast<float> (nb2);
        a1 = static_cast<float> (na1);
        a2 = static_cast<float> (na2);
    }
};
