// Saving and restoring the plug-in state: the blob's format, round trips, and blobs that are
// refused without any change.
#include "plugin/PluginProcessor.h"
#include "support/HostileDocuments.h"
#include "support/StateBlobText.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Every parameter id in a fixed order that rawValues, kAwayFromDefaults and indexOf all index by;
// the format test expects the document to hold exactly this many elements, so a new parameter
// needs an entry here and one at the same position in kAwayFromDefaults.
const char* const kIds[] = { "input_gain", "gate", "hpf", "comp_threshold", "comp_attack", "comp_knee",
                             "tone", "de_esser", "saturation", "grind_tone", "grind_mode", "schtack",
                             "humanize", "widen", "schlapp", "delay_time", "delay_feedback", "reverb_amount",
                             "reverb_room", "reverb_duck", "output_level", "limiter", "ceiling", "power" };
constexpr size_t kNumIds = std::size (kIds);

// A raw value away from the default for every parameter, in the same order.
constexpr float kAwayFromDefaults[kNumIds] = { 3.5f, 0.25f, 150.0f, 0.4f, 0.02f, 1.0f, 0.8f, 1.0f, 0.6f, 0.2f, 2.0f, 0.5f,
                                               0.3f, 0.7f, 0.45f, 0.15f, 0.2f, 0.35f, 2.0f, 0.6f, -4.0f, 0.5f, -0.7f, 0.0f };

using RawValues = std::array<float, kNumIds>;

// Reads each parameter's current value in its own units, not 0..1, in kIds order.
RawValues rawValues (BrackenvoxAudioProcessor& processor)
{
    RawValues values {};
    for (size_t i = 0; i < kNumIds; ++i)
        values[i] = processor.apvts.getRawParameterValue (kIds[i])->load();
    return values;
}

// The raw value goes through the parameter's range into 0..1, so it lands where the range puts it,
// on a step if the range has steps.
void setRaw (BrackenvoxAudioProcessor& processor, const char* id, float value)
{
    auto* p = processor.apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

void setAwayFromDefaults (BrackenvoxAudioProcessor& processor)
{
    for (size_t i = 0; i < kNumIds; ++i)
        setRaw (processor, kIds[i], kAwayFromDefaults[i]);
}

juce::MemoryBlock save (BrackenvoxAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The size is cast because setStateInformation takes an int length.
void load (BrackenvoxAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Wraps a document in the same binary form the format test checks, so edited documents can be
// handed to setStateInformation as a host would.
juce::MemoryBlock blobOf (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    return block;
}

// Gives null when the blob is not in that form or its text does not parse, which textOf turns into
// a readable message.
std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
}

// The blob's document as text, for failure messages.
juce::String textOf (const juce::MemoryBlock& blob)
{
    const auto document = documentOf (blob);
    return document != nullptr ? document->toString() : juce::String ("(no readable document)");
}

// Returns the first child whose id attribute equals id, or null if there is none.
juce::XmlElement* paramElement (juce::XmlElement& document, const char* id)
{
    return document.getChildByAttribute ("id", id);
}

// An unknown id gives kNumIds, one past the last index, which callers check with ASSERT_LT before
// indexing.
size_t indexOf (const char* id)
{
    for (size_t i = 0; i < kNumIds; ++i)
        if (juce::String (kIds[i]) == id)
            return i;
    return kNumIds;
}

// Compares exactly, not within a tolerance, since a restore must give back the very same float.
void expectSameValues (const RawValues& actual, const RawValues& expected, const char* what)
{
    for (size_t i = 0; i < kNumIds; ++i)
        EXPECT_EQ (actual[i], expected[i]) << what << ": " << kIds[i];
}

// The default document with one parameter's value attribute replaced by any text.
juce::MemoryBlock withValueText (const char* id, const std::string& valueText)
{
    // Finds the element by its id="..." text, then the first value=" after it; adding 7, the
    // length of value=", puts valueStart on the first character of the value, and everything up to
    // the closing quote is replaced with valueText as given, without escaping.
    BrackenvoxAudioProcessor defaults;
    auto text = textOf (save (defaults)).toStdString();
    const auto element = text.find ("id=\"" + std::string (id) + "\"");
    const auto valueStart = text.find ("value=\"", element) + 7;
    const auto valueEnd = text.find ('"', valueStart);
    text.replace (valueStart, valueEnd - valueStart, valueText);
    return blobOfText (text);
}

// Checks every parameter, not only the one edited, so a bad value that reached another parameter
// also fails.
void expectFiniteAndInRange (BrackenvoxAudioProcessor& processor, const std::string& what)
{
    for (auto* id : kIds)
    {
        const auto value = processor.apvts.getRawParameterValue (id)->load();
        const auto& range = processor.apvts.getParameter (id)->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end)
            << what << ": " << id << " is " << value;
    }
}

// Eight 256-sample blocks of a sine, the second channel one sample ahead, give the stages some
// state before saving, so the round trip shows the saved bytes do not depend on it.
void processSomeAudio (BrackenvoxAudioProcessor& processor)
{
    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * static_cast<float> (block * 256 + i + ch)));
        processor.processBlock (buffer, midi);
    }
}
} // namespace

