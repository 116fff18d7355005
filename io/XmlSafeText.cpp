/*
 * Decides for each code point whether XML 1.0 can carry it, and builds cleaned copies of text from
 * that test: clean scans once and rebuilds the text only when some character fails, using
 * `cleaned` for each one.
 */
#include "io/XmlSafeText.h"

namespace
{
constexpr juce::juce_wchar kReplacementCharacter = 0xfffd;

bool isSurrogate (juce::uint32 c) noexcept { return c >= 0xd800 && c <= 0xdfff; }
} // namespace

bool XmlSafeText::canCarry (juce::juce_wchar character) noexcept
{
    const auto c = static_cast<juce::uint32> (character);

    // U+0007, for example, is dropped by clean, while U+0009, a tab, is kept.
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';

    return c <= 0x10ffff && ! isSurrogate (c) && c != 0xfffe && c != 0xffff;
}

juce::String XmlSafeText::cleaned (juce::juce_wchar c)
{
    if (canCarry (c))
        return juce::String::charToString (c);
    if (isSurrogate (static_cast<juce::uint32> (c)))
        return juce::String::charToString (kReplacementCharacter);
    return {};
}

juce::String XmlSafeText::clean (const juce::String& text)
{
    auto allCarried = true;
    // The first pass only scans, so text that is already clean is returned as it is, with no new
    // string built.
    for (auto p = text.getCharPointer(); ! p.isEmpty() && allCarried; ++p)
        allCarried = canCarry (*p);

    if (allCarried)
        return text;

    juce::String result;
    // Reserving the original's UTF-8 size keeps appending one character at a time from
    // reallocating again and again.
    result.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        result += cleaned (*p);
    return result;
}
