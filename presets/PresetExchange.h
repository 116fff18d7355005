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

    // The largest exchange file read, and so the largest written. One preset with the longest
    // name (PresetName) and a state naming it takes at most 2.4 MB.
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

    // Writes the file, replacing what was there: the user picked it, and the old content is meant
    // to go. Succeeds when the whole file reached the disk; a write that failed leaves no file
    // cut short behind (on a full disk an earlier file stays as it was, where the system can make
    // room before writing). A file larger than kMaxFileBytes is not written at all: it fails with
    // "Could not write preset file: the preset file would be larger than 4 MB."
    static juce::Result write (const juce::File& file, const juce::String& name, const juce::String& product,
                               const juce::String& state);

    // The failure of an export that wrote nothing: "Could not write preset file."
    static juce::Result notWritten();

    // The preset an exchange file holds, its name as the plug-in takes names in (PresetName);
    // nothing when the file is not an exchange file (too large, not XML, another root) or holds
    // no name or no state.
    static std::optional<Contents> read (const juce::File& file);
};