// The blob is a 4-byte magic number, a 4-byte little-endian count of the text's bytes, the text,
// and one zero byte; so 9 bytes is the smallest blob, and the count equals the size minus 9.
TEST (ProcessorState, BlobIsMagicCountOneLineDocumentAndZeroByte)
{
    BrackenvoxAudioProcessor processor;
    setAwayFromDefaults (processor);
    const auto blob = save (processor);

    ASSERT_GE (blob.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (blob.getData());
    const auto count = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u) << "magic number";
    ASSERT_EQ (count, blob.getSize() - 9) << "byte count of the text";
    EXPECT_EQ (bytes[blob.getSize() - 1], 0) << "closing zero byte";

    // The text starts at byte 8, right after the magic number and the count.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), static_cast<size_t> (count));
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << "the document spans several lines: " << text;

    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr) << text;
    EXPECT_EQ (document->getTagName(), "Brackenvox");
    // A save writes no root attribute unless something has put currentPreset on the state.
    EXPECT_EQ (document->getNumAttributes(), 0) << "no preset manager has written currentPreset";
    ASSERT_EQ (document->getNumChildElements(), static_cast<int> (kNumIds));

    const auto values = rawValues (processor);
    // Each child must be a PARAM with a known id holding the raw value, so a document of
    // normalised 0..1 values would fail for every parameter whose range is not 0..1.
    for (auto* param : document->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        const auto id = param->getStringAttribute ("id");
        const auto index = indexOf (id.toRawUTF8());
        ASSERT_LT (index, kNumIds) << "unknown id " << id;
        EXPECT_FLOAT_EQ (static_cast<float> (param->getDoubleAttribute ("value")), values[index])
            << id << ": the value is not the raw value in the parameter's own units";
    }
    // Catches a parameter with no element, which the loop over the document's children cannot see.
    for (auto* id : kIds)
        EXPECT_NE (document->getChildByAttribute ("id", id), nullptr) << "no PARAM for " << id;
}

TEST (ProcessorState, RoundTripRestoresValuesAndCurrentPresetAndSavesTheSameBytes)
{
    BrackenvoxAudioProcessor source;
    setAwayFromDefaults (source);
    // Puts currentPreset on the tree directly, as a preset manager would, and runs audio so that
    // saving after processing is also covered.
    source.apvts.state.setProperty ("currentPreset", "Velvet Lead", nullptr);
    processSomeAudio (source);
    const auto blob = save (source);

    BrackenvoxAudioProcessor restored;
    load (restored, blob);

    const auto values = rawValues (restored);
    expectSameValues (values, rawValues (source), "restored value");
    // Also proves each entry of kAwayFromDefaults is still off its default once its range has
    // placed it; otherwise agreeing with the source would prove nothing for that parameter.
    for (size_t i = 0; i < kNumIds; ++i)
        EXPECT_NE (values[i], restored.apvts.getParameter (kIds[i])->convertFrom0to1 (restored.apvts.getParameter (kIds[i])->getDefaultValue()))
            << kIds[i] << " is still at its default";
    EXPECT_EQ (restored.apvts.state.getProperty ("currentPreset").toString(), "Velvet Lead");
    // Equal bytes mean every restored value is written back as the same text.
    EXPECT_TRUE (save (restored) == blob) << "saving again gave other bytes:\n"
                                          << textOf (save (restored)) << "\nwas\n" << textOf (blob);
}

