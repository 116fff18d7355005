// How fast the chain runs: the whole processBlock with every stage working ("Final Boss Vocal")
// at 48 kHz in blocks of 64, 512 and 4096 samples, and each stage alone at 512. Counters:
// ns_per_frame (CPU nanoseconds per stereo sample frame) and realtime_factor (seconds of audio
// processed per second of CPU).
#include "plugin/ParameterInfo.h"
#include "plugin/PluginProcessor.h"
#include "presets/FactoryPresets.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Every benchmark here runs at this rate, and Source holds exactly one second of it (48000 samples
// per channel).
constexpr double kRate = 48000.0;

void applyFinalBossVocal (BrackenvoxAudioProcessor& processor)
{
    // The preset is picked by its position in the factory table, so reordering kPresets changes
    // what this benchmark measures.
    FactoryPresets::apply (processor.apvts, FactoryPresets::kPresets[10]);
}

// A second of a vocal-like stereo signal: two tones, noise from a fixed generator, a level swell.
struct Source
{
    std::vector<float> left, right;

    Source() : left (static_cast<size_t> (kRate)), right (static_cast<size_t> (kRate))
    {
        // A fixed seed gives every run the same noise, so results from different runs compare.
        std::uint32_t seed = 12345u;
        const auto noise = [&seed]
        {
            // One linear congruential step, wrapping modulo 2^32 through unsigned overflow; seed
            // >> 8 keeps the top 24 bits (0 to 16777215), and dividing by 8388608 then subtracting
            // 1 maps them to [-1, 1), so 8388608 gives 0.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float> (seed >> 8) / 8388608.0f - 1.0f;
        };
        for (size_t i = 0; i < left.size(); ++i)
        {
            const double t = static_cast<double> (i) / kRate;
            // The swell follows a 2 Hz raised cosine from 0 up to 1.2 and back: 0 at t = 0, 1.2 at
            // t = 0.25 s, 0 again at t = 0.5 s.
            const double swell = 0.6 - 0.6 * std::cos (2.0 * 3.141592653589793 * 2.0 * t);
            // A 220 Hz tone plus a quieter 3300 Hz one, peaking at 0.7 before the swell scales it.
            const double tones = 0.5 * std::sin (2.0 * 3.141592653589793 * 220.0 * t)
                               + 0.2 * std::sin (2.0 * 3.141592653589793 * 3300.0 * t);
            left[i] = static_cast<float> (swell * tones) + 0.1f * static_cast<float> (swell) * noise();
            // The right channel takes 0.8 of the tones and its own noise values, because each
            // noise() call advances the shared seed.
            right[i] = static_cast<float> (swell * tones * 0.8) + 0.1f * static_cast<float> (swell) * noise();
        }
    }

    // Copies the next n samples into the block, wrapping round at the end of the second.
    void copyInto (float* l, float* r, int n, size_t& position) const
    {
        // The wrap is checked before copying, so no block straddles the end; at n = 4096 the
        // second holds 11 whole blocks (45056 samples) and its last 2944 samples are never used.
        if (position + static_cast<size_t> (n) > left.size())
            position = 0;
        std::memcpy (l, left.data() + position, sizeof (float) * static_cast<size_t> (n));
        std::memcpy (r, right.data() + position, sizeof (float) * static_cast<size_t> (n));
        position += static_cast<size_t> (n);
    }
};

// A static local: built on the first call and then shared by every benchmark in the file.
const Source& source()
{
    static const Source s;
    return s;
}

void setCounters (benchmark::State& state, int blockSize)
{
    const double frames = static_cast<double> (state.iterations()) * blockSize;
    // kIsRate divides by the CPU seconds and kInvert flips the result, giving seconds per 1e-9
    // frames, that is nanoseconds per frame: 1,000,000 frames in 0.01 s gives 10.
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio over CPU seconds: 96000 frames (2 s of audio) processed in 0.02 s gives
    // 100.
    state.counters["realtime_factor"] = benchmark::Counter (frames / kRate, benchmark::Counter::kIsRate);
}

void ProcessBlock_FinalBossVocal (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    BrackenvoxAudioProcessor processor;
    // The processor is prepared for the exact block size it will be fed, and the preset is applied
    // after preparing.
    processor.prepareToPlay (kRate, n);
    applyFinalBossVocal (processor);

    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;
    size_t position = 0;
    for (auto _ : state)
    {
        // processBlock works in place, so the buffer is refilled every block; otherwise the chain
        // would keep reprocessing its own output.
        source().copyInto (buffer.getWritePointer (0), buffer.getWritePointer (1), n, position);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        // Together with DoNotOptimize this keeps the compiler from dropping the writes to the
        // processed samples.
        benchmark::ClobberMemory();
    }
    setCounters (state, n);
}
BENCHMARK (ProcessBlock_FinalBossVocal)->Arg (64)->Arg (512)->Arg (4096);

