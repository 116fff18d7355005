// The one way in for outside XML: documents the plug-in writes read exactly as the framework
// reads them; documents that could hang, crash or pull in another file read as nothing; names
// that earlier versions wrote as references no conforming parser takes read cleaned.
#include "io/OutsideXml.h"
#include "plugin/PluginProcessor.h"
#include "support/HostileDocuments.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
juce::String stateDocument()
{
    BrackenvoxAudioProcessor processor;
    processor.apvts.state.setProperty ("currentPreset", "Ünïcödé \"quoted\" <name> & more\r\n", nullptr);
    return processor.apvts.copyState().createXml()->toString();
}

juce::String asText (const std::unique_ptr<juce::XmlElement>& element)
{
    return element != nullptr ? element->toString() : juce::String ("(nothing)");
}
} // namespace

TEST (OutsideXml, WellFormedDocumentsReadAsTheFrameworkReadsThem)
{
    const auto state = stateDocument();

    juce::XmlElement userFile ("UserPresets");
    userFile.createNewChildElement ("Preset")->setAttribute ("name", "Lead");
    userFile.getChildElement (0)->setAttribute ("state", state);

    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case cases[] = {
        { "a state document as presets keep it", state },
        { "a state document on one line", juce::XmlDocument::parse (state)->toString (juce::XmlElement::TextFormat().singleLine()) },
        { "the user preset file with a state inside", userFile.toString() },
        { "comments, CDATA and text", "<!-- before --><a x='1'>text &amp; &lt;more&gt; <![CDATA[<raw>]]><!-- in --><b/></a>" },
        { "text around a comment and line breaks", "<a>\r\n  one<!-- in -->two\r\n <b/>\r\n</a>" },
        { "an empty CDATA section", "<a><![CDATA[]]></a>" },
        { "character references", "<a x=\"&#65;&#x42;&#x10FFFF;&#13;&#10;\"/>" },
        { "eight levels, the most that is read",
          "<a>" + juce::String (juce::CharPointer_UTF8 (repeated ("<b>", 7).c_str())) + juce::String (repeated ("</b>", 7)) + "</a>" },
        { "anything after the root, which is never read", "<a/><?x?>y<b" },
        { "multi-byte characters", juce::String (juce::CharPointer_UTF8 ("<a x=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\">\xC3\xA9</a>")) },
    };

    for (const auto& c : cases)
    {
        const auto expected = juce::XmlDocument::parse (c.text);
        ASSERT_NE (expected, nullptr) << c.what;

        const auto actual = OutsideXml::parse (c.text);
        ASSERT_NE (actual, nullptr) << c.what << " was refused";
        EXPECT_TRUE (actual->isEquivalentTo (expected.get(), false)) << c.what << ":\n" << asText (actual);
    }
}

TEST (OutsideXml, DocumentsThatCouldHangCrashOrReadAnotherFileReadAsNothing)
{
    const auto secret = TestEnvironment::home().getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("SECRETWORD"));

    for (const auto& root : { "Brackenvox", "UserPresets", "VelloranPreset" })
    {
        for (const auto& document : hostileDocuments (root, secret.getFullPathName().toStdString()))
        {
            const auto element = OutsideXml::parse (document.text.data(), document.text.size());
            EXPECT_EQ (element == nullptr, document.refused) << root << ": " << document.what;

            // What reads is the document's own markup, and nothing from elsewhere.
            if (element != nullptr)
            {
                EXPECT_EQ (element->getTagName(), root) << document.what;
                EXPECT_FALSE (element->toString().contains ("SECRETWORD")) << document.what;
            }

            const auto file = TestEnvironment::home().getChildFile ("hostile.xml");
            ASSERT_TRUE (file.replaceWithData (document.text.data(), document.text.size()));
            EXPECT_EQ (OutsideXml::parseFile (file, OutsideXml::kMaxDocumentBytes) == nullptr, document.refused)
                << root << ": " << document.what << " as a file";
        }
    }
}

