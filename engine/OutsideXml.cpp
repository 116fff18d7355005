/*
 * Screens outside XML before the framework's parser sees it. The text is cut at its first zero
 * byte, checked as strict UTF-8, then walked by DocumentCheck, which tracks open element names and
 * each tag's attribute names in one forward pass. Only a document that passes reaches
 * XmlDocument::parse. The file, BOM and state-blob entry points all trim their input and then
 * funnel into the same pointer-and-length parse.
 */
#include "engine/OutsideXml.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace
{
// parseStateBlob compares this against the blob's first four bytes, read little-endian.
constexpr juce::uint32 kStateBlobMagic = 0x21324356; // the framework's binary XML wrapping

// Decodes one strictly valid UTF-8 sequence at p (no overlong forms, no surrogates, nothing
// above U+10FFFF). Returns its length, or 0 when the bytes are not valid UTF-8.
size_t decodeUtf8 (const unsigned char* p, const unsigned char* end, juce::juce_wchar& codePoint) noexcept
{
    const auto lead = p[0];

    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }

    size_t length = 0;
    juce::uint32 value = 0, minimum = 0;

    // Leads 0xc0 and 0xc1 are excluded because they could only encode overlong two-byte forms.
    // Overlong three- and four-byte forms are caught by the minimum check below: E0 80 80 decodes
    // to 0, below 0x800.
    if (lead >= 0xc2 && lead <= 0xdf)      { length = 2; value = lead & 0x1fu; minimum = 0x80; }
    else if (lead >= 0xe0 && lead <= 0xef) { length = 3; value = lead & 0x0fu; minimum = 0x800; }
    else if (lead >= 0xf0 && lead <= 0xf4) { length = 4; value = lead & 0x07u; minimum = 0x10000; }
    else return 0;

    // The sequence must fit before end before any continuation byte is read, so a truncated tail
    // returns 0 rather than reading past the buffer.
    if (static_cast<size_t> (end - p) < length)
        return 0;

    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xc0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3fu);
    }

    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;

    codePoint = static_cast<juce::juce_wchar> (value);
    return length;
}

