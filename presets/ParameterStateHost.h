#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A processor that does nothing but hold a parameter state: somewhere to apply a preset and
// capture the result without touching the plug-in's live parameters.
class ParameterStateHost final : public juce::AudioProcessor
{
public:
    ParameterStateHost (const juce::Identifier& stateType, juce::AudioProcessorValueTreeState::ParameterLayout layout);
    ~ParameterStateHost() override;

    // The layout of another processor's parameter state: the same parameters with the same ranges
    // and choices. A preset applied to a host built from it gives the document it would give on
    // the other state, while the other's parameters (and the audio the host hears) stay untouched.
    static juce::AudioProcessorValueTreeState::ParameterLayout mirrorLayout (juce::AudioProcessor& processor);

    juce::AudioProcessorValueTreeState parameters;

    const juce::String getName() const override;
    void prepareToPlay (double, int) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void*, int) override;
};