TEST (OutsideXml, DocumentsReadUpToTheLimitsOfWhatOurDocumentsCouldEverHoldAndNoFurther)
{
    const auto attributes = [] (int count, const char* prefix)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " " + std::string (prefix) + std::to_string (i) + "=\"\"";
        return text;
    };
    const auto children = [] (int count) { return "<a>" + repeated ("<b/>", count) + "</a>"; };

    struct Case
    {
        const char* what;
        std::string text;
        bool reads;
    };
    const Case cases[] = {
        { "8 levels", repeated ("<a>", 8) + repeated ("</a>", 8), true },
        { "9 levels", repeated ("<a>", 9) + repeated ("</a>", 9), false },
        { "32 attributes on an element", "<a" + attributes (32, "n") + "/>", true },
        { "33 attributes on an element", "<a" + attributes (33, "n") + "/>", false },
        { "64 attribute names in the document", "<a" + attributes (32, "n") + "><b" + attributes (32, "m") + "/></a>", true },
        { "65 attribute names in the document", "<a" + attributes (32, "n") + "><b" + attributes (32, "m") + "/><c x=\"\"/></a>", false },
        { "100,000 elements", children (99999), true },
        { "100,001 elements", children (100000), false },
        { "text elements count too", "<a>" + repeated ("<b/>x", 50000) + "</a>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OutsideXml::parse (c.text.data(), c.text.size()) != nullptr, c.reads) << c.what;

    // The children of the largest document come out in their order.
    const auto many = children (99999);
    const auto element = OutsideXml::parse (many.data(), many.size());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getNumChildElements(), 99999);

    // A document larger than the largest file read is not read at all.
    std::string huge = "<a>";
    huge.resize (OutsideXml::kMaxDocumentBytes - 4, ' ');
    huge += "</a>";
    EXPECT_NE (OutsideXml::parse (huge.data(), huge.size()), nullptr) << "a document of exactly the limit";
    huge.insert (3, " ");
    EXPECT_EQ (OutsideXml::parse (huge.data(), huge.size()), nullptr) << "a document one byte above the limit";
}

// Documents whose reading differs from the framework parser's, behind the check that came
// before: a conforming parser takes what XML allows and nothing else.
TEST (OutsideXml, WhatXmlAllowsReadsAndNothingElse)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* attribute; // the value of "x" it reads as; nullptr: not read
    };
    const Case cases[] = {
        { "line breaks and tabs written into a value read as blanks", "<a x=\"1\r\n2\t3\"/>", "1 2 3" },
        { "line breaks written as references stay", "<a x=\"1&#13;&#10;2&#9;3\"/>", "1\r\n2\t3" },
        { "an entity name in capitals", "<a x=\"&LT;\"/>", nullptr },
        { "an XML declaration naming another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x=\"\xC3\xA9\"/>", "\xC3\xA9" },
        { "a processing instruction after the root", "<a x=\"1\"/><?x?>y", "1" },
        { "an element name that starts with a digit", "<1a x=\"1\"/>", nullptr },
        { "a '<' inside a value", "<a x=\"<\"/>", nullptr },
        { "a '>' inside a value", "<a x=\">\"/>", ">" },
        { "a document type with nothing in it", "<!DOCTYPE a><a x=\"1\"/>", nullptr },
        { "a character reference to a control character, in hexadecimal", "<a x=\"&#x1;\"/>", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto element = OutsideXml::parse (c.text.data(), c.text.size());
        ASSERT_EQ (element != nullptr, c.attribute != nullptr) << c.what;
        if (element != nullptr)
        {
            EXPECT_EQ (element->getStringAttribute ("x"), juce::String (juce::CharPointer_UTF8 (c.attribute))) << c.what;
        }
    }
}