// A host's state may carry anything on its root. A restore keeps of it only what the plug-in
// writes there, the current preset's name (as long as a preset name may be), so the next save is
// as small as the plug-in's own, and that save restores in a new instance to the same values,
// byte for byte. (The framework writes each '"' of an attribute as 6 bytes: an attribute of
// 11.5 MB of them carried on would have saved as 69 MB, more than a state is read.)
TEST (ProcessorState, ARestoredStateKeepsOnlyTheNameAndValuesAndSavesWhatReadsBack)
{
    // 11,500,000 quote characters; at 6 bytes each when written in an attribute, that is
    // 69,000,000 bytes.
    const std::string quotes (11500000, '"');
    // The longest name kept is 100,000 quotes; written at 6 bytes each that is 600,000 bytes,
    // which is why that case allows up to 650,000 saved bytes.
    const auto longestName = juce::String::repeatedString ("\"", 100000);

    struct Case
    {
        const char* what;
        std::string rootAttributes;
        bool hasName;
        juce::String name;
        size_t maxSavedBytes;
    };
    // Each case gives the root attributes, whether currentPreset must survive, its expected text
    // and the largest save allowed; the second case keeps an empty name as a property, while the
    // third has none at all.
    const Case cases[] = {
        { "an 11.5 MB attribute of quotes beside the name", "junk='" + quotes + "' currentPreset=\"Night\"", true, "Night", 4096 },
        { "other attributes, one the framework's reader takes for binary data", "a=\"1\" base64:b=\"AAAA\" currentPreset=\"\" z=\"2\"", true, "", 4096 },
        { "an 11.5 MB attribute of quotes and no name", "junk='" + quotes + "'", false, "", 4096 },
        { "a name of 11.5 MB of quotes, cut to the longest a name may be", "currentPreset='" + quotes + "'", true, longestName, 650000 },
    };

    for (const auto& c : cases)
    {
        BrackenvoxAudioProcessor first;
        // Each document names only gate, so every other value is whatever a new instance holds,
        // and the second instance must match all of them.
        load (first, blobOfText ("<Brackenvox " + c.rootAttributes + "><PARAM id=\"gate\" value=\"0.25\"/></Brackenvox>"));
        EXPECT_EQ (first.apvts.getRawParameterValue ("gate")->load(), 0.25f) << c.what;

        const auto saved = save (first);
        EXPECT_LE (saved.getSize(), c.maxSavedBytes) << c.what;

        BrackenvoxAudioProcessor second;
        load (second, saved);
        expectSameValues (rawValues (second), rawValues (first), c.what);
        const auto& root = second.apvts.state;
        // The root keeps at most one property, currentPreset, and only when the loaded document
        // had one, even an empty one.
        EXPECT_EQ (root.getNumProperties(), c.hasName ? 1 : 0) << c.what;
        EXPECT_EQ (root.getProperty ("currentPreset").toString(), c.name) << c.what;
        EXPECT_TRUE (save (second) == saved) << c.what << ": saving again gave other bytes";
    }
}

// Neither instance is ever prepared, so saving and restoring must not depend on prepareToPlay.
TEST (ProcessorState, UnpreparedProcessorSavesAndRestores)
{
    BrackenvoxAudioProcessor source;
    setAwayFromDefaults (source);
    const auto blob = save (source);

    BrackenvoxAudioProcessor restored;
    load (restored, blob);
    expectSameValues (rawValues (restored), rawValues (source), "restored value");
    EXPECT_TRUE (save (restored) == blob);
}

