#pragma once

#include "dsp/FETCompressor.h"
#include "dsp/Finite.h"
#include "dsp/HighPassFilter.h"
#include "dsp/NoiseGate.h"
#include "dsp/OutputLimiter.h"
#include "dsp/ParallelGrind.h"
#include "plugin/ParameterInfo.h"
#include "plugin/ParameterState.h"
#include "plugin/SettingsManager.h"
#include "dsp/ShortReverb.h"
#include "dsp/SlapDelay.h"
#include "dsp/ToneEQ.h"
#include "dsp/VocalDoubler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

class BrackenvoxAudioProcessor : public juce::AudioProcessor
{
public:
    BrackenvoxAudioProcessor();
    ~BrackenvoxAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    ParameterState apvts;
    std::atomic<float> meterLeft { 0.0f };
    std::atomic<float> meterRight { 0.0f };
    SettingsManager settingsStore;

private:
    // The raw value a block plays. A host can send a parameter a normalised value of NaN, which
    // the parameter passes on: that parameter then plays its last finite value (its default
    // before it ever had one), so a host's glitch changes nothing that can be heard, and its next
    // finite value takes over at once.
    float raw (Param p) noexcept
    {
        const auto i = static_cast<size_t> (p);
        const float value = rawValues[i]->load();
        if (! std::isfinite (value))
            return lastFiniteValues[i];
        lastFiniteValues[i] = value;
        return value;
    }

    // Each output channel's sum of squares over a block, in sample order: what the meters
    // measure. A sample that is not finite makes its channel's sum NaN or infinite.
    struct BlockLevel
    {
        float left = 0.0f, right = 0.0f;
    };
    static BlockLevel measure (const float* left, const float* right, int numSamples) noexcept;
    void updateMeters (BlockLevel level, int numSamples) noexcept;
    void recoverFromNonFinite (float* left, float* right, int numSamples, BlockLevel& level) noexcept;
    bool stagesAreFinite() const noexcept;
    void resetStages() noexcept;

    // The 24 raw parameter values, looked up once at construction, and the last finite value
    // the audio thread read from each.
    std::array<std::atomic<float>*, kNumParams> rawValues {};
    std::array<float, kNumParams> lastFiniteValues {};

    double sampleRate = 44100.0;
    NoiseGate noiseGate;
    HighPassFilter highPassFilter;
    FETCompressor compressor;
    ToneEQ toneEq;
    ParallelGrind grind;
    VocalDoubler doubler;
    SlapDelay slapDelay;
    ShortReverb reverb;
    OutputLimiter outputLimiter;

    // What the tone bands and the high-pass were last designed for. A design depends on nothing
    // else, so a block with the same values keeps it; a rate of 0 means not designed yet.
    float toneDesignedFor = 0.0f;
    double toneDesignedRate = 0.0;
    float highPassDesignedFor = 0.0f;
    double highPassDesignedRate = 0.0;

    friend struct ProcessorProbe; // tests look at the stage records

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrackenvoxAudioProcessor)
};
