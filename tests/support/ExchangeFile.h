#pragma once

#include <juce_core/juce_core.h>

// Writes a preset exchange file the way EXPORT writes one: name, product, state.
inline bool writeExchangeFile (const juce::File& file, const juce::String& presetName, const juce::String& state)
{
    juce::XmlElement root ("VelloranPreset");
    root.setAttribute ("name", presetName);
    root.setAttribute ("product", "Brackenvox");
    root.setAttribute ("state", state);
    return root.writeTo (file);
}
