#pragma once

#include "plugin/ParameterInfo.h"
#include "plugin/PluginProcessor.h"
#include "presets/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

// What the processor and stage tests share: setting parameters the way a host does, the
// "Final Boss Vocal" preset, a deterministic test signal and a block runner.
namespace enginetest
{
inline juce::RangedAudioParameter& parameter (BrackenvoxAudioProcessor& p, Param id)
{
    auto* param = p.apvts.getParameter (paramId (id));
    jassert (param != nullptr);
    return *param;
}

// A value in the parameter's own units (dB, Hz, s, amount), snapped to its grid like a host's edit.
inline void setPlain (BrackenvoxAudioProcessor& p, Param id, float value)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

// A normalised 0..1 value, as the presets give switches and choices.
inline void setNormalised (BrackenvoxAudioProcessor& p, Param id, float value)
{
    parameter (p, id).setValueNotifyingHost (value);
}

// Writes the raw value the chain reads, bypassing the parameter's grid (for values such as
// 0.0009 that no host edit can produce).
inline void setRaw (BrackenvoxAudioProcessor& p, Param id, float value)
{
    p.apvts.getRawParameterValue (paramId (id))->store (value);
}

inline float raw (BrackenvoxAudioProcessor& p, Param id)
{
    return p.apvts.getRawParameterValue (paramId (id))->load();
}

// "Final Boss Vocal": every stage of the chain running.
inline const FactoryPresets::Preset& kFinalBossVocal = FactoryPresets::kPresets[10];

inline void apply (BrackenvoxAudioProcessor& p, const FactoryPresets::Preset& preset)
{
    FactoryPresets::apply (p.apvts, preset);
}

// Every stage running, most of them flat out: "Final Boss Vocal" with the grind, doubler, slap
// delay, reverb and gate at full, the most feedback, the shortest delay, the largest room and
// the air band on.
inline void everyStageHard (BrackenvoxAudioProcessor& p)
{
    apply (p, kFinalBossVocal);
    for (auto id : { Saturation, Schtack, Humanize, Widen, Schlapp, ReverbAmount, Gate })
        setPlain (p, id, 1.0f);
    setPlain (p, DelayFeedback, 0.35f);
    setPlain (p, DelayTime, 0.06f);
    setNormalised (p, ReverbRoom, 1.0f);
    setPlain (p, ReverbDuck, 0.0f);
    setPlain (p, Tone, 1.0f);
}

// Every parameter's raw value, in the order of the parameter table.
inline std::array<float, kNumParams> rawValues (BrackenvoxAudioProcessor& p)
{
    std::array<float, kNumParams> values {};
    for (int i = 0; i < kNumParams; ++i)
        values[static_cast<size_t> (i)] = raw (p, static_cast<Param> (i));
    return values;
}

// A fixed linear congruential generator: the same noise on every machine.
struct Lcg
{
    std::uint32_t state = 12345u;

    float next() noexcept // -1 .. 1
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
    }
};

// A vocal-like stereo test signal: two sines, noise and a slow level swell that runs from
// near silence to above full scale, so gate, compressor and limiter all have work.
struct TestSignal
{
    Lcg lcg;
    double phase = 0.0;
    long long sampleIndex = 0;
    double sampleRate = 44100.0;

    void fill (float* left, float* right, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++sampleIndex)
        {
            const double t = static_cast<double> (sampleIndex) / sampleRate;
            const double swell = 0.6 - 0.6 * std::cos (2.0 * juce::MathConstants<double>::pi * 0.37 * t);
            const double tone = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                              + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 3300.0 * t);
            left[i] = static_cast<float> (swell * tone) + 0.1f * static_cast<float> (swell) * lcg.next();
            right[i] = static_cast<float> (swell * tone * 0.8) + 0.1f * static_cast<float> (swell) * lcg.next();
        }
    }
};

// Block lengths that change every block, zero included.
inline int blockLength (int blockIndex)
{
    static constexpr int kLengths[] = { 512, 1, 0, 37, 256, 1024, 7, 480, 64, 3000, 2, 333 };
    return kLengths[static_cast<size_t> (blockIndex) % std::size (kLengths)];
}
} // namespace enginetest
