#pragma once

#include <juce_core/juce_core.h>

// Text that XML 1.0 can carry. Preset names are written into the user preset file, exchange files
// and the host's state as XML; a character that XML cannot carry is written as a character
// reference that no conforming reader takes, and would make the whole file unreadable. So every
// name is cleaned where it enters the plug-in.
class XmlSafeText
{
public:
    // Tab, line feed, carriage return, and everything from U+0020 to U+10FFFF except the UTF-16
    // surrogates and U+FFFE / U+FFFF.
    static bool canCarry (juce::juce_wchar c) noexcept;

    // The text without the characters that XML cannot carry (the other control characters,
    // U+FFFE, U+FFFF, anything above U+10FFFF); a lone surrogate becomes U+FFFD, the
    // replacement character, so that the user sees where something was.
    static juce::String clean (const juce::String& text);

    // What `clean` makes of one character: itself, U+FFFD, or nothing.
    static juce::String cleaned (juce::juce_wchar c);
};
