#pragma once

// The built plug-in as a host finds it: the Brackenvox.vst3 bundle of this build tree, loaded
// through JUCE's VST3 hosting.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hosted
{
// The bundle folder (…/VST3/Brackenvox.vst3) that the build wrote.
inline juce::File bundle()
{
    return juce::File (BRACKENVOX_VST3_PATH);
}

// The shared object inside the bundle (Contents/<machine>-linux/Brackenvox.so).
inline juce::File sharedObject()
{
    const auto found = bundle().getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "Brackenvox.so");
    return found.isEmpty() ? juce::File() : found.getFirst();
}

// The one class description that a host's scan of the bundle reports.
inline std::unique_ptr<juce::PluginDescription> describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());
    if (found.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

// A fresh instance, as a host makes one for a new track.
inline std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 44100.0, int blockSize = 512)
{
    const auto description = describe();
    if (description == nullptr)
        return nullptr;

    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (*description, sampleRate, blockSize, error);
}
} // namespace hosted
