#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Puts a restored document into a parameter state: a host's saved state, a user preset, an
// imported preset, an A/B snapshot. Outside documents may say anything, so before the framework
// reads them:
// - a parameter value that is not a finite number (nan, inf, an overflowing exponent, an empty
//   or non-numeric text) counts as missing, and the parameter takes its default;
// - a finite value outside the parameter's range is clamped to it, as the framework does.
// Afterwards every parameter's element holds the value the parameter actually took, written as
// the framework writes it, so a state saved after the restore reads back to the same values.
class StateRestore
{
public:
    static void replaceState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree newState);

    // A parameter value's text as a number: optional blanks around an optional sign, digits
    // with an optional decimal point and an optional exponent. False for anything else and for
    // a number that is not finite.
    static bool readNumber (const juce::String& text, double& result);
};
