#pragma once

#include <juce_core/juce_core.h>

// A preset's name as the plug-in takes it in, wherever a name enters: the SAVE AS and COPY
// prompt (typed or pasted), an imported file, a host's saved state, an A/B snapshot. It holds
// only characters that XML can carry (XmlSafeText), and at most kMaxLength characters: far more
// than any name a person gives, and few enough that every document holding names stays within
// what the plug-in reads back. A name's worst characters cost 10 bytes each as XML (U+10FFFF as
// "&#1114111;") and 14 once that text is stored as an attribute again (a preset's state in the
// user preset file or an exchange file), so a preset entry with the longest name and a state
// naming it takes at most 2.4 MB.
class PresetName
{
public:
    static constexpr int kMaxLength = 100000;

    // The name cleaned and, when longer, cut to its first kMaxLength characters.
    static juce::String cleaned (const juce::String& name);
};
