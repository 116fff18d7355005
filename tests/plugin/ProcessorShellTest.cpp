// The processor's answers to the host's fixed questions: name, buses, MIDI, programs, tail.
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Builds a layout with one bus per entry of each array, so a case can also pass empty arrays for a
// layout with no buses at all.
juce::AudioProcessor::BusesLayout busesLayout (juce::Array<juce::AudioChannelSet> in, juce::Array<juce::AudioChannelSet> out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = in;
    layout.outputBuses = out;
    return layout;
}

// Returns the saved state, so a test can compare the bytes before and after calls that must leave
// the state alone.
juce::MemoryBlock savedState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

TEST (ProcessorShell, AnswersTheHostsFixedQuestions)
{
    BrackenvoxAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Brackenvox");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.5);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr) << "the VST3 wrapper adds its own bypass";

    // Prepares at 48 kHz with 256-sample blocks and asks again, so a latency set during
    // preparation would fail the test as well as one set at construction.
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor.getLatencySamples(), 0) << "activation reported a latency";
}

TEST (ProcessorShell, StartsWithOneStereoInputAndOneStereoOutput)
{
    BrackenvoxAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
}

// Only stereo in to stereo out is accepted; mono on either side, a disabled bus, no buses at all
// and 5.1 are each refused.
TEST (ProcessorShell, AcceptsOnlyStereoInToStereoOut)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto disabled = juce::AudioChannelSet::disabled();

    struct Case
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    const Case cases[] = {
        { "stereo in, stereo out", busesLayout ({ stereo }, { stereo }), true },
        { "mono in, mono out", busesLayout ({ mono }, { mono }), false },
        { "mono in, stereo out", busesLayout ({ mono }, { stereo }), false },
        { "stereo in, mono out", busesLayout ({ stereo }, { mono }), false },
        { "disabled input, stereo out", busesLayout ({ disabled }, { stereo }), false },
        { "stereo in, disabled output", busesLayout ({ stereo }, { disabled }), false },
        { "both buses disabled", busesLayout ({ disabled }, { disabled }), false },
        { "no buses at all", busesLayout ({}, {}), false },
        { "5.1 in, 5.1 out", busesLayout ({ juce::AudioChannelSet::create5point1() }, { juce::AudioChannelSet::create5point1() }), false },
    };

    BrackenvoxAudioProcessor processor;
    // One processor answers every case, since asking whether a layout is supported does not apply
    // it.
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.accepted) << c.name;
}

TEST (ProcessorShell, HasOneProgramNamedDefaultThatCannotChange)
{
    BrackenvoxAudioProcessor processor;
    // Moves saturation off its default first, so a program call that reset the parameters would
    // change the saved bytes compared below.
    processor.apvts.getParameter ("saturation")->setValueNotifyingHost (0.75f);
    const auto before = savedState (processor);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Hosts and validators reject a program without a name.
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // Indices outside the single program, below it or above it, give an empty name.
    for (int index : { -1, 1, 5 })
        EXPECT_EQ (processor.getProgramName (index), "") << "index " << index;

    // Both calls must have no effect: program 0 stays current, its name stays "Default", and the
    // saved bytes still match those taken before.
    processor.setCurrentProgram (5);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_TRUE (savedState (processor) == before) << "a program call changed the state";
}
