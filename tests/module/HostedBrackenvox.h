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

// The library inside the bundle: Contents/<machine>-linux/Brackenvox.so on Linux,
// Contents/x86_64-win/Brackenvox.vst3 on Windows.
inline juce::File sharedObject()
{
   #if JUCE_WINDOWS
    const auto name = "Brackenvox.vst3";
   #else
    const auto name = "Brackenvox.so";
   #endif
    const auto found = bundle().getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, name);
    return found.isEmpty() ? juce::File() : found.getFirst();
}

// What a host hands JUCE's VST3 hosting: the bundle, or on Windows the library inside it.
inline juce::File hostPath()
{
   #if JUCE_WINDOWS
    return sharedObject();
   #else
    return bundle();
   #endif
}

// The one class description that a host's scan of the bundle reports.
inline std::unique_ptr<juce::PluginDescription> describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, hostPath().getFullPathName());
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
