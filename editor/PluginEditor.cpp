#include "editor/PluginEditor.h"

#include "engine/PluginProcessor.h"

BrackenvoxAudioProcessorEditor::BrackenvoxAudioProcessorEditor (BrackenvoxAudioProcessor& p)
    : juce::GenericAudioProcessorEditor (p)
{
}

BrackenvoxAudioProcessorEditor::~BrackenvoxAudioProcessorEditor() = default;
