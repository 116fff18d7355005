#pragma once

// The VST3 component behind a hosted instance, for the calls a host makes on it directly.
#ifndef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
 #define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#endif
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace hosted
{
// The instance's IComponent; it lives as long as the instance. Null for anything but a VST3.
inline Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    plugin.getExtensions (finder);
    return finder.component;
}
} // namespace hosted
