#pragma once

#include "io/OutsideXml.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

// The list of user presets: the document the user preset file holds, and the changes an instance
// makes to it. A preset is known by its name and stored state (and which one of several such
// presets it is), never by its place in the list, since another instance may have moved it.
struct UserPresetList
{
    struct Preset
    {
        juce::String name;
        juce::String state; // the whole parameter state as XML text
    };

    using Presets = std::vector<Preset>;

    // One change of the list, made to the list in the file as it is at that moment.
    struct Change
    {
        enum class Kind
        {
            append,  // `preset` goes to the end of the list
            replace, // the preset known as `preset` gets `newState`; when it is gone, it is appended
            remove   // the preset known as `preset` goes; when it is gone, nothing happens
        };

        Kind kind = Kind::append;
        Preset preset;
        int occurrence = 0;          // which of several presets with the same name and state
        juce::String newState;
        bool numberUntilUnique = false; // an import: the name gets " (2)", " (3)"... until no preset has it
    };

    // Whether a name is taken by a preset outside the list (a factory preset).
    using NameTaken = std::function<bool (const juce::String&)>;

    // The presets in the text of a user preset file, in file order; nothing when the text is not a
    // preset list (not XML, or another root). Every read of the user preset file parses it here.
    static std::optional<Presets> parse (const juce::MemoryBlock& content);

    // The text of a user preset file holding `list`, in time proportional to its size.
    static juce::MemoryBlock documentOf (const Presets& list);

    // The largest user preset file the plug-in writes: the most that its reader takes, in bytes
    // and in presets (each is one element of the document, with the root one more).
    static constexpr size_t kMaxFileBytes = OutsideXml::kMaxDocumentBytes;
    static constexpr int kMaxPresets = OutsideXml::kMaxElements - 1;

    // Why `document`, the text of `list`, must not be written ("the preset file would be larger
    // than 64 MB"), or nothing when the reader takes it.
    static juce::String whyNotWritable (const Presets& list, const juce::MemoryBlock& document);

    static bool samePreset (const Preset& a, const Preset& b);
    static bool sameList (const Presets& a, const Presets& b);

    // Where a preset is in a list: the `occurrence`-th (from 0) of the presets with its name and
    // state, or the last of them when there are fewer; -1 when there is none.
    static int findPreset (const Presets& list, const Preset& preset, int occurrence);

    // The change `kind` of the preset at `position`, naming it by its name, its stored state and
    // which one of several such presets it is. A position outside the list names no preset.
    static Change changeOf (const Presets& list, Change::Kind kind, int position);

    // Applies one change to a list; returns the position of the preset it added, replaced or
    // removed, or -1 when the preset to replace or remove is not in the list. A name to number
    // until unique is numbered here, against `list` and `takenElsewhere`, once; however many
    // numbers are taken, in time proportional to the list.
    static int applyChange (Presets& list, Change& change, const NameTaken& takenElsewhere);
};
