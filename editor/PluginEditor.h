#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class BrackenvoxAudioProcessor;

// Placeholder window until the artwork editor lands: the host's generic parameter view.
class BrackenvoxAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit BrackenvoxAudioProcessorEditor (BrackenvoxAudioProcessor& p);
    ~BrackenvoxAudioProcessorEditor() override;
};
