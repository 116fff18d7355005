#include "plugin/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "plugin/ChoiceParameter.h"
#include "io/OutsideXml.h"
#include "plugin/StateRestore.h"

#include <cmath>

BrackenvoxAudioProcessor::BrackenvoxAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, juce::Identifier ("Brackenvox"), createParameterLayout())
{
    for (size_t i = 0; i < rawValues.size(); ++i)
    {
        rawValues[i] = apvts.getRawParameterValue (kParameters[i].id);
        lastFiniteValues[i] = rawValues[i]->load();
    }
}

BrackenvoxAudioProcessor::~BrackenvoxAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout BrackenvoxAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : kParameters)
    {
        const juce::ParameterID id { spec.id, 0 };
        switch (spec.kind)
        {
            case ParameterKind::Float:
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, spec.name, juce::NormalisableRange<float> (spec.start, spec.end, spec.interval, spec.skew),
                    spec.defaultValue));
                break;

            case ParameterKind::Switch:
                layout.add (std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue > 0.5f));
                break;

            case ParameterKind::Choice:
            {
                juce::StringArray choices;
                for (int c = 0; c < spec.numChoices; ++c)
                    choices.add (spec.choices[static_cast<size_t> (c)]);
                layout.add (std::make_unique<ChoiceParameter> (id, spec.name, choices, static_cast<int> (spec.defaultValue)));
                break;
            }
        }
    }

    return layout;
}

const juce::String BrackenvoxAudioProcessor::getName() const { return "Brackenvox"; }

void BrackenvoxAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;

    noiseGate.sampleRate = newSampleRate;
    noiseGate.envelope = 0.0f;

    highPassFilter.sampleRate = newSampleRate;
    highPassFilter.filter.clearState();

    compressor.sampleRate = newSampleRate;
    compressor.envelope = 0.0f;
    compressor.gain = 1.0f;

    // The tone and grind filters keep their histories across a new activation.
    toneEq.sampleRate = newSampleRate;
    toneEq.update();
    toneDesignedFor = toneEq.tone;
    toneDesignedRate = newSampleRate;

    grind.sampleRate = newSampleRate;
    grind.updateFilters();

    doubler.prepare (newSampleRate);
    slapDelay.prepare (newSampleRate);
    reverb.prepare (newSampleRate);
    outputLimiter.prepare (newSampleRate);

    meterLeft.store (0.0f);
    meterRight.store (0.0f);
}

void BrackenvoxAudioProcessor::releaseResources() {}

static void applyGain (float* left, float* right, int numSamples, float gain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] *= gain;
        right[i] *= gain;
    }
}

static float dbToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

void BrackenvoxAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2)
        return;

    const int n = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    const bool poweredOn = raw (Power) > 0.5f;
    if (poweredOn)
    {
        applyGain (left, right, n, dbToGain (raw (InputGain)));

        noiseGate.setAmount (raw (Gate));
        noiseGate.process (left, right, n);

        const float highPassHz = raw (Hpf);
        if (highPassHz != highPassDesignedFor || highPassFilter.sampleRate != highPassDesignedRate)
        {
            highPassFilter.setFrequency (highPassHz);
            highPassDesignedFor = highPassHz;
            highPassDesignedRate = highPassFilter.sampleRate;
        }
        highPassFilter.process (left, right, n);

        const float threshold = raw (CompThreshold);
        const float attackSeconds = raw (CompAttack);
        const float knee = raw (CompKnee);
        compressor.enabled = threshold >= 0.001f;
        if (compressor.enabled)
        {
            compressor.thresholdDb = -30.0f * threshold;
            compressor.thresholdLin = dbToGain (compressor.thresholdDb);
            compressor.softKnee = knee > 0.5f;
            compressor.detectorCoeff = static_cast<float> (
                std::exp (-1.0 / (static_cast<double> (attackSeconds) * compressor.sampleRate)));
        }
        compressor.process (left, right, n);

        toneEq.tone = std::max (std::min (raw (Tone), 1.0f), 0.0f);
        if (toneEq.tone != toneDesignedFor || toneEq.sampleRate != toneDesignedRate)
        {
            toneEq.update();
            toneDesignedFor = toneEq.tone;
            toneDesignedRate = toneEq.sampleRate;
        }
        toneEq.deEsser = raw (DeEsser) > 0.5f;
        toneEq.process (left, right, n);

        const float saturation = raw (Saturation);
        const float grindTone = raw (GrindTone);
        grind.setParams (saturation, grindTone, static_cast<int> (raw (GrindMode)));
        grind.process (left, right, n);

        doubler.amount = raw (Schtack);
        doubler.humanize = raw (Humanize);
        doubler.widen = raw (Widen);
        doubler.process (left, right, n);

        const float schlapp = raw (Schlapp);
        const float delayTime = raw (DelayTime);
        slapDelay.setParams (schlapp, raw (DelayFeedback), delayTime);
        slapDelay.process (left, right, n);

        const float reverbAmount = raw (ReverbAmount);
        const int room = static_cast<int> (raw (ReverbRoom));
        reverb.setParams (reverbAmount, room, raw (ReverbDuck));
        reverb.process (left, right, n);

        applyGain (left, right, n, dbToGain (raw (OutputLevel)));

        const float limiterAmount = raw (Limiter);
        outputLimiter.setParams (limiterAmount, raw (Ceiling));
        outputLimiter.process (left, right, n);
    }

    auto level = measure (left, right, n);
    if (poweredOn)
        recoverFromNonFinite (left, right, n, level);
    updateMeters (level, n);
}

