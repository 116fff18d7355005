#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The one way in for XML that comes from outside the plug-in: a host's saved state, the user
// preset file, an exchange file, a stored preset's or an A/B slot's state text.
//
// Every such document is read by Expat, a conforming XML 1.0 parser made for hostile input, and
// the element tree is built from its events; the framework's own parser never sees outside
// text. A document that is not well-formed reads as no document at all, and so does one that
// declares a DTD (refused where it starts, so no entity is ever declared or expanded and no
// other file is ever opened), holds a processing instruction, nests deeper than any document of
// this plug-in does, or is larger than anything it writes. Reading stops where the root element
// ends: what follows it is never looked at.
class OutsideXml
{
public:
    // Our documents are at most two levels deep (root and its children).
    static constexpr int kMaxDepth = 8;

    // No document of ours has more than three attributes on one element or more than six
    // attribute names in all; the plug-in writes no user preset file of more than 99,999 presets.
    static constexpr int kMaxAttributesPerElement = 32;
    static constexpr int kMaxAttributeNames = 64;
    static constexpr int kMaxElements = 100000;

    // The largest document read: the user preset file at its largest.
    static constexpr size_t kMaxDocumentBytes = 64 * 1024 * 1024;

    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
    static std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes);

    // A whole file of at most maxBytes (see BoundedFileReader), or what was read of one.
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, size_t maxBytes);
    static std::unique_ptr<juce::XmlElement> parseFileContent (const juce::MemoryBlock& content);

    // The framework's binary wrapping of a state document: a little-endian magic number, the
    // text's byte count, the text. A count that runs past the data ends the text there.
    static std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);
};
