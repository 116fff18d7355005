#include "io/OutsideXml.h"

#include "io/BoundedFileReader.h"
#include "io/XmlSafeText.h"

#include <expat.h>

#include <set>
#include <string>
#include <vector>

namespace
{
constexpr juce::uint32 kStateBlobMagic = 0x21324356; // the framework's binary XML wrapping

// Builds the element tree from Expat's events, as the framework's parser builds it: elements
// with their attributes in document order; each run of character data between two tags (comments
// inside it skipped, line breaks as line feeds) a text element unless it is all white space;
// each CDATA section a text element of its own. Refuses, by stopping the parser, what no
// document of ours holds.
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser p) : parser (p)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, onStart, onEnd);
        XML_SetCharacterDataHandler (parser, onCharacters);
        XML_SetCdataSectionHandler (parser, onCdataStart, onCdataEnd);
        XML_SetProcessingInstructionHandler (parser, onProcessingInstruction);
        XML_SetStartDoctypeDeclHandler (parser, onDoctype);
    }

    // Whatever was read of a document that did not end joins the tree, which then goes whole.
    ~TreeBuilder()
    {
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            join (*it);
    }

    TreeBuilder (const TreeBuilder&) = delete;
    TreeBuilder& operator= (const TreeBuilder&) = delete;

    // The document, once the parser has returned; nothing when it was refused or never ended.
    std::unique_ptr<juce::XmlElement> take() { return rootClosed && ! refused ? std::move (root) : nullptr; }

private:
    // An element being read, with the children read so far: they are joined to it when it ends,
    // so that a long list of children costs no more than a short one.
    struct OpenElement
    {
        juce::XmlElement* element;
        std::vector<juce::XmlElement*> children;
    };

    XML_Parser parser;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<OpenElement> open;
    std::string text;      // character data since the last tag, UTF-8
    bool inCdata = false;
    std::set<std::string> attributeNames;
    int numElements = 0;
    bool rootClosed = false;
    bool refused = false;

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    // Expat is C: nothing may be thrown through it.
    template <typename Function>
    static void guarded (void* userData, Function&& function)
    {
        auto& builder = of (userData);
        try
        {
            if (! builder.refused)
                function (builder);
        }
        catch (...)
        {
            builder.refuse();
        }
    }

    bool countElement()
    {
        if (++numElements <= OutsideXml::kMaxElements)
            return true;
        refuse();
        return false;
    }

    void addChild (juce::XmlElement* child)
    {
        open.back().children.push_back (child);
    }

    // The children join their element front to back in reverse: each join is one step, however
    // many children there are.
    static void join (OpenElement& e) noexcept
    {
        for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
            e.element->prependChildElement (*it);
        e.children.clear();
    }

    void flushText()
    {
        if (text.empty())
            return;

        const auto content = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
        text.clear();

        if (content.containsNonWhitespaceChars() && countElement())
            addChild (juce::XmlElement::createTextElement (content));
    }

    void startElement (const XML_Char* name, const XML_Char** attributes)
    {
        if (static_cast<int> (open.size()) >= OutsideXml::kMaxDepth || ! countElement())
            return refuse();

        flushText();

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        for (int i = 0; attributes[i] != nullptr; i += 2)
        {
            attributeNames.insert (attributes[i]);
            if (i / 2 >= OutsideXml::kMaxAttributesPerElement || static_cast<int> (attributeNames.size()) > OutsideXml::kMaxAttributeNames)
                return refuse();

            element->setAttribute (juce::String::fromUTF8 (attributes[i]), juce::String::fromUTF8 (attributes[i + 1]));
        }

        auto* raw = element.get();
        if (open.empty())
            root = std::move (element);
        else
            addChild (element.release());

        open.push_back ({ raw, {} });
    }

    void endElement()
    {
        flushText();

        join (open.back());
        open.pop_back();

        // Past the root element's end nothing more is read.
        if (open.empty())
        {
            rootClosed = true;
            XML_StopParser (parser, XML_FALSE);
        }
    }

    static void XMLCALL onStart (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        guarded (userData, [&] (TreeBuilder& b) { b.startElement (name, attributes); });
    }

    static void XMLCALL onEnd (void* userData, const XML_Char*)
    {
        guarded (userData, [] (TreeBuilder& b) { b.endElement(); });
    }

    static void XMLCALL onCharacters (void* userData, const XML_Char* characters, int length)
    {
        guarded (userData, [&] (TreeBuilder& b) { b.text.append (characters, static_cast<size_t> (length)); });
    }

    static void XMLCALL onCdataStart (void* userData)
    {
        guarded (userData, [] (TreeBuilder& b)
        {
            b.flushText();
            b.inCdata = true;
        });
    }

    static void XMLCALL onCdataEnd (void* userData)
    {
        guarded (userData, [] (TreeBuilder& b)
        {
            b.inCdata = false;
            if (b.countElement())
                b.addChild (juce::XmlElement::createTextElement (juce::String::fromUTF8 (b.text.data(), static_cast<int> (b.text.size()))));
            b.text.clear();
        });
    }

    static void XMLCALL onProcessingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse();
    }

    static void XMLCALL onDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const noexcept { XML_ParserFree (parser); }
};

