#pragma once

#include "plugin/ParameterInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Whether parameters hold their defaults. A parameter is at its default when its value, taken
// through its own range and grid, is the value its default takes there: a new instance holds
// exactly that, and so does a parameter that a host (automation, its parameter view, a session
// it restores) has set to its default; one step of the grid away from it is not. The table's
// default need not lie on the grid exactly: the delay time's 0.12 s is held as 0.12000001 s. A
// parameter moved and set back to its default cannot be told from one never moved.
struct ParameterDefaults
{
    static bool isAtDefault (const juce::RangedAudioParameter& parameter) noexcept
    {
        return parameter.convertFrom0to1 (parameter.getValue()) == parameter.convertFrom0to1 (parameter.getDefaultValue());
    }

    // Every parameter of the table that the state holds.
    static bool allAtDefaults (const juce::AudioProcessorValueTreeState& state) noexcept
    {
        for (const auto& spec : kParameters)
            if (const auto* parameter = state.getParameter (spec.id); parameter != nullptr && ! isAtDefault (*parameter))
                return false;
        return true;
    }
};
