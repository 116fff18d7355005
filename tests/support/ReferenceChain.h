/*
 * A reference model of the vocal chain: Chain holds the state of every stage, and Section is the
 * biquad that its filters share. prepare sets the sample rate and sizes and clears the delay lines
 * and envelopes, so it must run before process. process reads a Raw parameter array once per
 * block, recomputes coefficients and limits, then sends each stereo frame through frame(), which
 * calls the enabled stages in a fixed order. Afterwards it smooths an RMS meter per channel.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

// A second, deliberately plain model of the vocal chain, written from the description of the
// sound rather than from the engine's code. It takes one stereo frame at a time through every
// stage (the engine runs one stage at a time over the block); since no stage looks ahead and
// every setting holds for a whole block, both orders must give the same bits.
//
// Its filter designs know nothing of the 0.45 x sample rate limit: below 22.05 kHz they may
// differ from the engine's on purpose.
namespace reference
{
constexpr double kPi = 3.14159265358979323846;

// Raw parameter values in the order of the parameter table.
enum Index
{
    // Enumerators double as indices into Raw, and count is its size; the values are read raw, so
    // grindMode and reverbRoom are truncated to int where used.
    inputGain, gate, hpf, compThreshold, compAttack, compKnee, tone, deEsser, saturation,
    grindTone, grindMode, schtack, humanize, widen, schlapp, delayTime, delayFeedback,
    reverbAmount, reverbRoom, reverbDuck, outputLevel, limiter, ceiling, power, count
};
using Raw = std::array<float, count>;

// A second-order section, direct form I, histories per channel.
struct Section
{
    // The defaults form a pass-through: b0 of 1 and all other terms 0 return the input unchanged.
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float xm1[2] {}, xm2[2] {}, ym1[2] {}, ym2[2] {};

    // The sum is built term by term, one float rounding per step, because float addition depends
    // on order and the model is compared bit for bit. The histories shift only after the output is
    // known.
    float run (float x, int ch)
    {
        float acc = b0 * x;
        acc = acc + b1 * xm1[ch];
        acc = acc + b2 * xm2[ch];
        acc = acc - a1 * ym1[ch];
        acc = acc - a2 * ym2[ch];
        xm2[ch] = xm1[ch];
        xm1[ch] = x;
        ym2[ch] = ym1[ch];
        ym1[ch] = acc;
        return acc;
    }

    // Coefficients are designed in double and rounded to float once here, so every design reaches
    // run with the same precision.
    void take (double nb0, double nb1, double nb2, double na1, double na2)
    {
        b0 = (float) nb0; b1 = (float) nb1; b2 = (float) nb2; a1 = (float) na1; a2 = (float) na2;
    }
};

inline double omega (double f, double fs) { return 2.0 * kPi * f / fs; }

// Peaking bell with A = 10^(dB/40). For example, +8 dB gives A ≈ 1.585, and 0 dB gives A = 1 with
// matching numerator and denominator, which is a flat response.
inline void designPeak (Section& s, double f, double dB, double q, double fs)
{
    const double w = omega (f, fs);
    const double A = std::pow (10.0, dB / 40.0);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha / A;
    const double c = std::cos (w);
    s.take ((1.0 + alpha * A) / a0, (-2.0 * c) / a0, (1.0 - alpha * A) / a0, (-2.0 * c) / a0,
            (1.0 - alpha / A) / a0);
}

// High shelf, boosting above f by dB. At 0 dB (A = 1) the numerator and denominator coefficients
// coincide, so the section passes the signal flat.
inline void designShelf (Section& s, double f, double dB, double fs)
{
    const double w = omega (f, fs);
    const double c = std::cos (w);
    const double A = std::pow (10.0, dB / 40.0);
    const double alpha = (std::sin (w) * 0.5) * std::sqrt (1.0 / A + A + 2.0);
    const double twoSqrtAAlpha = 2.0 * std::sqrt (A) * alpha;
    const double a0 = (A + 1.0) - (A - 1.0) * c + twoSqrtAAlpha;
    s.take (A * ((A + 1.0) + (A - 1.0) * c + twoSqrtAAlpha) / a0,
            -2.0 * A * ((A - 1.0) + (A + 1.0) * c) / a0,
            A * ((A + 1.0) + (A - 1.0) * c - twoSqrtAAlpha) / a0,
            2.0 * ((A - 1.0) - (A + 1.0) * c) / a0,
            ((A + 1.0) - (A - 1.0) * c - twoSqrtAAlpha) / a0);
}

// alpha = sin(w)/1.4142 corresponds to Q ≈ 0.707; the same value is used in designLowPass.
inline void designHighPass (Section& s, double f, double fs)
{
    const double w = omega (f, fs);
    const double c = std::cos (w);
    const double alpha = std::sin (w) / 1.4142;
    const double a0 = 1.0 + alpha;
    const double b0 = 0.5 * (1.0 + c) / a0;
    s.take (b0, -(1.0 + c) / a0, b0, -2.0 * c / a0, (1.0 - alpha) / a0);
}

inline void designLowPass (Section& s, double f, double fs)
{
    const double w = omega (f, fs);
    const double c = std::cos (w);
    const double alpha = std::sin (w) / 1.4142;
    const double a0 = 1.0 + alpha;
    const double b0 = 0.5 * (1.0 - c) / a0;
    s.take (b0, (1.0 - c) / a0, b0, -2.0 * c / a0, (1.0 - alpha) / a0);
}

inline float db2lin (float dB) { return std::pow (10.0f, dB / 20.0f); }
// Coefficient for a one-pole smoother with the given time constant. For example, 0.15 s at 44100
// Hz gives exp(-1/6615) ≈ 0.99985.
inline float onePole (double seconds, double fs) { return (float) std::exp (-1.0 / (seconds * fs)); }

struct Chain
{
    double fs = 44100.0;
    float meterL = 0, meterR = 0;

    // gate
    float gAmount = 0, gThreshold = 0, gAttack = 0, gRelease = 0, gEnv = 0;
    // high-pass
    Section hp;
    // compressor
    bool cOn = false, cSoft = false;
    float cThrDb = 0, cThrLin = 1, cDetector = 0, cEnv = 0, cGain = 1;
    // tone
    float eqTone = 0.5f;
    bool eqDeEss = false;
    Section eqLowMid, eqPresence, eqAir, eqDeEssBand;
    // grind
    float grAmount = 0, grTone = 0.5f;
    int grMode = 0;
    Section grLow, grHigh;
    // doubler
    float dbAmount = 0, dbHumanize = 0, dbWiden = 0;
    std::vector<float> dbLine[2];
    int dbSize = 0, dbWrite = 0;
    float dbPhase[2] {}, dbLow[2] {};
    // slap delay
    float slAmount = 0, slFeedback = 0;
    int slDelay = 0, slSize = 0, slWrite = 0;
    std::vector<float> slLine[2];
    float slFb[2] {}, slOut[2] {};
    // reverb
    float rvAmount = 0, rvDuck = 0, rvRt60 = 0.28f, rvFeedback = 0, rvDuckEnv = 0;
    std::vector<float> rvComb[4], rvAp[2];
    int rvCombPos[4] {}, rvApPos[2] {};
    // limiter
    float lmAmount = 0, lmCeiling = 1, lmAttack = 0, lmRelease = 0, lmEnv = 0;

    // The tone value t in [0,1] drives four bands: a 300 Hz cut from 0 to -5 dB, a presence bell
    // moving from 2500 to 5000 Hz with 0 to +8 dB, an air shelf of +5·(2t-1) dB that is 0 below t
    // = 0.5, and a 7 kHz de-ess cut reaching -6 dB at t = 1 and 0 dB at t ≤ 0.3.
    void designTone()
    {
        const double t = (double) eqTone;
        designPeak (eqLowMid, 300.0, -5.0 * t, 0.8, fs);
        designPeak (eqPresence, 2500.0 + 2500.0 * t, 8.0 * t, 1.5, fs);
        designShelf (eqAir, 8000.0, std::max (10.0 * (t - 0.5), 0.0), fs);
        designPeak (eqDeEssBand, 7000.0, -6.0 * std::max ((t - 0.3) / 0.7, 0.0), 3.0, fs);
    }

    // Grind band edges: the high-pass moves from 150 to 400 Hz and the low-pass from 2500 to 7000
    // Hz as t goes from 0 to 1.
    void designGrind()
    {
        const double t = (double) grTone;
        designHighPass (grLow, 150.0 + 250.0 * t, fs);
        designLowPass (grHigh, 2500.0 + 4500.0 * t, fs);
    }

    // For the three room times 0.28, 0.75 and 1.4 s this gives about 0.346, 0.673 and 0.809. The
    // 0.96 cap is not reached by them.
    static float reverbFeedback (float rt60) { return std::min (std::pow (10.0f, -0.129f / rt60), 0.96f); }

    // Coefficients and line lengths depend on the rate, so a rate change needs this call again
    // before process.
    void prepare (double rate)
    {
        fs = rate;
        gEnv = 0;
        for (int ch = 0; ch < 2; ++ch)
            hp.xm1[ch] = hp.xm2[ch] = hp.ym1[ch] = hp.ym2[ch] = 0;
        cEnv = 0;
        cGain = 1;
        designTone();
        designGrind();

        // dbSize must be at least 3 for runDoubler to run, since doublerVoice reads two adjacent
        // taps and clamps the delay to dbSize-2.
        dbSize = (int) (0.12 * rate);
        for (auto& line : dbLine)
            line.assign ((size_t) dbSize, 0.0f);
        dbWrite = 0;
        dbPhase[0] = 0;
        // The right LFO starts half a cycle from the left, so the two doubled voices move in
        // opposite directions.
        dbPhase[1] = 3.1415927f;
        dbLow[0] = dbLow[1] = 0;

        slSize = (int) (0.25 * rate);
        for (auto& line : slLine)
            line.assign ((size_t) slSize, 0.0f);
        slWrite = 0;
        slFb[0] = slFb[1] = slOut[0] = slOut[1] = 0;

        const double combMs[4] = { 38.28, 36.28, 46.52, 51.0 };
        const double apMs[2] = { 7.86, 2.56 };
        for (int k = 0; k < 4; ++k)
        {
            // Comb lengths are truncated to whole samples. For example, 38.28 ms at 44100 Hz gives
            // 1688 samples.
            rvComb[k].assign ((size_t) (long long) (combMs[k] * rate * 0.001), 0.0f);
            rvCombPos[k] = 0;
        }
        for (int k = 0; k < 2; ++k)
        {
            rvAp[k].assign ((size_t) (long long) (apMs[k] * rate * 0.001), 0.0f);
            rvApPos[k] = 0;
        }
        rvDuckEnv = 0;
        rvFeedback = reverbFeedback (rvRt60);

        lmEnv = 0;
        lmAttack = onePole (0.0002, rate);
        lmRelease = onePole (0.15, rate);

        meterL = meterR = 0;
    }

    // One host block: the per-block set-ups, then every frame through the chain, then meters.
    void process (const Raw& p, float* L, float* R, int n)
    {
        // With power off the samples and the stage states stay untouched, but the meters below are
        // still updated from the unprocessed input.
        if (p[power] > 0.5f)
        {
            const float inGain = db2lin (p[inputGain]);

            gAmount = p[gate];
            // Gate coefficients are refreshed only when the gate is on. The threshold spans -70 dB
            // at gate 0 to -20 dB (0.1) at gate 1.
            if (gAmount >= 0.001f)
            {
                gThreshold = db2lin (gAmount * 50.0f - 70.0f);
                gAttack = onePole (0.003, fs);
                gRelease = onePole (0.15, fs);
            }

            float cutoff = p[hpf];
            cutoff = std::min (cutoff, 4000.0f);
            cutoff = std::max (cutoff, 20.0f);
            designHighPass (hp, (double) cutoff, fs);

            // A threshold parameter below 0.001 turns the compressor off. Otherwise the threshold
            // is 0 to -30 dB, and the attack parameter is taken directly as seconds for the
            // detector.
            if (p[compThreshold] < 0.001f)
                cOn = false;
            else
            {
                cOn = true;
                cThrDb = -30.0f * p[compThreshold];
                cThrLin = db2lin (cThrDb);
                cSoft = p[compKnee] > 0.5f;
                cDetector = onePole ((double) p[compAttack], fs);
            }

            eqTone = std::max (std::min (p[tone], 1.0f), 0.0f);
            designTone();
            eqDeEss = p[deEsser] > 0.5f;

            grAmount = std::min (std::max (p[saturation], 0.0f), 1.0f);
            // Exact float comparison: the grind filters are redesigned only when the tone value
            // actually changes, and prepare's own design uses the stored grTone.
            if (p[grindTone] != grTone)
            {
                grTone = p[grindTone];
                designGrind();
            }
            grMode = (int) p[grindMode];

            dbAmount = p[schtack];
            dbHumanize = p[humanize];
            dbWiden = p[widen];

            slAmount = p[schlapp];
            slFeedback = p[delayFeedback];
            // The delay time in seconds is converted to samples and clamped to [1, slSize-1], so
            // the read position never equals the write position.
            long long d = (long long) ((double) p[delayTime] * fs);
            d = std::min (d, (long long) slSize - 1);
            slDelay = (int) std::max (d, 1LL);

            rvAmount = p[reverbAmount];
            rvDuck = p[reverbDuck];
            const float rooms[3] = { 0.28f, 0.75f, 1.4f };
            // The room index is clamped to 0..2, and the feedback is recomputed only when the
            // chosen time differs from the current one.
            const float rt = rooms[std::min (std::max ((int) p[reverbRoom], 0), 2)];
            if (rt != rvRt60)
            {
                rvRt60 = rt;
                rvFeedback = reverbFeedback (rt);
            }

            const float outGain = db2lin (p[outputLevel]);
            lmAmount = p[limiter];
            lmCeiling = db2lin (p[ceiling]);

            for (int i = 0; i < n; ++i)
                frame (L[i], R[i], inGain, outGain);
        }

        if (n > 0)
        {
            // Per-block smoothing weight for the meter. With n = 512 at 44100 Hz, a =
            // 1-exp(-512/13230) ≈ 0.038. The n > 0 guard keeps meter from dividing by zero.
            const float a = 1.0f - std::exp (-(float) n / (float) (0.3 * fs));
            meterL = meter (L, n, a, meterL);
            meterR = meter (R, n, a, meterR);
        }
    }

    // The block's RMS is blended into the old reading with weight a.
    static float meter (const float* x, int n, float a, float old)
    {
        float sum = 0;
        for (int i = 0; i < n; ++i)
            sum = sum + x[i] * x[i];
        return std::sqrt (sum / (float) n) * a + old * (1.0f - a);
    }

    // The stages run in a fixed order, each on the output of the one before. Output gain comes
    // before the limiter, so the ceiling applies to the final level.
    void frame (float& l, float& r, float inGain, float outGain)
    {
        l = l * inGain;
        r = r * inGain;
        if (gAmount >= 0.001f)
            runGate (l, r);
        l = hp.run (l, 0);
        r = hp.run (r, 1);
        if (cOn)
            runCompressor (l, r);
        runTone (l, r);
        if (grAmount >= 0.001f)
            runGrind (l, r);
        if (dbAmount >= 0.001f && dbSize >= 3)
            runDoubler (l, r);
        if (slAmount >= 0.001f && slSize >= 1)
            runSlap (l, r);
        if (rvAmount >= 0.001f && ! rvComb[0].empty())
            runReverb (l, r);
        l = l * outGain;
        r = r * outGain;
        if (lmAmount >= 0.001f)
            runLimiter (l, r);
    }

    // Peak envelope follower with 3 ms attack and 150 ms release. Below the threshold the gain
    // falls with the cube of env/threshold, weighted by how far below it is, reaching full depth
    // at half the threshold.
    void runGate (float& l, float& r)
    {
        const float peak = std::max (std::fabs (l), std::fabs (r));
        const float c = peak > gEnv ? gAttack : gRelease;
        gEnv = (gEnv - peak) * c + peak;
        float g = 1.0f;
        if (! (gEnv >= gThreshold))
        {
            const float ratio = gEnv / (gThreshold + 1e-30f);
            const float depth = std::min ((gThreshold - gEnv) / (0.5f * gThreshold + 1e-30f), 1.0f);
            // With threshold 0.1 and env 0.08: ratio 0.8, depth 0.4, g = 1-(1-0.512)·0.4 ≈ 0.805.
            // At env 0.05: depth 1, g = 0.125.
            g = 1.0f - (1.0f - ratio * ratio * ratio) * depth;
        }
        l = l * g;
        r = r * g;
    }

    // The RMS detector is averaged over both channels and uses a 4:1 slope (0.75 dB reduction per
    // dB over threshold). With the soft knee, the region within 3 dB either side of the threshold
    // is blended, and at +3 dB both forms give 2.25 dB of reduction.
    void runCompressor (float& l, float& r)
    {
        const float ms = (l * l + r * r) * 0.5f;
        cEnv = (cEnv - ms) * cDetector + ms;
        const float rms = std::sqrt (std::max (cEnv, 0.0f));
        const float level = 20.0f * std::log10 (rms + 1e-30f);
        float gr = 0.0f;
        if (! cSoft)
        {
            if (level > cThrDb)
                gr = (level - cThrDb) * 0.75f;
        }
        else if (level > cThrDb + 3.0f)
            gr = (level - cThrDb) * 0.75f;
        else if (level > cThrDb - 3.0f)
        {
            const float k = level - cThrDb + 3.0f;
            gr = k * 0.75f * (k / 6.0f) * (k / 6.0f) * 0.5f;
        }
        // 1.9952624 is 10^(6/20), a fixed +6 dB after the reduction. The gain drops to the target
        // immediately and recovers through the smoother below.
        const float target = std::pow (10.0f, gr / -20.0f) * 1.9952624f;
        if (cGain > target)
            cGain = target;
        else
        {
            // The release time grows from 80 ms at the threshold to 250 ms when the RMS is twice
            // the threshold or more.
            float t = (rms - cThrLin) / (cThrLin + 1e-30f);
            t = std::min (std::max (t, 0.0f), 1.0f);
            const float releaseSeconds = (t * 170.0f + 80.0f) * 0.001f;
            const float c = onePole ((double) releaseSeconds, fs);
            cGain = target + (cGain - target) * c;
        }
        l = l * cGain;
        r = r * cGain;
    }

    void runTone (float& l, float& r)
    {
        l = eqPresence.run (eqLowMid.run (l, 0), 0);
        r = eqPresence.run (eqLowMid.run (r, 1), 1);
        // Between t = 0.3 and 0.5 the air shelf runs at 0 dB, which is flat.
        if (eqTone > 0.3f)
        {
            l = eqAir.run (l, 0);
            r = eqAir.run (r, 1);
        }
        if (eqDeEss)
        {
            l = eqDeEssBand.run (l, 0);
            r = eqDeEssBand.run (r, 1);
        }
    }

    // Modes 0 to 2 select tanh, s/(|s|+1) and a hard clip at ±0.8. Any other mode clamps 1.8·s to
    // ±1 and subtracts 0.12·c³, peaking at 0.88.
    float shape (float s) const
    {
        switch (grMode)
        {
            case 0: return std::tanh (s);
            case 1: return s / (std::fabs (s) + 1.0f);
            case 2: return std::min (std::max (s, -0.8f), 0.8f);
            default:
            {
                const float c = std::min (std::max (1.8f * s, -1.0f), 1.0f);
                return c + (c * c * c) * -0.12f;
            }
        }
    }

    void runGrind (float& l, float& r)
    {
        // Drive runs from 1 to 13. Dividing by drive·0.4 (at least 1) keeps the louder settings in
        // range: at full amount the shaped band is divided by 5.2 and added in parallel at 0.45.
        const float drive = grAmount * 12.0f + 1.0f;
        const float norm = std::max (drive * 0.4f, 1.0f);
        const float bandL = grHigh.run (grLow.run (l, 0), 0);
        const float bandR = grHigh.run (grLow.run (r, 1), 1);
        l = l + (shape (bandL * drive) / norm) * (grAmount * 0.45f);
        r = r + (shape (bandR * drive) / norm) * (grAmount * 0.45f);
    }

    // Linear interpolation between taps k and k+1 behind the write index. For example, 18 ms at
    // 44100 Hz gives d = 793.8, k = 793 and frac 0.8. Adding dbSize keeps the modulo operand
    // non-negative.
    float doublerVoice (int ch, float delayMs) const
    {
        const float rate = (float) fs;
        float d = delayMs * rate * 0.001f;
        d = std::max (std::min (d, (float) (dbSize - 2)), 1.0f);
        const int k = (int) d;
        const float frac = d - (float) k;
        const auto& line = dbLine[ch];
        const float a = line[(size_t) ((dbWrite - k + dbSize) % dbSize)];
        const float b = line[(size_t) ((dbWrite - (k + 1) + dbSize) % dbSize)];
        return a * (1.0f - frac) + b * frac;
    }

    void runDoubler (float& l, float& r)
    {
        // The LFO rate is 0.4 + 2·humanize Hz, and the delay swing is ±5·humanize ms around 18 ms
        // (plus up to 7 ms of widen) on the left and 24 ms on the right.
        const float inc = (float) ((2.0 * (double) dbHumanize + 0.4) * (2.0 * kPi) / fs);
        // The current input is written before the taps are read, so a delay of k samples reads the
        // sample written k frames earlier.
        dbLine[0][(size_t) dbWrite] = l;
        dbLine[1][(size_t) dbWrite] = r;
        for (auto& ph : dbPhase)
        {
            ph = ph + inc;
            if (ph > 6.2831855f)
                ph = ph - 6.2831855f;
        }
        const float depth = dbHumanize * 5.0f;
        const float msL = std::sin (dbPhase[0]) * depth + 18.0f + dbWiden * 7.0f;
        const float msR = std::sin (dbPhase[1]) * depth + 24.0f;
        const float vL = doublerVoice (0, msL);
        const float vR = doublerVoice (1, msR);
        // A slow one-pole follower of each voice; half of it is subtracted from the added voice,
        // taking part of its low and constant content out.
        dbLow[0] = dbLow[0] * 0.998f + vL * 0.002f;
        dbLow[1] = dbLow[1] * 0.998f + vR * 0.002f;
        l = l + (vL - dbLow[0] * 0.5f) * dbAmount;
        r = r + (vR - dbLow[1] * 0.5f) * dbAmount;
        dbWrite = (dbWrite + 1) % dbSize;
    }

    void runSlap (float& l, float& r)
    {
        // The read position is computed before the write, so the tap is exactly slDelay samples
        // old.
        const int readAt = (slWrite + slSize - slDelay) % slSize;
        float* x[2] = { &l, &r };
        for (int ch = 0; ch < 2; ++ch)
        {
            const float tap = slLine[ch][(size_t) readAt];
            slFb[ch] = slFb[ch] * 0.88f + tap * 0.12f;
            // The line stores the input plus low-passed (0.88/0.12) feedback. The audible echo is
            // smoothed separately (0.75/0.25) before it is mixed in.
            slLine[ch][(size_t) slWrite] = slFb[ch] * slFeedback + *x[ch];
            slOut[ch] = slOut[ch] * 0.75f + tap * 0.25f;
            *x[ch] = *x[ch] + slOut[ch] * slAmount;
        }
        slWrite = (slWrite + 1) % slSize;
    }

    void runReverb (float& l, float& r)
    {
        // A slow follower of the mean absolute level. The duck depth reaches 1 at an envelope of
        // 1/18. For example, env 0.03 with rvDuck 1 gives a gain of 0.46.
        rvDuckEnv = rvDuckEnv * 0.9995f + ((std::fabs (l) + std::fabs (r)) * 0.5f) * 0.0005f;
        const float duckGain = std::max (1.0f - std::min (rvDuckEnv * 18.0f, 1.0f) * rvDuck, 0.0f);
        // The reverb is mono: the channel mean feeds four parallel combs that share one feedback,
        // their average passes two serial 0.5-coefficient stages, and the same wet value is added
        // to both channels.
        const float in = (l + r) * 0.5f;
        float o[4];
        for (int k = 0; k < 4; ++k)
        {
            auto& line = rvComb[k];
            auto& pos = rvCombPos[k];
            o[k] = line[(size_t) pos];
            line[(size_t) pos] = rvFeedback * o[k] + in;
            pos = (pos + 1) % (int) line.size();
        }
        const float s = (o[0] + o[1] + o[2] + o[3]) * 0.25f;

        const float a = rvAp[0][(size_t) rvApPos[0]];
        const float y = a - s;
        rvAp[0][(size_t) rvApPos[0]] = a * 0.5f + s;
        rvApPos[0] = (rvApPos[0] + 1) % (int) rvAp[0].size();

        const float b = rvAp[1][(size_t) rvApPos[1]];
        const float out = b - y;
        rvAp[1][(size_t) rvApPos[1]] = b * 0.5f + y;
        rvApPos[1] = (rvApPos[1] + 1) % (int) rvAp[1].size();

        const float wet = rvAmount * out * duckGain;
        l = l + wet;
        r = r + wet;
    }

    // Peak envelope with 0.2 ms attack and 150 ms release. Above the ceiling the gain moves toward
    // ceiling/env by lmAmount. For example, ceiling 0.5 and env 1 give 0.5 at full amount and 0.75
    // at half.
    void runLimiter (float& l, float& r)
    {
        const float peak = std::max (std::fabs (l), std::fabs (r));
        const float c = peak > lmEnv ? lmAttack : lmRelease;
        lmEnv = (lmEnv - peak) * c + peak;
        float g = 1.0f;
        if (lmEnv > lmCeiling)
            g = 1.0f - (1.0f - lmCeiling / (lmEnv + 1e-30f)) * lmAmount;
        l = l * g;
        r = r * g;
    }
};
} // namespace reference
