// The strongest check of the chain: the processor and an independent plain model of the same
// sound (ReferenceChain.h) render the same input and must agree bit for bit, sample by sample
// and meter by meter, through a session that switches stages off and on, changes rooms, grind
// characters and levels between blocks, and changes the sample rate half-way.
#include "support/EngineTestSupport.h"
#include "support/ReferenceChain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace
{
using namespace enginetest;

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

std::string pair (float l, float r)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.9g / %.9g", static_cast<double> (l), static_cast<double> (r));
    return text;
}

// Parameter changes made before the numbered block; each touches what the next blocks rely on.
const std::map<int, std::function<void (BrackenvoxAudioProcessor&)>>& sessionEvents()
{
    static const std::map<int, std::function<void (BrackenvoxAudioProcessor&)>> events {
        { 20, [] (auto& p) { setNormalised (p, Power, 0.0f); } },          // everything frozen
        { 26, [] (auto& p) { setNormalised (p, Power, 1.0f); } },
        { 30, [] (auto& p) { setPlain (p, CompThreshold, 0.0f); } },       // compressor off, keeps its gain
        { 36, [] (auto& p) { setPlain (p, CompThreshold, 0.9f); setNormalised (p, CompKnee, 0.0f); } },
        { 40, [] (auto& p) { setPlain (p, Tone, 0.3f); } },                // air band not stepped
        { 44, [] (auto& p) { setPlain (p, Tone, 0.25f); setNormalised (p, DeEsser, 0.0f); } },
        { 48, [] (auto& p) { setPlain (p, Tone, 1.0f); setNormalised (p, DeEsser, 1.0f); } },
        { 52, [] (auto& p) { setNormalised (p, ReverbRoom, 0.0f); } },     // S
        { 56, [] (auto& p) { setNormalised (p, ReverbRoom, 1.0f); } },     // L
        { 60, [] (auto& p) { setNormalised (p, GrindMode, 0.0f); setPlain (p, GrindTone, 0.0f); } }, // TAPE
        { 64, [] (auto& p) { setNormalised (p, GrindMode, 1.0f / 3.0f); setPlain (p, Saturation, 1.0f); } }, // TUBE
        { 68, [] (auto& p) { setNormalised (p, GrindMode, 2.0f / 3.0f); setPlain (p, GrindTone, 1.0f); } }, // AMP
        { 72, [] (auto& p) {                                                // every optional stage skipped
              for (auto id : { Gate, Saturation, Schtack, Schlapp, ReverbAmount, Limiter, CompThreshold })
                  setPlain (p, id, 0.0f);
          } },
        { 78, [] (auto& p) { apply (p, kFinalBossVocal); } },
        { 82, [] (auto& p) {
              setPlain (p, Hpf, 400.0f); setPlain (p, DelayTime, 0.18f); setPlain (p, DelayFeedback, 0.35f);
              setPlain (p, InputGain, 6.0f); setPlain (p, OutputLevel, 3.0f); setPlain (p, Ceiling, -1.0f);
              setPlain (p, Limiter, 1.0f); setPlain (p, Gate, 1.0f); setPlain (p, ReverbDuck, 1.0f);
          } },
        { 88, [] (auto& p) { setPlain (p, Humanize, 0.0f); setPlain (p, Widen, 1.0f); setPlain (p, CompAttack, 0.1f); } },
        { 92, [] (auto& p) { apply (p, kFinalBossVocal); setPlain (p, InputGain, -12.0f); } },
    };
    return events;
}

struct Mismatch
{
    bool found = false;
    std::string what;
};

Mismatch renderAndCompare (double firstRate, double secondRate, int switchBlock, int numBlocks,
                           float startTone = 0.6f)
{
    BrackenvoxAudioProcessor processor;
    reference::Chain model;

    // A first rate of 0 starts processing before any prepareToPlay: the stages with delay lines
    // are skipped then, the others run at the records' own 44.1 kHz.
    if (firstRate > 0.0)
    {
        processor.prepareToPlay (firstRate, 512);
        model.prepare (firstRate);
    }
    apply (processor, kFinalBossVocal);
    setPlain (processor, Tone, startTone);

    TestSignal signal;
    signal.sampleRate = firstRate > 0.0 ? firstRate : 44100.0;
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        if (block == switchBlock)
        {
            processor.prepareToPlay (secondRate, 512);
            model.prepare (secondRate);
            signal.sampleRate = secondRate;
        }
        if (const auto event = sessionEvents().find (block); event != sessionEvents().end())
            event->second (processor);

        const int n = blockLength (block);
        juce::AudioBuffer<float> buffer (2, n);
        signal.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
        std::vector<float> left (buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        std::vector<float> right (buffer.getReadPointer (1), buffer.getReadPointer (1) + n);

        const auto values = rawValues (processor);
        processor.processBlock (buffer, midi);
        model.process (values, left.data(), right.data(), n);

        for (int i = 0; i < n; ++i)
        {
            const float engineL = buffer.getSample (0, i), engineR = buffer.getSample (1, i);
            if (! sameBits (engineL, left[static_cast<size_t> (i)]) || ! sameBits (engineR, right[static_cast<size_t> (i)]))
                return { true, "block " + std::to_string (block) + " sample " + std::to_string (i) + ": engine "
                                   + pair (engineL, engineR) + ", reference "
                                   + pair (left[static_cast<size_t> (i)], right[static_cast<size_t> (i)]) };
        }
        if (! sameBits (processor.meterLeft.load(), model.meterL) || ! sameBits (processor.meterRight.load(), model.meterR))
            return { true, "meters after block " + std::to_string (block) + ": engine "
                               + pair (processor.meterLeft.load(), processor.meterRight.load()) + ", reference "
                               + pair (model.meterL, model.meterR) };
    }
    return {};
}
} // namespace

TEST (GoldenRender, FinalBossVocalSessionMatchesTheIndependentModelBitForBit)
{
    const auto result = renderAndCompare (44100.0, 48000.0, 100, 160);
    EXPECT_FALSE (result.found) << "first difference at " << result.what;
}

TEST (GoldenRender, MatchesTheIndependentModelAtHighRates)
{
    const auto result = renderAndCompare (96000.0, 22050.0, 100, 130);
    EXPECT_FALSE (result.found) << "first difference at " << result.what;
}

TEST (GoldenRender, MatchesTheIndependentModelWhenProcessingStartsBeforePrepare)
{
    // Tone 0 at the start: the bands must be designed even though the tone seems unchanged.
    const auto result = renderAndCompare (0.0, 44100.0, 30, 60, 0.0f);
    EXPECT_FALSE (result.found) << "first difference at " << result.what;
}