bool isValidUtf8 (const unsigned char* p, const unsigned char* end) noexcept
{
    juce::juce_wchar ignored = 0;
    while (p < end)
    {
        // Runs of ASCII are the common case.
        if (*p < 0x80)
        {
            ++p;
            continue;
        }

        const auto length = decodeUtf8 (p, end, ignored);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

bool isXmlCharacter (juce::uint32 c) noexcept
{
    // Zero is excluded along with surrogates and values past U+10FFFF, so a reference like &#0;
    // fails.
    return c != 0 && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
}

// Walks a document the way the framework's parser would, and says whether it is one that the
// parser can be given safely. The text is valid UTF-8 (checked before) and holds no zero byte.
class DocumentCheck
{
public:
    DocumentCheck (const unsigned char* text, size_t numBytes) : p (text), end (text + numBytes) {}

    bool run()
    {
        skipWhitespace();

        // The XML declaration, only at the very start.
        if (startsWith ("<?xml") && p + 5 < end && (isWhitespace (p[5]) || p[5] == '?'))
            if (! skipPast ("?>"))
                return false;

        // Any number of comments may sit between the declaration and the root element.
        for (;;)
        {
            skipWhitespace();
            if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
                continue;
            }
            break;
        }

        // Past the root element's end the parser reads nothing more.
        return root();
    }

private:
    const unsigned char* p;
    const unsigned char* const end;
    // Holds views into the text, so they stay valid only while the checked buffer lives.
    std::vector<std::string_view> openNames; // the elements we are inside of, outermost first
    std::vector<std::string_view> attributeNames;

    static bool isWhitespace (unsigned char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool startsWith (const char* literal) const noexcept
    {
        const auto length = std::char_traits<char>::length (literal);
        return static_cast<size_t> (end - p) >= length && std::memcmp (p, literal, length) == 0;
    }

    bool startsWithIgnoringCase (const char* literal) const noexcept
    {
        const auto length = std::char_traits<char>::length (literal);
        if (static_cast<size_t> (end - p) < length)
            return false;
        // The literals are lower case, so entity names match in any case: "&AMP;" passes.
        for (size_t i = 0; i < length; ++i)
            if (std::tolower (p[i]) != literal[i])
                return false;
        return true;
    }

    void skipWhitespace() noexcept
    {
        while (p < end && isWhitespace (*p))
            ++p;
    }

    bool skipPast (const char* literal) noexcept
    {
        // find searches only up to end, so an unclosed comment, declaration or CDATA section fails
        // instead of running on.
        const std::string_view rest (reinterpret_cast<const char*> (p), static_cast<size_t> (end - p));
        const auto found = rest.find (literal);
        if (found == std::string_view::npos)
            return false;
        p += found + std::char_traits<char>::length (literal);
        return true;
    }

    // A name as the framework's parser reads one: letters, digits, '_', '-', ':' and '.'.
    std::string_view name() noexcept
    {
        const auto* start = p;
        while (p < end)
        {
            juce::juce_wchar c = 0;
            // The text is already validated, so length is nonzero here and p always advances.
            const auto length = decodeUtf8 (p, end, c);
            if (! (juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.'))
                break;
            p += length;
        }
        return { reinterpret_cast<const char*> (start), static_cast<size_t> (p - start) };
    }

    // After '&': one of the five named entities or a character reference to a legal character.
    bool reference() noexcept
    {
        ++p;
        for (auto* entity : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWithIgnoringCase (entity))
            {
                p += std::char_traits<char>::length (entity);
                return true;
            }
        }

        if (p >= end || *p != '#')
            return false;
        ++p;

        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;

        // The parser reads at most 8 hexadecimal or 12 decimal digits.
        const int maxDigits = hex ? 8 : 12;
        juce::uint64 value = 0;
        int digits = 0;

        // Stops at the ninth hex or thirteenth decimal digit, so value cannot overflow 64 bits.
        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                  : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0 || digits >= maxDigits)
                return false;
            value = value * (hex ? 16u : 10u) + static_cast<juce::uint64> (digit);
        }

        // Clamping to 32 bits keeps a huge value from wrapping into a legal code point:
        // 999999999999 becomes 0xffffffff and fails. Likewise &#x110000; fails as past U+10FFFF.
        if (p >= end || digits == 0 || ! isXmlCharacter (static_cast<juce::uint32> (juce::jmin<juce::uint64> (value, 0xffffffffu))))
            return false;
        ++p;
        return true;
    }

    bool quotedValue() noexcept
    {
        const auto quote = *p++;
        while (p < end && *p != quote)
        {
            // A raw '<' inside an attribute value is not well-formed and is refused.
            if (*p == '<')
                return false;
            if (*p == '&')
            {
                if (! reference())
                    return false;
                continue;
            }
            ++p;
        }
        if (p >= end)
            return false;
        ++p;
        return true;
    }

    // From '<' to the end of the start tag; false when it is not well-formed.
    bool startTag (bool& isEmpty)
    {
        ++p;
        const auto tagName = name();
        if (tagName.empty())
            return false;

        // The root is tested with none open, so at most kMaxDepth elements are ever open at once.
        // A start tag met with 8 already open fails.
        if (static_cast<int> (openNames.size()) >= OutsideXml::kMaxDepth)
            return false;

        // The list is reused for each tag, so only names within one start tag are compared.
        attributeNames.clear();

        for (;;)
        {
            skipWhitespace();
            if (p >= end)
                return false;

            // "/>" is tested before '>' so an empty element is recognised instead of leaving a
            // stray '/'.
            if (startsWith ("/>"))
            {
                p += 2;
                isEmpty = true;
                break;
            }

            if (*p == '>')
            {
                ++p;
                isEmpty = false;
                break;
            }

            const auto attributeName = name();
            if (attributeName.empty())
                return false;

            skipWhitespace();
            if (p >= end || *p != '=')
                return false;
            ++p;
            skipWhitespace();
            if (p >= end || (*p != '"' && *p != '\''))
                return false;
            if (! quotedValue())
                return false;

            attributeNames.push_back (attributeName);
        }

        // An attribute given twice is not well-formed, and the two readings of such an element
        // (the first value, the last value) would not agree.
        std::sort (attributeNames.begin(), attributeNames.end());
        if (std::adjacent_find (attributeNames.begin(), attributeNames.end()) != attributeNames.end())
            return false;

        // An empty element closes itself and is never pushed, so no end tag is expected for it.
        if (! isEmpty)
            openNames.push_back (tagName);
        return true;
    }

    bool endTag()
    {
        p += 2;
        const auto tagName = name();
        skipWhitespace();
        // openNames is never empty here, because root loops only while an element is open.
        // Whitespace is allowed before '>', but the name must match the innermost open element
        // exactly.
        if (p >= end || *p != '>' || tagName != openNames.back())
            return false;
        ++p;
        openNames.pop_back();
        return true;
    }

    bool root()
    {
        if (p >= end || *p != '<')
            return false;

        bool isEmpty = false;
        if (! startTag (isEmpty))
            return false;

        // The loop ends when the root's end tag pops the last name; whatever follows is not
        // checked.
        while (! openNames.empty())
        {
            if (p >= end)
                return false;

            if (*p == '&')
            {
                if (! reference())
                    return false;
                continue;
            }

            // Plain character data needs no check beyond the UTF-8 pass already done.
            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (startsWith ("</"))
            {
                if (! endTag())
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<!") || startsWith ("<?"))
            {
                return false; // a DTD, an entity declaration or a processing instruction
            }
            else if (! startTag (isEmpty))
            {
                return false;
            }
        }
        return true;
    }
};

// With no zero byte the whole length counts; with one at index 5, the length is 5.
size_t lengthUpToZero (const char* text, size_t numBytes) noexcept
{
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes));
    return zero == nullptr ? numBytes : static_cast<size_t> (zero - text);
}
} // namespace

