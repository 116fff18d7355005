#pragma once

#include "dsp/Finite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// A small mono reverb: four undamped combs and two all-passes in series, fed with the mean of
// both channels; its wet signal ducks under the level of the voice that feeds it.
struct ShortReverb
{
    double sampleRate = 44100.0;
    float amount = 0.0f;
    float duck = 0.0f;
    float rt60 = 0.28f;
    float feedback = 0.0f;
    float duckEnv = 0.0f;
    std::array<std::vector<float>, 4> comb;
    std::array<std::vector<float>, 2> allpass;
    int combSize[4] = { 0, 0, 0, 0 };
    int combPos[4] = { 0, 0, 0, 0 };
    int apSize[2] = { 0, 0 };
    int apPos[2] = { 0, 0 };

    static constexpr double kCombMs[4] = { 38.28, 36.28, 46.52, 51.0 };
    static constexpr double kAllpassMs[2] = { 7.86, 2.56 };

    static float feedbackFor (float decaySeconds) noexcept
    {
        return std::min (std::pow (10.0f, -0.129f / decaySeconds), 0.96f);
    }

    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        for (size_t k = 0; k < 4; ++k)
        {
            const int n = static_cast<int> (kCombMs[k] * newSampleRate * 0.001);
            comb[k].resize (static_cast<size_t> (std::max (n, 0)));
            combSize[k] = n;
        }
        for (size_t j = 0; j < 2; ++j)
        {
            const int n = static_cast<int> (kAllpassMs[j] * newSampleRate * 0.001);
            allpass[j].resize (static_cast<size_t> (std::max (n, 0)));
            apSize[j] = n;
        }
        reset();
        feedback = feedbackFor (rt60);
    }

    // Silent lines and ducking as after prepare; the room and amounts stay, nothing is allocated.
    void reset() noexcept
    {
        for (auto& line : comb)
            std::fill (line.begin(), line.end(), 0.0f);
        for (auto& line : allpass)
            std::fill (line.begin(), line.end(), 0.0f);
        std::fill (std::begin (combPos), std::end (combPos), 0);
        std::fill (std::begin (apPos), std::end (apPos), 0);
        duckEnv = 0.0f;
    }

    // The lines are not looked at. An input sample that is not finite reaches the output in the
    // same sample; one whose two channels overflow the feed's sum makes the level follower
    // infinite. Only a feed above about 1e37 (the combs ring up to 25 times their input) can
    // overflow inside them unseen; that shows at the output when it is read back.
    bool stateIsFinite() const noexcept { return allFinite ({ duckEnv }); }

    void setParams (float newAmount, int room, float newDuck) noexcept
    {
        // Decay times of the rooms S, M and L.
        static constexpr float kRT60[3] = { 0.28f, 0.75f, 1.4f };

        amount = newAmount;
        duck = newDuck;
        const int r = std::clamp (room, 0, 2);
        if (kRT60[r] != rt60)
        {
            rt60 = kRT60[r];
            feedback = feedbackFor (rt60);
        }
    }

    static int next (int position, int length) noexcept { return position + 1 == length ? 0 : position + 1; }

    bool linesReady() const noexcept
    {
        return combSize[0] > 0 && combSize[1] > 0 && combSize[2] > 0 && combSize[3] > 0
            && apSize[0] > 0 && apSize[1] > 0;
    }

    void process (float* left, float* right, int numSamples) noexcept
    {
        if (amount < 0.001f || numSamples < 1 || ! linesReady())
            return;

        const float fb = feedback, wetAmount = amount, depth = duck;
        float env = duckEnv;
        float* c0 = comb[0].data(); float* c1 = comb[1].data();
        float* c2 = comb[2].data(); float* c3 = comb[3].data();
        float* ap0 = allpass[0].data(); float* ap1 = allpass[1].data();
        int p0 = combPos[0], p1 = combPos[1], p2 = combPos[2], p3 = combPos[3];
        int q0 = apPos[0], q1 = apPos[1];
        const int n0 = combSize[0], n1 = combSize[1], n2 = combSize[2], n3 = combSize[3];
        const int m0 = apSize[0], m1 = apSize[1];

        for (int i = 0; i < numSamples; ++i)
        {
            const float L = left[i], R = right[i];
            env = env * 0.9995f + ((std::abs (L) + std::abs (R)) * 0.5f) * 0.0005f;
            const float duckGain = std::max (1.0f - std::min (env * 18.0f, 1.0f) * depth, 0.0f);
            const float in = (L + R) * 0.5f;

            const float o0 = c0[p0]; c0[p0] = fb * o0 + in; p0 = next (p0, n0);
            const float o1 = c1[p1]; c1[p1] = fb * o1 + in; p1 = next (p1, n1);
            const float o2 = c2[p2]; c2[p2] = fb * o2 + in; p2 = next (p2, n2);
            const float o3 = c3[p3]; c3[p3] = fb * o3 + in; p3 = next (p3, n3);
            const float s = (o0 + o1 + o2 + o3) * 0.25f;

            const float a = ap0[q0];
            const float y = a - s;
            ap0[q0] = a * 0.5f + s;
            q0 = next (q0, m0);

            const float b = ap1[q1];
            const float out = b - y;
            ap1[q1] = b * 0.5f + y;
            q1 = next (q1, m1);

            const float wet = wetAmount * out * duckGain;
            left[i] = L + wet;
            right[i] = R + wet;
        }

        duckEnv = env;
        combPos[0] = p0; combPos[1] = p1; combPos[2] = p2; combPos[3] = p3;
        apPos[0] = q0; apPos[1] = q1;
    }
};
