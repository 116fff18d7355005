// The one way in for outside XML: documents the plug-in writes read exactly as the framework
// reads them; documents that could hang, crash or pull in another file read as nothing.
#include "engine/OutsideXml.h"
#include "engine/PluginProcessor.h"
#include "support/HostileDocuments.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Builds a real state document whose preset name holds non-ASCII letters, quotes, angle brackets,
// an ampersand and CR LF, so the written XML carries escapes and character references.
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

    // The user preset file keeps a whole state document as an attribute value, so escaped XML sits
    // inside escaped XML.
    juce::XmlElement userFile ("UserPresets");
    userFile.createNewChildElement ("Preset")->setAttribute ("name", "Lead");
    userFile.getChildElement (0)->setAttribute ("state", state);

    struct Case
    {
        const char* what;
        juce::String text;
    };
    // Every case must be one the framework accepts, because its parse is the reference the reader
    // is compared against.
    const Case cases[] = {
        { "a state document as presets keep it", state },
        { "a state document on one line", juce::XmlDocument::parse (state)->toString (juce::XmlElement::TextFormat().singleLine()) },
        { "the user preset file with a state inside", userFile.toString() },
        { "comments, CDATA and text", "<!-- before --><a x='1'>text &amp; &LT;more&gt; <![CDATA[<raw>]]><!-- in --><b/></a>" },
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
        // Passing false means the two elements must also have their attributes in the same order.
        EXPECT_TRUE (actual->isEquivalentTo (expected.get(), false)) << c.what << ":\n" << asText (actual);
    }
}

TEST (OutsideXml, DocumentsThatCouldHangCrashOrReadAnotherFileReadAsNothing)
{
    // The hostile documents are built with this file's path, so a document that pulls in another
    // file would pull in this text.
    const auto secret = TestEnvironment::home().getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("SECRETWORD"));

    // Each of the three root names is tried, so a refusal cannot hinge on the root element alone.
    for (const auto& root : { "Brackenvox", "UserPresets", "VelloranPreset" })
    {
        for (const auto& document : hostileDocuments (root, secret.getFullPathName().toStdString()))
        {
            // Each document must be refused by all three ways in: the check alone, parsing from
            // bytes, and parsing a file on disk.
            EXPECT_FALSE (OutsideXml::isAcceptable (document.text.data(), document.text.size())) << root << ": " << document.what;
            EXPECT_EQ (OutsideXml::parse (document.text.data(), document.text.size()), nullptr) << root << ": " << document.what;

            const auto file = TestEnvironment::home().getChildFile ("hostile.xml");
            ASSERT_TRUE (file.replaceWithData (document.text.data(), document.text.size()));
            EXPECT_EQ (OutsideXml::parseFile (file), nullptr) << root << ": " << document.what << " as a file";
        }
    }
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
    // Strings with zero bytes are built with explicit lengths. The second case is the 10 bytes of
    // the element, a zero and one more byte, 12 in all. The third is 8 bytes with the zero inside
    // the root.
    const Case cases[] = {
        { "UTF-8 byte-order mark", "\xEF\xBB\xBF<a x=\"1\"/>", true },
        { "text after a zero byte is never read", std::string ("<a x=\"1\"/>\0\xF1", 12), true },
        { "a zero byte inside the root", std::string ("<a>\0</a>", 8), false },
        { "UTF-16 byte-order mark", std::string ("\xFF\xFE<\0a\0/\0>\0", 10), false },
        { "empty file", "", false },
    };

    for (const auto& c : cases)
    {
        // One file is overwritten for each case, so no case sees an earlier case's bytes.
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto element = OutsideXml::parseFile (file);
        EXPECT_EQ (element != nullptr, c.reads) << c.what;
        if (element != nullptr)
        {
            EXPECT_EQ (element->getStringAttribute ("x"), "1") << c.what;
        }
    }
}

TEST (OutsideXml, StateBlobTextEndsWhereItsCountOrItsDataEnds)
{
    // A blob is a 32-bit magic number, a 32-bit byte count and then the text, with no terminating
    // zero.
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
    // The text's first 15 bytes are <Brackenvox a=" so the é's first byte sits at index 15, and
    // cut is 16, one byte into the character.
    const auto cut = text.find ('\xC3') + 1;

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        bool reads;
    };
    // A count past the data still reads, since the text ends where the data ends. 0xffffffff is
    // written as the signed count −1. The last case keeps only the eight header bytes, so no text
    // follows them.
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
