#include "plugin/ParameterState.h"

ParameterState::ParameterState (juce::AudioProcessor& processorToConnectTo, const juce::Identifier& typeOfState,
                                ParameterLayout layout)
    : juce::AudioProcessorValueTreeState (processorToConnectTo, nullptr, typeOfState, std::move (layout)),
      stateType (typeOfState)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && getParameter (ranged->paramID) == ranged)
            values.push_back (getRawParameterValue (ranged->paramID));

    afterReplacement = std::make_unique<std::atomic<float>[]> (values.size());
    for (size_t i = 0; i < values.size(); ++i)
        afterReplacement[i] = values[i]->load();
}

ParameterState::~ParameterState() = default;

juce::var ParameterState::rootProperty (const juce::Identifier& name)
{
    return copyState().getProperty (name);
}

void ParameterState::setRootProperty (const juce::Identifier& name, const juce::var& value)
{
    // The copy holds every value as the parameters hold it (copying writes the pending ones
    // first), so putting it back moves no parameter.
    auto tree = copyState();
    tree.setProperty (name, value, nullptr);
    replaceWith (tree);
}

void ParameterState::replaceWith (const juce::ValueTree& tree)
{
    // Never on the audio thread: hosts restore and the manager loads on other threads.
    const std::lock_guard<std::mutex> oneAtATime (replacing);
    ++begun;
    replaceState (tree);
    for (size_t i = 0; i < values.size(); ++i)
        afterReplacement[i] = values[i]->load();
    ++ended;
}
