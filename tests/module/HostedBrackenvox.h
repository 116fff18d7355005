#pragma once

// The built plug-in as a host finds it: the Brackenvox.vst3 bundle of this build tree, loaded
// through JUCE's VST3 hosting.
#include "support/MessageLoopWaits.h"
#if JUCE_LINUX
 #include "module/PluginWindowOnServer.h"
#endif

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

// Waits until the plug-in's window has settled where the host put it: on Linux until the X server
// has the plug-in's own window in the host's window with its place and size, so no report of a
// change is still on its way; then until every message queued up to then, and every call that
// those reports queued, has run.
inline void settle (juce::AudioProcessorEditor& editor)
{
   #if JUCE_LINUX
    PluginWindowOnServer onServer (editor);
    if (onServer.isAvailable())
    {
        EXPECT_TRUE (pumpUntil ([&onServer] { return onServer.fillsTheHostWindow(); }))
            << "the plug-in's window never filled the host's window";
    }
   #else
    juce::ignoreUnused (editor);
   #endif
    EXPECT_TRUE (deliverQueuedMessages());
    EXPECT_TRUE (deliverQueuedMessages());
}

// The host opens the plug-in's window on the desktop, as a window of its own.
inline std::unique_ptr<juce::AudioProcessorEditor> openWindow (juce::AudioPluginInstance& plugin)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor != nullptr)
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        settle (*editor);
    }
    return editor;
}

// The host closes the plug-in's window. The framework's host-side window that embeds a plug-in's
// view on Linux answers each change of the view's place or size that the X server reports with a
// call that it queues for later, holding a plain pointer to itself: when the window is destroyed
// before that call has run, the call reads freed memory. That is a fault of the host code, not of
// the plug-in; a host closes a plug-in's window from its message loop, after such calls have run,
// and so do these tests.
inline void closeWindow (std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    if (editor != nullptr)
        settle (*editor);
    editor.reset();
    EXPECT_TRUE (deliverQueuedMessages());
}
} // namespace hosted