TEST (ProcessorState, RefusedBlobsChangeNothing)
{
    BrackenvoxAudioProcessor processor;
    setAwayFromDefaults (processor);
    // With a current preset set, a refused blob that reached the tree would show as the name going
    // missing from the next save.
    processor.apvts.state.setProperty ("currentPreset", "Keep Me", nullptr);
    const auto before = save (processor);
    const auto valuesBefore = rawValues (processor);

    // A readable document at default values, under roots that are not ours.
    BrackenvoxAudioProcessor defaults;
    const auto defaultDocument = documentOf (save (defaults));
    ASSERT_NE (defaultDocument, nullptr);
    // Copies the default document and renames only its root, so the PARAM children are valid and
    // the root tag alone decides the refusal; the defaults differ from the processor's values, so
    // an accepted copy would show.
    const auto underRoot = [&defaultDocument] (const char* root)
    {
        juce::XmlElement document (*defaultDocument);
        document.setTagName (root);
        return blobOf (document);
    };

    // Overwrites one byte of the good blob; byte 0 is part of the magic number.
    const auto withByte = [&before] (size_t index, char value)
    {
        juce::MemoryBlock block (before);
        static_cast<char*> (block.getData())[index] = value;
        return block;
    };

    // Writes count into bytes 4 to 7, lowest byte first, as the format test reads it.
    const auto withCount = [&before] (juce::uint32 count)
    {
        juce::MemoryBlock block (before);
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        for (int i = 0; i < 4; ++i) // little-endian
            bytes[4 + i] = static_cast<juce::uint8> (count >> (8 * i));
        return block;
    };

    // A preset export that carries a whole state as a string attribute, and a user-preset list;
    // neither root is the plug-in's own.
    juce::XmlElement exported ("VelloranPreset");
    exported.setAttribute ("name", "Shared");
    exported.setAttribute ("product", "Brackenvox");
    exported.setAttribute ("state", defaultDocument->toString());

    juce::XmlElement userPresets ("UserPresets");
    userPresets.createNewChildElement ("Preset")->setAttribute ("name", "Mine");

    struct Case
    {
        std::string name;
        juce::MemoryBlock blob;
    };
    std::vector<Case> cases = {
        { "exported preset file root", blobOf (exported) },
        { "user preset file root", blobOf (userPresets) },
        { "a parameter state under another root", underRoot ("BrackenvoxState") },
        { "the root in other letter case", underRoot ("brackenvox") },
        { "no bytes", juce::MemoryBlock() },
        { "fewer than 9 bytes", juce::MemoryBlock (before.getData(), 8) },
        { "another magic number", withByte (0, 'X') },
        { "a count of 0", withCount (0) },
        { "text that does not parse", blobOfText ("<Brackenvox><PARAM id=\"hpf\" value=") },
        { "plain text", blobOfText ("Brackenvox") },
    };

    // Documents that could hang or crash the parser.
    for (const auto& document : hostileDocuments ("Brackenvox"))
        if (document.refused)
            cases.push_back ({ document.what, blobOfText (document.text) });

    // One processor takes every blob in turn, so a blob that changed anything would also upset the
    // cases after it; each blob must leave the values and the saved bytes, currentPreset included,
    // as they were.
    for (const auto& c : cases)
    {
        load (processor, c.blob);
        expectSameValues (rawValues (processor), valuesBefore, c.name.c_str());
        EXPECT_TRUE (save (processor) == before) << c.name << " changed the state to\n" << textOf (save (processor));
    }

    // The well-formed ones among them read as a state of ours that names no parameter and no
    // current preset: every value stays, only the current preset's name goes.
    auto withoutCurrentPreset = documentOf (before);
    ASSERT_NE (withoutCurrentPreset, nullptr);
    // The well-formed documents are expected to save as the starting state minus currentPreset.
    withoutCurrentPreset->removeAttribute ("currentPreset");
    for (const auto& document : hostileDocuments ("Brackenvox"))
    {
        if (document.refused)
            continue;
        load (processor, blobOfText (document.text));
        expectSameValues (rawValues (processor), valuesBefore, document.what.c_str());
        EXPECT_TRUE (save (processor) == blobOf (*withoutCurrentPreset)) << document.what << " read as\n" << textOf (save (processor));
        // Restores the starting state, so the next document again meets a processor that has a
        // current preset.
        load (processor, before);
    }
}

