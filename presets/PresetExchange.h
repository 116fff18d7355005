#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The single-preset exchange file (".vlpreset") that EXPORT writes and IMPORT reads: one
// VelloranPreset element naming the preset, the product that wrote it and its whole parameter
// state as XML text.
struct PresetExchange
{
    struct Contents
    {
        juce::String name;
        juce::String state;
    };

    // The exchange file's extension, and the pattern the file dialogs show such files by.
    static constexpr const char* kExtension = "vlpreset";
    static constexpr const char* kFilePattern = "*.vlpreset";

    // Writes the file, replacing what was there: the user picked it, and the old content is meant
    // to go. Returns whether the whole file reached the disk; a write that failed leaves no file
    // cut short behind (on a full disk an earlier file stays as it was, where the system can make
    // room before writing).
    static bool write (const juce::File& file, const juce::String& name, const juce::String& product,
                       const juce::String& state);

    // The preset an exchange file holds, its name cleaned to what the preset files can carry;
    // nothing when the file is not an exchange file (too large, not XML, another root) or holds
    // no name or no state.
    static std::optional<Contents> read (const juce::File& file);
};