// One reading by Expat. `badCharacterReference` says whether Expat refused the document for a
// character reference to a character that XML cannot carry.
std::unique_ptr<juce::XmlElement> read (const char* utf8, size_t numBytes, bool& badCharacterReference)
{
    badCharacterReference = false;

    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));
    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser.get());
    if (XML_Parse (parser.get(), utf8, static_cast<int> (numBytes), XML_TRUE) == XML_STATUS_ERROR)
        badCharacterReference = XML_GetErrorCode (parser.get()) == XML_ERROR_BAD_CHAR_REF;

    return builder.take();
}

// Earlier versions wrote a preset name's characters that XML cannot carry as decimal character
// references (a control character as "&#1;", a lone surrogate as "&#55296;"), which a conforming
// parser refuses. Such references are replaced by what the name is cleaned to now (nothing, or
// U+FFFD). Only references that those versions could write are replaced: decimal ones, to a
// character from U+0001 up to U+1FFFFF. False when there was none.
bool replaceReferencesWrittenBefore (std::string& text)
{
    std::string result;
    result.reserve (text.size());
    auto replaced = false;

    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '&' && i + 2 < text.size() && text[i + 1] == '#')
        {
            size_t end = i + 2;
            juce::uint32 value = 0;
            while (end < text.size() && end - i - 2 < 7 && text[end] >= '0' && text[end] <= '9')
                value = value * 10 + static_cast<juce::uint32> (text[end++] - '0');

            const auto isReference = end > i + 2 && end < text.size() && text[end] == ';';
            if (isReference && value >= 1 && value <= 0x1fffff && ! XmlSafeText::canCarry (static_cast<juce::juce_wchar> (value)))
            {
                result += XmlSafeText::cleaned (static_cast<juce::juce_wchar> (value)).toStdString();
                i = end;
                replaced = true;
                continue;
            }
        }
        result += text[i];
    }

    if (replaced)
        text.swap (result);
    return replaced;
}
} // namespace

std::unique_ptr<juce::XmlElement> OutsideXml::parse (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > kMaxDocumentBytes)
        return {};

    bool badCharacterReference = false;
    if (auto element = read (utf8, numBytes, badCharacterReference))
        return element;

    if (! badCharacterReference)
        return {};

    std::string repaired (utf8, numBytes);
    if (! replaceReferencesWrittenBefore (repaired))
        return {};

    return read (repaired.data(), repaired.size(), badCharacterReference);
}

std::unique_ptr<juce::XmlElement> OutsideXml::parse (const juce::String& text)
{
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseFile (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock data;
    if (BoundedFileReader::read (file, maxBytes, data) != BoundedFileReader::Outcome::read)
        return {};
    return parseFileContent (data);
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseFileContent (const juce::MemoryBlock& content)
{
    return parse (static_cast<const char*> (content.getData()), content.getSize());
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != kStateBlobMagic)
        return {};

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (declaredLength <= 0)
        return {};

    const auto length = static_cast<size_t> (juce::jmin (sizeInBytes - 8, declaredLength));
    return parse (static_cast<const char*> (data) + 8, length);
}
