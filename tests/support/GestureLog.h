#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// What a host hears of a processor's parameter edits and change gestures, counted per
// parameter index.
struct GestureLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++edited[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[index]; }

    std::map<int, int> edited, begun, ended;
};
