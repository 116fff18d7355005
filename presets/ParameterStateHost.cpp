/*
 * Builds a processor that holds only a value tree state whose parameters copy another processor's,
 * so presets can be applied and captured away from the live parameters. Every AudioProcessor
 * override either does nothing or returns a fixed neutral value.
 */
#include "presets/ParameterStateHost.h"

ParameterStateHost::ParameterStateHost (const juce::Identifier& stateType,
                                        juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : parameters (*this, nullptr, stateType, std::move (layout))
{
}

ParameterStateHost::~ParameterStateHost() = default;

juce::AudioProcessorValueTreeState::ParameterLayout ParameterStateHost::mirrorLayout (juce::AudioProcessor& processor)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (auto* parameter : processor.getParameters())
    {
        // A parameter that is not ranged has no ID or range to copy, so it is left out.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        // The version hint is copied so that the mirrored ID matches the source's ID.
        const juce::ParameterID id { ranged->paramID, ranged->getVersionHint() };
        // The default comes back in the parameter's own units: a choice's index, 0 or 1 for a
        // switch, or a number inside a float's range.
        const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());

        // A ranged parameter of any kind other than these four gets no mirror.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            layout.add (std::make_unique<juce::AudioParameterChoice> (id, choice->name, choice->choices,
                                                                      juce::roundToInt (defaultValue)));
        else if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (ranged))
            layout.add (std::make_unique<juce::AudioParameterBool> (id, toggle->name, defaultValue >= 0.5f));
        else if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (ranged))
            layout.add (std::make_unique<juce::AudioParameterInt> (id, integer->name, integer->getRange().getStart(),
                                                                   integer->getRange().getEnd(),
                                                                   juce::roundToInt (defaultValue)));
        else if (auto* floating = dynamic_cast<juce::AudioParameterFloat*> (ranged))
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, floating->name, floating->range, defaultValue));
    }

    return layout;
}

const juce::String ParameterStateHost::getName() const { return {}; }
void ParameterStateHost::prepareToPlay (double, int) {}
void ParameterStateHost::releaseResources() {}
void ParameterStateHost::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
double ParameterStateHost::getTailLengthSeconds() const { return 0.0; }
bool ParameterStateHost::acceptsMidi() const { return false; }
bool ParameterStateHost::producesMidi() const { return false; }
juce::AudioProcessorEditor* ParameterStateHost::createEditor() { return nullptr; }
bool ParameterStateHost::hasEditor() const { return false; }
// One program, numbered zero, as a processor without programs reports.
int ParameterStateHost::getNumPrograms() { return 1; }
int ParameterStateHost::getCurrentProgram() { return 0; }
void ParameterStateHost::setCurrentProgram (int) {}
const juce::String ParameterStateHost::getProgramName (int) { return {}; }
void ParameterStateHost::changeProgramName (int, const juce::String&) {}
void ParameterStateHost::getStateInformation (juce::MemoryBlock&) {}
void ParameterStateHost::setStateInformation (const void*, int) {}