TEST (ProcessorState, RestoreTakesEachParamElementAsItComes)
{
    // The processor's current hpf (200 Hz) differs from the document's (150 Hz) and from the
    // default (90 Hz), so each outcome shows which of the three won.
    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> edit;
        float expectedHpf;
    };
    const Case cases[] = {
        { "the element as saved", [] (juce::XmlElement&) {}, 150.0f },
        { "an element without value sets the default", [] (juce::XmlElement& d) { paramElement (d, "hpf")->removeAttribute ("value"); }, 90.0f },
        { "a missing element keeps the current value", [] (juce::XmlElement& d) { d.removeChildElement (paramElement (d, "hpf"), true); }, 200.0f },
        { "an element with an unknown id changes nothing",
          [] (juce::XmlElement& d)
          {
              d.removeChildElement (paramElement (d, "hpf"), true);
              // Names that differ from hpf by letter case, by a trailing space, or entirely; none
              // of them may be taken for hpf.
              for (auto* unknown : { "HPF", "hpf ", "hi_pass" })
              {
                  auto* e = d.createNewChildElement ("PARAM");
                  e->setAttribute ("id", unknown);
                  e->setAttribute ("value", 300.0);
              }
          },
          200.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        BrackenvoxAudioProcessor processor;
        // Every parameter starts off its default, so a restore that reset parameters the document
        // did not name would show.
        setAwayFromDefaults (processor);
        auto document = documentOf (save (processor));
        ASSERT_NE (document, nullptr);
        const auto documentValues = rawValues (processor);
        c.edit (*document);

        // Set after saving, so the document holds 150 Hz while the processor holds 200 Hz when it
        // loads.
        setRaw (processor, "hpf", 200.0f);
        load (processor, blobOf (*document));

        auto expected = documentValues;
        // Only hpf's expected value varies; every other parameter must come back as the document
        // had it.
        expected[indexOf ("hpf")] = c.expectedHpf;
        expectSameValues (rawValues (processor), expected, c.name);

        // The state again holds exactly one element per parameter, with its value.
        const auto saved = documentOf (save (processor));
        ASSERT_NE (saved, nullptr);
        // Even when the document had no hpf element, the next save writes one, holding the value
        // hpf took.
        ASSERT_NE (paramElement (*saved, "hpf"), nullptr) << "no hpf element is saved";
        EXPECT_FLOAT_EQ (static_cast<float> (paramElement (*saved, "hpf")->getDoubleAttribute ("value")), c.expectedHpf);
    }
}

TEST (ProcessorState, DocumentWithoutCurrentPresetLeavesNoneBehind)
{
    BrackenvoxAudioProcessor processor;
    // A document without currentPreset, loaded over a processor that has one, must remove the old
    // name from the tree and from the next save.
    processor.apvts.state.setProperty ("currentPreset", "Old Preset", nullptr);

    BrackenvoxAudioProcessor untouched;
    setAwayFromDefaults (untouched);
    load (processor, save (untouched));

    EXPECT_FALSE (processor.apvts.state.hasProperty ("currentPreset"));
    const auto saved = documentOf (save (processor));
    ASSERT_NE (saved, nullptr);
    EXPECT_FALSE (saved->hasAttribute ("currentPreset")) << saved->toString();
    expectSameValues (rawValues (processor), rawValues (untouched), "restored value");
}

