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

// Lets everything the host's windows have queued run. The framework's host-side window that
// embeds a plug-in's view on Linux answers a size change of the view with a call that it queues
// for later, holding a plain pointer to itself: when the window is destroyed before that call
// has run, the call reads freed memory. That is a fault of the host code, not of the plug-in; a
// host closes a plug-in's window from its message loop, after such calls have run, and so do
// these tests. Each round lets the X server's events arrive, then waits until a marker posted
// behind whatever they queued has run.
inline void drainMessages (int rounds = 3)
{
    auto* messages = juce::MessageManager::getInstance();
    for (int round = 0; round < rounds; ++round)
    {
        messages->runDispatchLoopUntil (20);
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        for (int i = 0; i < 1000 && ! *reached; ++i)
            messages->runDispatchLoopUntil (5);
    }
}

// The host closes the plug-in's window.
inline void closeWindow (std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    drainMessages();
    editor.reset();
    drainMessages (1);
}
} // namespace hosted