BrackenvoxAudioProcessor::BlockLevel BrackenvoxAudioProcessor::measure (const float* left, const float* right, int numSamples) noexcept
{
    BlockLevel level;
    for (int i = 0; i < numSamples; ++i)
    {
        level.left += left[i] * left[i];
        level.right += right[i] * right[i];
    }
    return level;
}

void BrackenvoxAudioProcessor::updateMeters (BlockLevel level, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    // One-pole smoothing with a 0.3 s time constant, whatever the block length.
    const auto timeConstantSamples = static_cast<float> (0.3 * sampleRate);
    const auto count = static_cast<float> (numSamples);
    const float a = 1.0f - std::exp (-count / timeConstantSamples);

    // A channel whose level cannot be told (a sample that is not finite, which only a power-off
    // block passes on, or one so loud that its square overflows) leaves its meter where it was:
    // a meter never holds NaN or infinity, and it moves on from the next block it can measure.
    const auto smooth = [a, count] (std::atomic<float>& meter, float sumOfSquares) noexcept
    {
        if (! std::isfinite (sumOfSquares))
            return;
        const float rms = std::sqrt (sumOfSquares / count);
        meter.store (rms * a + meter.load() * (1.0f - a));
    };

    smooth (meterLeft, level.left);
    smooth (meterRight, level.right);
}

// A NaN or an infinity that gets into a stage stays there: the filters, envelopes and lines feed
// it back into every later sample, through any number of blocks and activations. It comes with
// an input sample that is not finite, or with a finite input so large that a stage overflows
// (the compressor's detector squares the input). After such a block every stage starts again
// as after prepareToPlay, so the next block of finite input comes out finite. A block that
// holds a sample that is not finite leaves as silence: every sample after the bad one is
// garbage, and NaN or infinity passed on would stick in the next plug-in or reach the
// converter as full scale. A block whose samples are all finite leaves as the chain made it.
void BrackenvoxAudioProcessor::recoverFromNonFinite (float* left, float* right, int numSamples, BlockLevel& level) noexcept
{
    // Both sums finite: every sample is. The sums can overflow with finite samples, though.
    const bool samplesFinite = (std::isfinite (level.left) && std::isfinite (level.right))
                            || (allFinite (left, numSamples) && allFinite (right, numSamples));
    if (samplesFinite && stagesAreFinite())
        return;

    if (! samplesFinite)
    {
        std::fill_n (left, numSamples, 0.0f);
        std::fill_n (right, numSamples, 0.0f);
        level = {}; // the meters measure the silence that leaves
    }
    resetStages();
}

// The stages' small states: envelopes, gains, filter histories, the doubler's phases. The delay
// lines are not looked at (each stage says why).
bool BrackenvoxAudioProcessor::stagesAreFinite() const noexcept
{
    return noiseGate.stateIsFinite() && highPassFilter.stateIsFinite() && compressor.stateIsFinite()
        && toneEq.stateIsFinite() && grind.stateIsFinite() && doubler.stateIsFinite()
        && slapDelay.stateIsFinite() && reverb.stateIsFinite() && outputLimiter.stateIsFinite();
}

// Every stage as a fresh prepareToPlay leaves it at the current rate, the tone and grind
// histories cleared too; the settings and designs stay. Allocates nothing.
void BrackenvoxAudioProcessor::resetStages() noexcept
{
    noiseGate.reset();
    highPassFilter.reset();
    compressor.reset();
    toneEq.reset();
    grind.reset();
    doubler.reset();
    slapDelay.reset();
    reverb.reset();
    outputLimiter.reset();
}

double BrackenvoxAudioProcessor::getTailLengthSeconds() const { return 0.5; }
bool BrackenvoxAudioProcessor::acceptsMidi() const { return false; }
bool BrackenvoxAudioProcessor::producesMidi() const { return false; }
bool BrackenvoxAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* BrackenvoxAudioProcessor::createEditor() { return new BrackenvoxAudioProcessorEditor (*this); }
bool BrackenvoxAudioProcessor::hasEditor() const { return true; }

int BrackenvoxAudioProcessor::getNumPrograms() { return 1; }
int BrackenvoxAudioProcessor::getCurrentProgram() { return 0; }
void BrackenvoxAudioProcessor::setCurrentProgram (int) {}

// The VST3 wrapper announces the single program under this name, and hosts and validators
// reject a program without one.
const juce::String BrackenvoxAudioProcessor::getProgramName (int index)
{
    return index == 0 ? juce::String ("Default") : juce::String();
}

void BrackenvoxAudioProcessor::changeProgramName (int, const juce::String&) {}

void BrackenvoxAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    const auto xml = state.createXml();
    if (xml == nullptr)
        return;

    // The state holds the parameters and the current preset's name. Only a name from a user
    // preset file of an earlier version, which took names of any length, could make it larger
    // than a state is read: then it goes without the name, and still restores every value.
    copyXmlToBinary (*xml, destData);
    if (destData.getSize() > OutsideXml::kMaxDocumentBytes)
    {
        xml->removeAttribute (StateRestore::kCurrentPresetProperty);
        copyXmlToBinary (*xml, destData);
    }
}

void BrackenvoxAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Host data is outside data: read by the parser made for it and turned into the parameter
    // state by our own conversion. Anything but our own state document (an exported preset,
    // the user preset file) is ignored; a parameter that the document leaves out keeps its value.
    if (const auto xml = OutsideXml::parseStateBlob (data, sizeInBytes))
        StateRestore::restore (apvts, *xml);
}

bool BrackenvoxAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    if (input != layouts.getMainOutputChannelSet())
        return false;
    return input == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrackenvoxAudioProcessor();
}
