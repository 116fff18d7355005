#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A choice parameter ("grind_mode", "reverb_room") that a normalised value which is not finite
// leaves on its current choice. The framework's choice turns whatever value it is given into an
// index at once (NaN into the first choice, an infinity into the first or the last), before the
// processor reads it, so the processor's own guard, which keeps a parameter's last finite value,
// never sees a NaN for a choice. Here the value is looked at before it becomes an index: a host's
// glitch changes no choice and nothing that can be heard. Every finite value is taken exactly as
// the framework's choice takes it.
class ChoiceParameter final : public juce::AudioParameterChoice
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;

private:
    void setValue (float newValue) override;
};
