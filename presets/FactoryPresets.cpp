/*
 * Turns each built-in preset row into parameter values on a state, and registers every row with
 * the preset manager as a callback that does this.
 */
#include "presets/FactoryPresets.h"

#include "presets/PresetManager.h"

void FactoryPresets::apply (juce::AudioProcessorValueTreeState& state, const Preset& preset)
{
    for (size_t i = 0; i < kParameters.size(); ++i)
    {
        auto* parameter = state.getParameter (kParameters[i].id);
        if (parameter == nullptr)
            continue;

        const auto value = preset.values[i];
        // Float rows hold the parameter's own units and go through its range; other kinds already
        // hold a normalised value.
        const auto normalised = kParameters[i].kind == ParameterKind::Float ? parameter->convertTo0to1 (value)
                                                                            : value;
        parameter->setValueNotifyingHost (normalised);
    }
}

void FactoryPresets::registerAll (PresetManager& manager)
{
    for (const auto& preset : kPresets)
        manager.addFactoryPreset (preset.name, [&preset] (juce::AudioProcessorValueTreeState& state) { apply (state, preset); });
}