bool OutsideXml::isAcceptable (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr)
        return false;

    // The framework's strings, and so its parser, end at the first zero byte.
    numBytes = lengthUpToZero (utf8, numBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*> (utf8);
    // UTF-8 is checked first because DocumentCheck decodes names on the assumption that the text
    // is valid. An empty text, or one starting with a zero byte, fails.
    return numBytes > 0 && isValidUtf8 (bytes, bytes + numBytes) && DocumentCheck (bytes, numBytes).run();
}

std::unique_ptr<juce::XmlElement> OutsideXml::parse (const char* utf8, size_t numBytes)
{
    if (! isAcceptable (utf8, numBytes))
        return {};

    // The length is cut again at the first zero byte so the parser sees exactly the bytes that
    // were checked.
    return juce::XmlDocument::parse (juce::String::fromUTF8 (utf8, static_cast<int> (lengthUpToZero (utf8, numBytes))));
}

std::unique_ptr<juce::XmlElement> OutsideXml::parse (const juce::String& text)
{
    // getNumBytesAsUTF8 excludes the terminator, and the String's text ends at its first zero
    // anyway.
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseFile (const juce::File& file)
{
    juce::MemoryBlock data;
    // An unreadable file reads as no document, like malformed content.
    if (! file.loadFileAsData (data))
        return {};
    return parseFileContent (data);
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseFileContent (const juce::MemoryBlock& content)
{
    const auto* text = static_cast<const char*> (content.getData());
    auto numBytes = content.getSize();

    // Skipping the three-byte mark keeps it from reaching the checks, where it would stand before
    // the root element.
    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }

    return parse (text, numBytes);
}

std::unique_ptr<juce::XmlElement> OutsideXml::parseStateBlob (const void* data, int sizeInBytes)
{
    // Eight bytes are the magic and the count, so the text must add at least one byte.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != kStateBlobMagic)
        return {};

    // Read as a signed int, a count with the top bit set comes out negative and is refused below.
    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (declaredLength <= 0)
        return {};

    // The declared count is capped at the bytes present: a 108-byte blob declaring 500 yields 100
    // bytes of text.
    const auto length = static_cast<size_t> (juce::jmin (sizeInBytes - 8, declaredLength));
    return parse (static_cast<const char*> (data) + 8, length);
}