// Each stage alone at 512 samples, set up per block the way the chain sets it up.
template <typename Stage, typename SetUp, typename Run>
void runStage (benchmark::State& state, Stage& stage, SetUp setUp, Run run)
{
    constexpr int n = 512;
    std::vector<float> left (n), right (n);
    size_t position = 0;
    for (auto _ : state)
    {
        source().copyInto (left.data(), right.data(), n, position);
        // setUp runs inside the timed loop, so per-block parameter work, such as the compressor's
        // pow and exp, counts in the result.
        setUp (stage);
        run (stage, left.data(), right.data(), n);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    setCounters (state, n);
}

void Stage_NoiseGate (benchmark::State& state)
{
    NoiseGate gate;
    // Only the rate field is set here, while the doubler, delay, reverb and limiter are set up
    // through prepare.
    gate.sampleRate = kRate;
    runStage (state, gate, [] (NoiseGate& g) { g.setAmount (0.2f); },
              [] (NoiseGate& g, float* l, float* r, int n) { g.process (l, r, n); });
}

void Stage_HighPassFilter (benchmark::State& state)
{
    HighPassFilter filter;
    filter.sampleRate = kRate;
    runStage (state, filter, [] (HighPassFilter& f) { f.setFrequency (100.0f); },
              [] (HighPassFilter& f, float* l, float* r, int n) { f.process (l, r, n); });
}

void Stage_FETCompressor (benchmark::State& state)
{
    FETCompressor compressor;
    compressor.sampleRate = kRate;
    runStage (state, compressor,
              [] (FETCompressor& c)
              {
                  c.enabled = true;
                  // Threshold -30 × 0.65 = -19.5 dB, so thresholdLin = 10^(-19.5/20), about 0.106.
                  c.thresholdDb = -30.0f * 0.65f;
                  c.thresholdLin = std::pow (10.0f, c.thresholdDb / 20.0f);
                  c.softKnee = true;
                  // A one-pole coefficient with a 4 ms time constant: exp(-1 / (0.004 × 48000)) =
                  // exp(-1/192), about 0.9948.
                  c.detectorCoeff = static_cast<float> (std::exp (-1.0 / (0.004 * c.sampleRate)));
              },
              [] (FETCompressor& c, float* l, float* r, int n) { c.process (l, r, n); });
}

void Stage_ToneEQ (benchmark::State& state)
{
    ToneEQ eq;
    eq.sampleRate = kRate;
    runStage (state, eq,
              [] (ToneEQ& e)
              {
                  e.tone = 0.6f;
                  e.update();
                  e.deEsser = true;
              },
              [] (ToneEQ& e, float* l, float* r, int n) { e.process (l, r, n); });
}

void Stage_ParallelGrind (benchmark::State& state)
{
    ParallelGrind grind;
    grind.sampleRate = kRate;
    // The filters are designed once, after the rate is set and before the loop; only setParams
    // repeats per block.
    grind.updateFilters();
    runStage (state, grind, [] (ParallelGrind& g) { g.setParams (0.66f, 0.6f, 3); },
              [] (ParallelGrind& g, float* l, float* r, int n) { g.process (l, r, n); });
}

void Stage_VocalDoubler (benchmark::State& state)
{
    VocalDoubler doubler;
    doubler.prepare (kRate);
    runStage (state, doubler,
              [] (VocalDoubler& d)
              {
                  d.amount = 0.552f;
                  d.humanize = 0.912f;
                  d.widen = 0.856f;
              },
              [] (VocalDoubler& d, float* l, float* r, int n) { d.process (l, r, n); });
}

void Stage_SlapDelay (benchmark::State& state)
{
    SlapDelay slap;
    slap.prepare (kRate);
    runStage (state, slap, [] (SlapDelay& s) { s.setParams (0.336f, 0.15f, 0.1f); },
              [] (SlapDelay& s, float* l, float* r, int n) { s.process (l, r, n); });
}

void Stage_ShortReverb (benchmark::State& state)
{
    ShortReverb reverb;
    reverb.prepare (kRate);
    runStage (state, reverb, [] (ShortReverb& r) { r.setParams (0.45f, 1, 0.35f); },
              [] (ShortReverb& r, float* l, float* rr, int n) { r.process (l, rr, n); });
}

void Stage_OutputLimiter (benchmark::State& state)
{
    OutputLimiter limiter;
    limiter.prepare (kRate);
    runStage (state, limiter, [] (OutputLimiter& o) { o.setParams (0.7f, -0.3f); },
              [] (OutputLimiter& o, float* l, float* r, int n) { o.process (l, r, n); });
}

BENCHMARK (Stage_NoiseGate);
BENCHMARK (Stage_HighPassFilter);
BENCHMARK (Stage_FETCompressor);
BENCHMARK (Stage_ToneEQ);
BENCHMARK (Stage_ParallelGrind);
BENCHMARK (Stage_VocalDoubler);
BENCHMARK (Stage_SlapDelay);
BENCHMARK (Stage_ShortReverb);
BENCHMARK (Stage_OutputLimiter);
} // namespace
