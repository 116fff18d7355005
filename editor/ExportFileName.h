#pragma once

#include <juce_core/juce_core.h>

// The file that EXPORT proposes for a preset: "<name>.vlpreset" directly in the folder given. The
// name may come from an imported file, so it is made a plain file name first: no folder
// separators or other characters that file systems refuse, no control characters, no runs of
// dots and no dots or blanks at either end. A name that Windows keeps for a device gets an
// underscore ("CON_.vlpreset"), and a long name is cut between two characters so that the whole
// file name takes at most 255 bytes.
struct ExportFileName
{
    static juce::File proposal (const juce::File& folder, const juce::String& presetName);
};
