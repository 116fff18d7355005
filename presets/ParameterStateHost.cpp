#include "presets/ParameterStateHost.h"

ParameterStateHost::ParameterStateHost (const juce::Identifier& stateType,
                                        juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : parameters (*this, nullptr, stateType, std::move (layout))
{
}

ParameterStateHost::~ParameterStateHost() = default;

const juce::String ParameterStateHost::getName() const { return {}; }
void ParameterStateHost::prepareToPlay (double, int) {}
void ParameterStateHost::releaseResources() {}
void ParameterStateHost::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
double ParameterStateHost::getTailLengthSeconds() const { return 0.0; }
bool ParameterStateHost::acceptsMidi() const { return false; }
bool ParameterStateHost::producesMidi() const { return false; }
juce::AudioProcessorEditor* ParameterStateHost::createEditor() { return nullptr; }
bool ParameterStateHost::hasEditor() const { return false; }
int ParameterStateHost::getNumPrograms() { return 1; }
int ParameterStateHost::getCurrentProgram() { return 0; }
void ParameterStateHost::setCurrentProgram (int) {}
const juce::String ParameterStateHost::getProgramName (int) { return {}; }
void ParameterStateHost::changeProgramName (int, const juce::String&) {}
void ParameterStateHost::getStateInformation (juce::MemoryBlock&) {}
void ParameterStateHost::setStateInformation (const void*, int) {}
