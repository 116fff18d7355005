#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The one way in for XML that comes from outside the plug-in: a host's saved state, the user
// preset file, an exchange file, a stored preset's or an A/B slot's state text.
//
// The framework's parser is handed a document only when it is valid UTF-8, nests no deeper than
// any document of this plug-in does (with room to spare), declares no DTD or entity, carries no
// processing instruction but the XML declaration, and is otherwise well-formed up to the end of
// its root element. Anything else reads as no document, in time linear in its length and
// without touching any other file: the parser can loop forever on a processing instruction
// followed by text, reads past the end of invalid UTF-8, recurses once per nesting level, and
// opens the files that a DTD names.
class OutsideXml
{
public:
    // Our documents are at most two levels deep (root and its children).
    static constexpr int kMaxDepth = 8;

    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
    static std::unique_ptr<juce::XmlElement> parse (const char* utf8, size_t numBytes);

    // A whole file, or what was read of one; a UTF-8 byte-order mark at its start is skipped.
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);
    static std::unique_ptr<juce::XmlElement> parseFileContent (const juce::MemoryBlock& content);

    // The framework's binary wrapping of a state document: a little-endian magic number, the
    // text's byte count, the text. A count that runs past the data ends the text there.
    static std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes);

    // Whether the text up to its first zero byte is a document the parser may be given.
    static bool isAcceptable (const char* utf8, size_t numBytes);
};