// Earlier versions wrote a name's characters that XML cannot carry as decimal references (a
// control character, a lone surrogate, U+FFFE, a code point above U+10FFFF); such documents read
// with those characters cleaned as a name is cleaned now.
TEST (OutsideXml, ReferencesThatEarlierVersionsWroteForNamesReadCleaned)
{
    const juce::String replacement (juce::CharPointer_UTF8 ("\xEF\xBF\xBD"));

    struct Case
    {
        const char* what;
        std::string text;
        juce::String reads;
    };
    const Case cases[] = {
        { "a control character", "<a x=\"Bell&#1;Tone&#31;\"/>", "BellTone" },
        { "a lone surrogate", "<a x=\"Half&#55296;Moon\"/>", "Half" + replacement + "Moon" },
        { "U+FFFE and U+FFFF", "<a x=\"&#65534;A&#65535;\"/>", "A" },
        { "above U+10FFFF", "<a x=\"B&#1114112;\"/>", "B" },
        { "beside references that stay", "<a x=\"&#233;&#1;&#10;\"/>", juce::String (juce::CharPointer_UTF8 ("\xC3\xA9\n")) },
        { "in text", "<a x=\"\">&#1;t</a>", "" },
    };

    for (const auto& c : cases)
    {
        const auto element = OutsideXml::parse (c.text.data(), c.text.size());
        ASSERT_NE (element, nullptr) << c.what;
        EXPECT_EQ (element->getStringAttribute ("x"), c.reads) << c.what;
    }

    // A state document inside an attribute, the way the user preset file keeps one: the state's
    // own reference reads cleaned when the state itself is read.
    const auto outer = OutsideXml::parse (juce::String ("<a x=\"&lt;b name=&quot;Bell&amp;#1;Tone&quot;/&gt;\"/>"));
    ASSERT_NE (outer, nullptr);
    const auto inner = OutsideXml::parse (outer->getStringAttribute ("x"));
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->getStringAttribute ("name"), "BellTone");

    // Only what earlier versions wrote: a reference to zero and one beyond any character stay
    // refused, and so does a document that is broken in another way as well.
    for (const auto* text : { "<a x=\"&#0;\"/>", "<a x=\"&#99999999;\"/>", "<a x=\"&#1;\" x=\"2\"/>", "<a x=\"&#1;\">" })
        EXPECT_EQ (OutsideXml::parse (juce::String (text)), nullptr) << text;
}

TEST (OutsideXml, FilesMayStartWithAByteOrderMarkAndEndAtTheFirstZeroByte)
{
    const auto file = TestEnvironment::home().getChildFile ("marked.xml");

    struct Case
    {
        const char* what;
        std::string bytes;
        bool reads;
    };
    const Case cases[] = {
        { "UTF-8 byte-order mark", "\xEF\xBB\xBF<a x=\"1\"/>", true },
        { "text after a zero byte is never read", std::string ("<a x=\"1\"/>\0\xF1", 12), true },
        { "a zero byte inside the root", std::string ("<a>\0</a>", 8), false },
        { "UTF-16 with its byte-order mark", std::string ("\xFF\xFE<\0a\0 \0x\0=\0\"\0\x31\0\"\0/\0>\0", 22), true },
        { "empty file", "", false },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto element = OutsideXml::parseFile (file, OutsideXml::kMaxDocumentBytes);
        EXPECT_EQ (element != nullptr, c.reads) << c.what;
        if (element != nullptr)
        {
            EXPECT_EQ (element->getStringAttribute ("x"), "1") << c.what;
        }
    }
}

TEST (OutsideXml, StateBlobTextEndsWhereItsCountOrItsDataEnds)
{
    const auto blob = [] (const std::string& text, juce::uint32 count)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (count));
        out.write (text.data(), text.size());
        return out.getMemoryBlock();
    };

    // "é" is two bytes; a count that stops between them cuts the character in half.
    const std::string text = "<Brackenvox a=\"\xC3\xA9\"/>";
    const auto cut = text.find ('\xC3') + 1;

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        bool reads;
    };
    const Case cases[] = {
        { "count matches the text", blob (text, static_cast<juce::uint32> (text.size())), true },
        { "count runs past the data", blob (text, 100000), true },
        { "count cuts a character in half", blob (text.substr (0, cut) + "\xA9\"/>", static_cast<juce::uint32> (cut)), false },
        { "negative count", blob (text, 0xffffffffu), false },
        { "another magic number", [&] { auto b = blob (text, 20); static_cast<char*> (b.getData())[0] = 'X'; return b; }(), false },
        { "eight bytes", juce::MemoryBlock (blob (text, 20).getData(), 8), false },
    };

    for (const auto& c : cases)
    {
        const auto element = OutsideXml::parseStateBlob (c.data.getData(), static_cast<int> (c.data.getSize()));
        EXPECT_EQ (element != nullptr, c.reads) << c.what;
    }
}
