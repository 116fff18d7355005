// A host that sends a parameter a normalised value of NaN (a buggy host, or automation that an
// upstream plug-in computed): the framework's float parameters and switches pass NaN through their
// clamping, so the raw value the chain reads is NaN, and the chain keeps the parameter's last
// finite value; a choice never takes a value that is not finite at all. Either way the audio goes
// on exactly as if the host had never sent it, and the next finite value takes over.
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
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

// Settings under which a NaN is sent: every stage flat out (the largest room), and two factory
// presets with other choices ("Industrial Lead": grind mode BROKEN; "Double Trouble": TAPE, room M).
struct Setting
{
    const char* name;
    void (*apply) (BrackenvoxAudioProcessor&);
};

const Setting kSettings[] = {
    { "every stage hard", [] (BrackenvoxAudioProcessor& p) { everyStageHard (p); } },
    { "Industrial Lead", [] (BrackenvoxAudioProcessor& p) { apply (p, FactoryPresets::kPresets[2]); } },
    { "Double Trouble", [] (BrackenvoxAudioProcessor& p) { apply (p, FactoryPresets::kPresets[3]); } },
};

// The parameters a case sends NaN to: one, or all at once (kNumParams).
std::vector<Param> targetsOf (int c)
{
    std::vector<Param> targets;
    for (int i = 0; i < kNumParams; ++i)
        if (c == kNumParams || c == i)
            targets.push_back (static_cast<Param> (i));
    return targets;
}

const char* nameOf (int c) { return c == kNumParams ? "all at once" : paramId (static_cast<Param> (c)); }

// A parameter that the setting leaves at its default goes elsewhere, so that its last finite
// value and its default sound different. Power stays on when every parameter gets the NaN.
void awayFromDefaults (BrackenvoxAudioProcessor& p, int c)
{
    for (auto id : targetsOf (c))
    {
        auto& param = parameter (p, id);
        if (param.getValue() == param.getDefaultValue() && ! (c == kNumParams && id == Power))
            param.setValueNotifyingHost (param.getValue() > 0.5f ? 0.3f : 0.7f);
    }
}
} // namespace

TEST (NonFiniteParameter, ANaNFromTheHostChangesNoOutputBitForAnyParameterAloneOrAllAtOnce)
{
    for (const auto& setting : kSettings)
        for (int c = 0; c <= kNumParams; ++c)
        {
            SCOPED_TRACE (std::string (setting.name) + ", NaN to " + nameOf (c));

            // The same setting on both; only one of them hears the NaN.
            BrackenvoxAudioProcessor withNaN, reference;
            for (auto* p : { &withNaN, &reference })
            {
                setting.apply (*p);
                awayFromDefaults (*p, c);
            }
            const auto before = rawValues (reference);

            Render nan (withNaN), ref (reference);
            nan.blocks (4);
            ref.blocks (4);

            for (auto id : targetsOf (c))
                parameter (withNaN, id).setValueNotifyingHost (kNaN);
            for (auto id : { GrindMode, ReverbRoom })
                EXPECT_EQ (raw (withNaN, id), before[static_cast<size_t> (id)]) << paramId (id) << ": a NaN changed the choice";

            nan.blocks (8);
            ref.blocks (8);
            EXPECT_TRUE (allFinite (nan.output.data(), static_cast<int> (nan.output.size())));
            EXPECT_TRUE (sameBits (nan.output, ref.output)) << "the audio differs from the parameters held at their last finite values";

            // The host's next finite value takes over as any value does.
            for (auto* p : { &withNaN, &reference })
                for (auto id : targetsOf (c))
                    parameter (*p, id).setValueNotifyingHost (0.5f);
            nan.blocks (4);
            ref.blocks (4);
            EXPECT_TRUE (sameBits (nan.output, ref.output)) << "after the next finite value";
        }
}

TEST (NonFiniteParameter, NoValueThatIsNotFiniteChangesAChoice)
{
    const float notFinite[] = { kNaN, -kNaN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (auto id : { GrindMode, ReverbRoom })
        for (int choice = 0; choice < kParameters[static_cast<size_t> (id)].numChoices; ++choice)
            for (const float value : notFinite)
            {
                BrackenvoxAudioProcessor processor;
                auto& param = parameter (processor, id);
                auto& choices = dynamic_cast<juce::AudioParameterChoice&> (param);
                choices = choice;
                const auto normalised = param.getValue();

                param.setValueNotifyingHost (value);
                EXPECT_EQ (choices.getIndex(), choice) << paramId (id) << " after " << value;
                EXPECT_EQ (param.getValue(), normalised) << paramId (id) << " after " << value;
                EXPECT_EQ (raw (processor, id), static_cast<float> (choice)) << paramId (id) << " after " << value;

                // Any finite value still chooses as the framework's choice does.
                param.setValueNotifyingHost (1.0f);
                EXPECT_EQ (choices.getIndex(), kParameters[static_cast<size_t> (id)].numChoices - 1) << paramId (id);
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
