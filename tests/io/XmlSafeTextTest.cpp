// Names are cleaned of what XML 1.0 cannot carry, so that every name the plug-in writes reads
// back: the cleaned text of every character, written by the framework and read again.
#include "io/OutsideXml.h"
#include "io/XmlSafeText.h"

#include <gtest/gtest.h>

namespace
{
juce::String chars (std::initializer_list<juce::juce_wchar> codePoints)
{
    juce::String text;
    for (auto c : codePoints)
        text += juce::String::charToString (c);
    return text;
}

// A juce::String holds any code point as UTF-8, a lone surrogate and one above U+10FFFF too.
juce::String rawChar (juce::uint32 c)
{
    char bytes[5] {};
    if (c < 0x10000)
    {
        bytes[0] = static_cast<char> (0xe0 | (c >> 12));
        bytes[1] = static_cast<char> (0x80 | ((c >> 6) & 0x3f));
        bytes[2] = static_cast<char> (0x80 | (c & 0x3f));
    }
    else
    {
        bytes[0] = static_cast<char> (0xf0 | (c >> 18));
        bytes[1] = static_cast<char> (0x80 | ((c >> 12) & 0x3f));
        bytes[2] = static_cast<char> (0x80 | ((c >> 6) & 0x3f));
        bytes[3] = static_cast<char> (0x80 | (c & 0x3f));
    }
    return juce::String (juce::CharPointer_UTF8 (bytes));
}
} // namespace

TEST (XmlSafeText, DropsWhatXmlCannotCarryAndMarksALoneSurrogate)
{
    const auto fffd = chars ({ 0xfffd });

    struct Case
    {
        const char* what;
        juce::String text;
        juce::String cleaned;
    };
    const Case cases[] = {
        { "plain text", "Velvet Lead", "Velvet Lead" },
        { "tab, line feed and carriage return stay", "a\tb\nc\rd", "a\tb\nc\rd" },
        { "other control characters go", "A" + chars ({ 1, 8, 0x0b, 0x0c, 0x1f }) + "B", "AB" },
        { "delete and C1 controls stay", chars ({ 'A', 0x7f, 0x85, 0x9f }), chars ({ 'A', 0x7f, 0x85, 0x9f }) },
        { "a lone high surrogate", "Half" + rawChar (0xd800) + "Moon", "Half" + fffd + "Moon" },
        { "a lone low surrogate", rawChar (0xdfff), fffd },
        { "U+FFFE and U+FFFF go", "x" + rawChar (0xfffe) + rawChar (0xffff) + "y", "xy" },
        { "above U+10FFFF goes", "z" + rawChar (0x110000) + rawChar (0x1fffff), "z" },
        { "the last character and others far up stay", chars ({ 0xe9, 0x20ac, 0xfffd, 0x1f3b8, 0x10ffff }), chars ({ 0xe9, 0x20ac, 0xfffd, 0x1f3b8, 0x10ffff }) },
        { "nothing left", chars ({ 1, 2, 3 }), "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XmlSafeText::clean (c.text), c.cleaned) << c.what;
}

TEST (XmlSafeText, EveryCleanedCharacterWrittenByTheFrameworkReadsBack)
{
    // Every code point from U+0001 to U+10FFFF and a few above, in attributes of a few
    // thousand characters each.
    for (juce::uint32 first = 1; first < 0x110100; first += 4096)
    {
        juce::String text;
        for (auto c = first; c < first + 4096 && c < 0x110100; ++c)
            text += (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff ? rawChar (c) : juce::String::charToString (static_cast<juce::juce_wchar> (c));

        const auto cleaned = XmlSafeText::clean (text);
        juce::XmlElement element ("Preset");
        element.setAttribute ("name", cleaned);

        const auto read = OutsideXml::parse (element.toString());
        ASSERT_NE (read, nullptr) << "from U+" << juce::String::toHexString (static_cast<int> (first));
        ASSERT_EQ (read->getStringAttribute ("name"), cleaned) << "from U+" << juce::String::toHexString (static_cast<int> (first));
    }
}
