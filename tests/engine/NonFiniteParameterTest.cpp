// A host that sends a parameter a normalised value of NaN (a buggy host, or automation that an
// upstream plug-in computed): the framework's parameters pass NaN through their clamping, so the
// raw value the chain reads is NaN. The chain keeps the parameter's last finite value, so the
// audio goes on exactly as if the host had never sent it, and the next finite value takes over.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using namespace enginetest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kBlockSize = 512;

// Processes blocks of the test signal and keeps every output sample.
struct Render
{
    explicit Render (BrackenvoxAudioProcessor& p) : processor (p) { processor.prepareToPlay (44100.0, kBlockSize); }

    void blocks (int count)
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < count; ++b)
        {
            signal.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), kBlockSize);
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                output.insert (output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + kBlockSize);
        }
    }

    BrackenvoxAudioProcessor& processor;
    TestSignal signal;
    std::vector<float> output;
};

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0);
}
} // namespace

TEST (NonFiniteParameter, ANaNFromTheHostKeepsTheLastFiniteValueForEveryParameter)
{
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto id = static_cast<Param> (i);
        SCOPED_TRACE (paramId (id));

        // Every stage running, and the parameter away from its default, so that its last
        // finite value and its default sound different.
        BrackenvoxAudioProcessor withNaN, reference;
        for (auto* p : { &withNaN, &reference })
        {
            everyStageHard (*p);
            auto& param = parameter (*p, id);
            param.setValueNotifyingHost (param.getValue() > 0.5f ? 0.3f : 0.7f);
        }
        const auto lastFinite = raw (reference, id);

        Render nan (withNaN), ref (reference);
        nan.blocks (4);
        ref.blocks (4);

        parameter (withNaN, id).setValueNotifyingHost (kNaN);
        if (! std::isnan (raw (withNaN, id))) // a choice rounds it to an entry: an ordinary value
            parameter (reference, id).setValueNotifyingHost (parameter (withNaN, id).getValue());
        nan.blocks (8);
        ref.blocks (8);
        EXPECT_TRUE (allFinite (nan.output.data(), static_cast<int> (nan.output.size())));
        EXPECT_TRUE (sameBits (nan.output, ref.output)) << "the audio differs from the parameter held at " << lastFinite;

        // The host's next finite value takes over as any value does.
        for (auto* p : { &withNaN, &reference })
            parameter (*p, id).setValueNotifyingHost (0.5f);
        nan.blocks (4);
        ref.blocks (4);
        EXPECT_TRUE (sameBits (nan.output, ref.output)) << "after the next finite value";
    }
}

TEST (NonFiniteParameter, EveryParameterNaNFromTheFirstBlockPlaysTheDefaults)
{
    BrackenvoxAudioProcessor withNaN, reference;
    for (int i = 0; i < kNumParams; ++i)
        parameter (withNaN, static_cast<Param> (i)).setValueNotifyingHost (kNaN);

    Render nan (withNaN), ref (reference);
    nan.blocks (16);
    ref.blocks (16);
    EXPECT_TRUE (allFinite (nan.output.data(), static_cast<int> (nan.output.size())));
    EXPECT_TRUE (sameBits (nan.output, ref.output)) << "with no finite value ever, each parameter reads as its default";
}
