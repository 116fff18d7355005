#pragma once

#include "dsp/Biquad.h"

#include <algorithm>

// Four bands driven by one tone position: low-mid cut, presence boost, air shelf and an
// optional de-ess cut. At tone 0 every band sits at 0 dB.
struct ToneEQ
{
    double sampleRate = 44100.0;
    float tone = 0.5f;
    bool deEsser = false;
    Biquad lowMid, presence, air, deEss;

    void update() noexcept
    {
        const double t = static_cast<double> (tone);
        lowMid.setPeaking (300.0, -5.0 * t, 0.8, sampleRate);
        presence.setPeaking (2500.0 + 2500.0 * t, 8.0 * t, 1.5, sampleRate);
        air.setHighShelf (8000.0, std::max (10.0 * (t - 0.5), 0.0), sampleRate);
        deEss.setPeaking (7000.0, -6.0 * std::max ((t - 0.3) / 0.7, 0.0), 3.0, sampleRate);
    }

    // Clears the four bands' histories, which prepareToPlay keeps.
    void reset() noexcept
    {
        for (auto* band : { &lowMid, &presence, &air, &deEss })
            band->clearState();
    }

    bool stateIsFinite() const noexcept
    {
        return lowMid.historiesAreFinite() && presence.historiesAreFinite() && air.historiesAreFinite()
            && deEss.historiesAreFinite();
    }

    void process (float* left, float* right, int numSamples) noexcept
    {
        if (numSamples < 1)
            return;

        // The air band runs only above a tone of 0.3; a band that does not run keeps its state.
        const bool runAir = tone > 0.3f;
        const bool runDeEss = deEsser;

        for (int i = 0; i < numSamples; ++i)
        {
            float l = presence.processSample (lowMid.processSample (left[i], 0), 0);
            float r = presence.processSample (lowMid.processSample (right[i], 1), 1);
            if (runAir)
            {
                l = air.processSample (l, 0);
                r = air.processSample (r, 1);
            }
            if (runDeEss)
            {
                l = deEss.processSample (l, 0);
                r = deEss.processSample (r, 1);
            }
            left[i] = l;
            right[i] = r;
        }
    }
};