TEST (ProcessorState, AValueThatIsNotAFiniteNumberTakesTheDefaultAndOneOutOfRangeIsClamped)
{
    // NaN marks the readings that are not finite numbers, whose parameter must take its default;
    // every finite reading is compared after clamping.
    constexpr double kDefault = std::numeric_limits<double>::quiet_NaN();

    // The number each text reads as; kDefault: not a finite number, so the parameter's default.
    struct Case
    {
        std::string text;
        double reading;
    };
    // Blanks around a number and a leading + are allowed, so " +5E-1 " reads as 0.5; "0.5abc",
    // "0x10" and "1e" are not numbers; "1e-400" underflows to 0, while "1e400" is beyond a double
    // and so not a number.
    const Case cases[] = {
        { "nan", kDefault }, { "-NaN", kDefault }, { "inf", kDefault }, { "-Infinity", kDefault },
        { "1e3999999999", kDefault }, { "1e400", kDefault }, { "-1e400", kDefault }, { "", kDefault },
        { " ", kDefault }, { "abc", kDefault }, { "0.5abc", kDefault }, { "0x10", kDefault }, { "--1", kDefault },
        { "1e", kDefault }, { ".", kDefault }, { "1.5.2", kDefault },
        { "1e300", 1e300 }, { "3.5e38", 3.5e38 }, { "-1e300", -1e300 }, { "1e-400", 0.0 },
        { "0.5e0", 0.5 }, { " +5E-1 ", 0.5 }, { "000000000000000000000000.5", 0.5 }, { "1000000000000000000000e-21", 1.0 },

        // Long numbers: a mantissa of at most 40 digits reads as its true value, correctly
        // rounded; a longer one is not a number, and neither is one above the largest double.
        { std::string (1020, '9'), kDefault }, { std::string (400, '9'), kDefault }, { std::string (309, '9'), kDefault },
        { "1" + std::string (39, '0') + "e-39", 1.0 }, { "1" + std::string (40, '0') + "e-40", kDefault },
        { "0.3000000000000000166533453693773481063544750213623046875", kDefault },
        { "9999999999999999999999999999999999999999e269", kDefault }, { "1.7976931348623157e308", 1.7976931348623157e308 },
        { "1.8e308", kDefault }, { "1e999999", kDefault }, { "1e-999999", 0.0 }, { "1e1000000", kDefault },
        { "2e-324", 0.0 }, { "1e-320", 1e-320 }, { "0.0000000000000000000000000000000000001e-290", 0.0 },
        // As the plug-in writes small values: 19 and 20 decimals, which the framework's own
        // reader cut to 18 digits.
        { "0.0005000000237487257", 0.0005000000237487257 }, { "-0.00002500000082740472", -0.00002500000082740472 },
        { "0.12345678901234567890123", 0.12345678901234567890123 },
    };

    // Every case runs for every parameter, each in a new processor, so each outcome depends on
    // that one value alone.
    for (auto* id : kIds)
    {
        for (const auto& c : cases)
        {
            const auto what = std::string (id) + " = \"" + c.text + "\"";

            // Every value away from its default, so that each outcome shows what won.
            BrackenvoxAudioProcessor processor;
            setAwayFromDefaults (processor);
            load (processor, withValueText (id, c.text));

            // What the framework makes of a finite number: clamped to the range, then put on it.
            const auto* parameter = processor.apvts.getParameter (id);
            const auto& range = parameter->getNormalisableRange();
            // Clamping in double before the cast keeps a reading like 3.5e38, above the largest
            // float, from becoming infinite; going to 0..1 and back then places the clamped value
            // on the range's steps, as the framework does.
            const auto expected = std::isnan (c.reading)
                                      ? parameter->convertFrom0to1 (parameter->getDefaultValue())
                                      : parameter->convertFrom0to1 (parameter->convertTo0to1 (
                                            static_cast<float> (juce::jlimit<double> (range.start, range.end, c.reading))));

            EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), expected) << what;
            expectFiniteAndInRange (processor, what);

            // The sound stays finite too.
            processor.prepareToPlay (44100.0, 64);
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (ch, i, (i % 2 == 0 ? 0.5f : -0.5f));
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << what << ": sample " << i;
        }
    }
}

// A restore puts one finished tree into the parameter state: the parameter state then finds every
// value as it would write it, and writes nothing into the tree (hosts save the state from other
// threads, which must never see it half written).
TEST (ProcessorState, ARestoreReplacesTheTreeOnceAndNothingWritesIntoItAfterwards)
{
    // Counts each kind of change to the tree; valueTreeRedirected fires when the listened-to tree
    // is made to refer to another one, which is how a whole-tree replacement shows.
    struct TreeWrites : juce::ValueTree::Listener
    {
        int properties = 0, children = 0, redirections = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++properties; }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++children; }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { ++children; }
        void valueTreeRedirected (juce::ValueTree&) override { ++redirections; }
    };

    const auto param = [] (const std::string& id, const std::string& value) { return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>"; };
    BrackenvoxAudioProcessor defaults;
    const auto full = textOf (save (defaults)).toStdString();

    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        { "a whole state as saved", full },
        { "values between the steps", "<Brackenvox>" + param ("output_level", "0.312") + param ("hpf", "123.456789") + param ("comp_attack", "0.0123456") + "</Brackenvox>" },
        { "values outside the range and not numbers", "<Brackenvox>" + param ("hpf", "-5") + param ("grind_mode", "7.9") + param ("tone", "nan") + "</Brackenvox>" },
        { "elements without value, and none at all", "<Brackenvox currentPreset=\"X\"><PARAM id=\"hpf\"/><PARAM id=\"power\"/></Brackenvox>" },
        { "switches and choices between their steps", "<Brackenvox>" + param ("power", "0.4") + param ("de_esser", "0.6") + param ("reverb_room", "1.5") + "</Brackenvox>" },
    };

    for (const auto& c : cases)
    {
        BrackenvoxAudioProcessor processor;
        setAwayFromDefaults (processor);
        // This first save has the parameter state write its values, so after the restore a save
        // writes only values that differ from the tree loaded.
        save (processor); // the parameter state has written its values

        TreeWrites writes;
        // The listener is added after that save, so only the restore and the save after it are
        // counted.
        processor.apvts.state.addListener (&writes);
        load (processor, blobOfText (c.text));
        save (processor); // and would write any value that differs now
        processor.apvts.state.removeListener (&writes);

        // Exactly one replacement, with no property or child changes, means the loaded tree
        // already held each value as the parameter state writes it, even for values between steps,
        // out of range, not numbers, or missing.
        EXPECT_EQ (writes.redirections, 1) << c.what << ": the tree was not replaced once";
        EXPECT_EQ (writes.properties, 0) << c.what << ": values were written into the tree after it went in";
        EXPECT_EQ (writes.children, 0) << c.what << ": elements were added to the tree after it went in";
    }
}

TEST (ProcessorState, AfterAnyRestoreTheSavedStateReadsTheSameEveryTime)
{
    const auto param = [] (const std::string& id, const std::string& value) { return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>"; };

    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        { "values between the steps", "<Brackenvox>" + param ("output_level", "0.312") + param ("hpf", "123.456789") + param ("ceiling", "-0.5") + "</Brackenvox>" },
        { "values outside the range", "<Brackenvox>" + param ("output_level", "99") + param ("hpf", "-5") + param ("grind_mode", "7.9") + "</Brackenvox>" },
        { "values with blanks and exponents", "<Brackenvox>" + param ("tone", " 2.5e-1 ") + param ("gate", "+1E-3") + "</Brackenvox>" },
        { "values that are not numbers", "<Brackenvox>" + param ("hpf", "nan") + param ("delay_time", "inf") + param ("tone", "") + "</Brackenvox>" },
        { "a parameter given twice", "<Brackenvox>" + param ("hpf", "100") + param ("hpf", "300") + "</Brackenvox>" },
        { "a parameter in an element of another name", "<Brackenvox><OTHER id=\"hpf\" value=\"250.05\"/></Brackenvox>" },
        { "unknown attributes, elements and text", "<Brackenvox currentPreset=\"X &amp; Y\" extra=\"&#13;&#10;\">text<Deep a=\"1\"><Deeper/></Deep>"
                                                   + param ("widen", "0.0004") + "</Brackenvox>" },
        { "a value stored as binary data", "<Brackenvox><PARAM id=\"hpf\" base64:value=\"AAAA\"/></Brackenvox>" },
    };

    for (const auto& c : cases)
    {
        BrackenvoxAudioProcessor processor;
        setAwayFromDefaults (processor);
        load (processor, blobOfText (c.text));
        expectFiniteAndInRange (processor, c.what);

        const auto first = save (processor);
        const auto valuesAfterFirst = rawValues (processor);

        // Each parameter's element holds the value the parameter took.
        const auto document = documentOf (first);
        ASSERT_NE (document, nullptr) << c.what;
        for (auto* id : kIds)
        {
            for (auto* element : document->getChildIterator())
            {
                if (element->getStringAttribute ("id") != id)
                    continue;
                EXPECT_EQ (element->getStringAttribute ("value"), juce::var (processor.apvts.getRawParameterValue (id)->load()).toString())
                    << c.what << ": " << id;
            }
        }

        // Loading the first save and saving again must give the same bytes: after one restore, the
        // saved state no longer changes.
        load (processor, first);
        const auto second = save (processor);
        EXPECT_TRUE (second == first) << c.what << ":\n" << textOf (first) << "\nsaved again as\n" << textOf (second);
        expectSameValues (rawValues (processor), valuesAfterFirst, c.what);

        // A fresh instance reads the first save to the same values and saves it the same way.
        BrackenvoxAudioProcessor fresh;
        // A new instance must read the first save to the same values and write it back byte for
        // byte, so nothing from the earlier document survives outside the saved bytes.
        load (fresh, first);
        expectSameValues (rawValues (fresh), valuesAfterFirst, c.what);
        EXPECT_TRUE (save (fresh) == first) << c.what << " in a fresh instance:\n" << textOf (save (fresh));
    }
}
