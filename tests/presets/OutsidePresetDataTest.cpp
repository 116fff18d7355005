// Preset data from outside: files written by earlier versions load to exactly the same values;
// user preset files, exchange files and stored states that could hang, crash, read another
// file or carry numbers that are not finite change nothing or take the defaults.
#include "PresetTestSupport.h"
#include "io/XmlSafeText.h"
#include "presets/PresetExchange.h"
#include "support/HostileDocuments.h"

#include "io/BoundedFileReader.h"
#include "io/OutsideXml.h"

#include <TestFixtures.h>

#include <array>
#include <cmath>

namespace
{
using Values = std::array<float, kNumParams>;

// What the plug-in loaded, before outside XML was checked, from the "Tweaked" preset of the
// files in tests/fixtures/written-before (values between the steps, set as a host would).
constexpr Values kTweaked { 0x1.9c28fp+1f, 0x1.ba5e36p-2f, 0x1.ed999ap+6f, 0x1.8dd2f2p-1f, 0x1.10cb28p-5f, 0x1p+0f,
                            0x1.f7cedap-4f, 0x1p+0f, 0x1.f95812p-1f, 0x0p+0f, 0x1.8p+1f, 0x1.0624dep-10f,
                            0x1.ff7cfp-1f, 0x1p-1f, 0x1p-2f, 0x1.6c8b44p-3f, 0x1.656042p-2f, 0x1.333334p-1f,
                            0x1p+1f, 0x1.99999ap-5f, -0x1.7fae14p+3f, 0x1p+0f, -0x1.d33334p-1f, 0x1p+0f };

// Loads a named binary test resource. A missing one records a failure and yields an empty block,
// so the caller fails on content rather than on a null pointer.
juce::MemoryBlock fixture (const char* resourceName)
{
    int size = 0;
    const auto* data = TestFixtures::getNamedResource (resourceName, size);
    EXPECT_NE (data, nullptr) << resourceName;
    return data != nullptr ? juce::MemoryBlock (data, static_cast<size_t> (size)) : juce::MemoryBlock();
}

// Applies the preset to a separate processor, leaving the fixture's state untouched, and returns
// its raw plain values in Param order as the reference for exact comparisons.
Values factoryValues (int index)
{
    BrackenvoxAudioProcessor reference;
    FactoryPresets::apply (reference.apvts, FactoryPresets::kPresets[static_cast<size_t> (index)]);
    Values values {};
    for (int p = 0; p < kNumParams; ++p)
        values[static_cast<size_t> (p)] = reference.apvts.getRawParameterValue (paramId (static_cast<Param> (p)))->load();
    return values;
}

// Lets juce::XmlElement escape the document as an attribute value, then cuts out the text between
// a=" and the last quote; since the escaped value holds no raw quote, that quote closes the
// attribute. For example, a<b comes back as a&lt;b. fromUTF8 is given the explicit size, so
// embedded zero bytes are kept.
juce::String escapedInsideAttribute (const std::string& document)
{
    juce::XmlElement holder ("h");
    holder.setAttribute ("a", juce::String::fromUTF8 (document.data(), static_cast<int> (document.size())));
    return holder.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
        .fromFirstOccurrenceOf ("a=\"", false, false)
        .upToLastOccurrenceOf ("\"", false, false);
}

class OutsidePresetData : public PresetTest
{
protected:
    // Reads the fixture's state, in Param order, in plain units.
    Values liveValues() const
    {
        Values values {};
        for (int p = 0; p < kNumParams; ++p)
            values[static_cast<size_t> (p)] = raw (static_cast<Param> (p));
        return values;
    }

    // Exact equality: a load must restore the very same float, not a near one.
    void expectValues (const Values& expected, const std::string& what) const
    {
        const auto actual = liveValues();
        for (int p = 0; p < kNumParams; ++p)
            EXPECT_EQ (actual[static_cast<size_t> (p)], expected[static_cast<size_t> (p)]) << what << ": " << paramId (static_cast<Param> (p));
    }

    // Checks both finiteness and the parameter's own range ends; a NaN would pass a range check
    // alone only by failing every comparison, so isfinite is tested first.
    void expectFiniteAndInRange (const std::string& what) const
    {
        for (int p = 0; p < kNumParams; ++p)
        {
            const auto* parameter = state.getParameter (paramId (static_cast<Param> (p)));
            const auto value = raw (static_cast<Param> (p));
            EXPECT_TRUE (std::isfinite (value) && value >= parameter->getNormalisableRange().start
                         && value <= parameter->getNormalisableRange().end)
                << what << ": " << paramId (static_cast<Param> (p)) << " is " << value;
        }
    }

    // Writes into the test home, replacing any file of that name from an earlier case.
    juce::File writeFile (const juce::String& name, const std::string& bytes) const
    {
        const auto file = TestEnvironment::home().getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }
};
} // namespace

TEST_F (OutsidePresetData, FilesWrittenByEarlierVersionsLoadToExactlyTheSameValues)
{
    const auto userFile = fixture ("userpresets_xml");
    presetFolder().createDirectory();
    ASSERT_TRUE (presetFile().replaceWithData (userFile.getData(), userFile.getSize()));

    auto manager = makeManager();
    // The fixture holds one user preset per factory preset, in factory order, followed by the
    // tweaked one; the loops below index up to 2 * kNumFactory.
    ASSERT_EQ (manager->userPresets.size(), static_cast<size_t> (kNumFactory + 1));

    for (int i = 0; i < kNumFactory; ++i)
    {
        // User preset kNumFactory + i was saved from factory preset i, so it must load to the same
        // values.
        manager->loadPreset (kNumFactory + i);
        expectValues (factoryValues (i), manager->presetName (kNumFactory + i).toStdString());
    }
    // The last user preset, the tweaked one, whose values lie between the steps.
    manager->loadPreset (2 * kNumFactory);
    expectValues (kTweaked, "the tweaked user preset");

    struct Exchange
    {
        const char* resource;
        Values expected;
    };
    for (const auto& exchange : { Exchange { "thedeadrock_vlpreset", factoryValues (0) }, Exchange { "tweaked_vlpreset", kTweaked } })
    {
        const auto data = fixture (exchange.resource);
        const auto file = writeFile ("written-before.vlpreset", std::string (static_cast<const char*> (data.getData()), data.getSize()));
        // The file name is reused for both resources, and writeFile replaces the earlier one.
        ASSERT_TRUE (manager->importPreset (file)) << exchange.resource;
        // Reloads whatever preset is current after the import and expects the exchange file's
        // values.
        manager->loadPreset (manager->currentIndex);
        expectValues (exchange.expected, exchange.resource);
    }

    struct HostState
    {
        const char* resource;
        Values expected;
        const char* currentPreset;
    };
    // Both states name "Final Boss Vocal" as the current preset; the second holds values that
    // differ from it.
    for (const auto& host : { HostState { "finalbossvocal_state", factoryValues (10), "Final Boss Vocal" },
                              HostState { "tweaked_state", kTweaked, "Final Boss Vocal" } })
    {
        const auto blob = fixture (host.resource);
        BrackenvoxAudioProcessor fresh;
        // Restored into a fresh processor, so nothing left over from the fixture can supply a
        // value.
        fresh.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        for (int p = 0; p < kNumParams; ++p)
            EXPECT_EQ (fresh.apvts.getRawParameterValue (paramId (static_cast<Param> (p)))->load(), host.expected[static_cast<size_t> (p)])
                << host.resource << ": " << paramId (static_cast<Param> (p));
        EXPECT_EQ (fresh.apvts.state.getProperty (PresetManager::kCurrentPresetProperty).toString(), host.currentPreset);
    }
}

// The build before names were cleaned wrote a name's characters that XML cannot carry as
// references that no conforming parser takes (tests/fixtures/written-before: a control
// character, U+001F; a lone surrogate, U+FFFE). That build read the first file and refused the
// second; both now read, with every value as it was and the names cleaned.
TEST_F (OutsidePresetData, FilesWithNamesThatXmlCannotCarryWrittenByTheBuildBeforeReadWithTheNamesCleaned)
{
    // U+FFFD, the replacement character, is what the lone surrogate is expected to be cleaned to.
    const juce::String halfMoon ("Half" + juce::String::charToString (0xfffd) + "Moon");

    struct UserFile
    {
        const char* resource;
        std::vector<std::pair<juce::String, int>> presets; // name, the factory preset it holds
    };
    for (const auto& userFile : { UserFile { "controlnames_xml", { { "Plain Lead", 3 }, { "BellTone", 5 } } },
                                  UserFile { "surrogatenames_xml", { { "Plain Lead", 3 }, { "BellTone", 5 }, { halfMoon, 7 } } } })
    {
        // Restarts the fixture for each file so the second file does not meet the first one's
        // presets.
        SetUp();
        const auto data = fixture (userFile.resource);
        presetFolder().createDirectory();
        ASSERT_TRUE (presetFile().replaceWithData (data.getData(), data.getSize()));

        auto manager = makeManager();
        // The control-character file expects two presets and the surrogate file three, one more
        // than the build before could read.
        ASSERT_EQ (manager->userPresets.size(), userFile.presets.size()) << userFile.resource;
        for (size_t i = 0; i < userFile.presets.size(); ++i)
        {
            const auto index = kNumFactory + static_cast<int> (i);
            EXPECT_EQ (manager->presetName (index), userFile.presets[i].first) << userFile.resource;
            manager->loadPreset (index);
            // Values must equal the named factory preset exactly, so cleaning the name touched
            // nothing else.
            expectValues (factoryValues (userFile.presets[i].second), userFile.resource + std::string (": ") + manager->presetName (index).toStdString());
        }
    }

    struct HostState
    {
        const char* resource;
        int factoryPreset;
        juce::String currentPreset;
    };
    // Each state names its current preset with a character XML cannot carry, and holds the values
    // of the factory preset given here.
    for (const auto& host : { HostState { "controlname_state", 5, "BellTone" }, HostState { "surrogatename_state", 7, halfMoon } })
    {
        const auto blob = fixture (host.resource);
        BrackenvoxAudioProcessor fresh;
        fresh.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        const auto expected = factoryValues (host.factoryPreset);
        for (int p = 0; p < kNumParams; ++p)
            EXPECT_EQ (fresh.apvts.getRawParameterValue (paramId (static_cast<Param> (p)))->load(), expected[static_cast<size_t> (p)])
                << host.resource << ": " << paramId (static_cast<Param> (p));
        EXPECT_EQ (fresh.apvts.state.getProperty (PresetManager::kCurrentPresetProperty).toString(), host.currentPreset) << host.resource;
    }
}

// A name can come from anywhere (a paste, an import, a host): whatever it holds, the preset it
// names reads back under the cleaned name, with every other preset, in another instance and
// through the host's state.
TEST_F (OutsidePresetData, APresetNamedWithCharactersThatXmlCannotCarryReadsBackCleanedWithEveryOtherPreset)
{
    char surrogate[] = "Half\xED\xA0\x80Moon"; // a lone U+D800, as a juce::String can hold one
    for (const auto& name : { juce::String (juce::CharPointer_UTF8 (surrogate)), "Bell" + juce::String::charToString (1) + "Tone" })
    {
        SetUp();
        const auto cleaned = XmlSafeText::clean (name);
        // Guards the test's point: a name that needed no cleaning would prove nothing.
        ASSERT_NE (cleaned, name);

        auto manager = makeManager();
        manager->loadPreset (2);
        // One preset before and one after the odd name, so a file that failed to read past it
        // would lose its neighbours too.
        manager->saveAsNew ("Before");
        manager->loadPreset (4);
        manager->saveAsNew (name);
        EXPECT_EQ (manager->currentPresetName(), cleaned);
        manager->loadPreset (6);
        manager->saveAsNew ("After");

        // Another instance reads every preset.
        BrackenvoxAudioProcessor other;
        // A second manager over another processor reads the same user preset file through the name
        // "Brackenvox".
        PresetManager second (other.apvts, "Brackenvox");
        FactoryPresets::registerAll (second);
        ASSERT_EQ (second.userPresets.size(), 3u) << "the file did not read whole";
        EXPECT_EQ (second.presetName (kNumFactory), "Before");
        EXPECT_EQ (second.presetName (kNumFactory + 1), cleaned);
        EXPECT_EQ (second.presetName (kNumFactory + 2), "After");

        // The host saves the state with the cleaned preset current and opens it elsewhere.
        manager->loadPreset (kNumFactory + 1);
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        BrackenvoxAudioProcessor restored;
        restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        PresetManager third (restored.apvts, "Brackenvox");
        FactoryPresets::registerAll (third);
        // The restored state names the cleaned preset as current; restoring must find it and leave
        // it unmodified.
        third.restoreFromState();
        EXPECT_EQ (third.currentPresetName(), cleaned);
        EXPECT_FALSE (third.modified);
        const auto expected = factoryValues (4);
        for (int p = 0; p < kNumParams; ++p)
            EXPECT_EQ (restored.apvts.getRawParameterValue (paramId (static_cast<Param> (p)))->load(), expected[static_cast<size_t> (p)]);
    }

    // A name with nothing left to keep saves nothing.
    auto manager = makeManager();
    const auto before = manager->userPresets.size();
    // A name of control characters only cleans to nothing, so the count must stay the same.
    manager->saveAsNew (juce::String::charToString (1) + juce::String::charToString (2));
    EXPECT_EQ (manager->userPresets.size(), before);
}

TEST_F (OutsidePresetData, AUserPresetFileThatCouldHangOrCrashReadsAsUnreadableAndIsKeptAside)
{
    // Each hostile document carries its text, a description and whether it must be refused; SetUp
    // starts each from a fresh fixture.
    for (const auto& document : hostileDocuments ("UserPresets"))
    {
        SetUp();
        presetFolder().createDirectory();
        ASSERT_TRUE (presetFile().replaceWithData (document.text.data(), document.text.size()));

        auto manager = makeManager();
        EXPECT_TRUE (manager->userPresets.empty()) << document.what;

        // A well-formed list that holds no preset is simply empty; anything else is kept aside.
        manager->saveAsNew ("After");
        const auto backup = presetFolder().getChildFile ("Brackenvox-presets.xml.bak");
        juce::MemoryBlock kept;
        // The backup loads only when it exists, so this checks that a copy exists exactly when the
        // document is refused.
        ASSERT_EQ (backup.loadFileAsData (kept), document.refused) << document.what << ": a copy was kept, or none";
        if (document.refused)
        {
            EXPECT_TRUE (kept.matches (document.text.data(), document.text.size())) << document.what;
        }

        // The save must replace the hostile content with a parsable file holding only "After".
        const auto written = juce::XmlDocument::parse (presetFile());
        ASSERT_NE (written, nullptr) << document.what;
        ASSERT_EQ (written->getNumChildElements(), 1) << document.what;
        EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("name"), "After");
    }
}

TEST_F (OutsidePresetData, AStoredStateThatCouldHangOrCrashAppliesNothing)
{
    // Moves Hpf off its default so "before" differs from the defaults, and a route that fell back
    // to the defaults would show.
    setPlain (Hpf, 222.0f);
    const auto before = liveValues();

    // As a stored user preset, as an A/B slot's text, and inside an imported exchange file.
    for (const auto& document : hostileDocuments ("Brackenvox"))
    {
        // Skipped when the text is not UTF-8, because here each document travels inside an XML
        // attribute or a juce::String.
        if (! document.isUtf8)
            continue;

        SetUp();
        writePresetFile ("<UserPresets><Preset name=\"Stored\" state=\"" + escapedInsideAttribute (document.text) + "\"/></UserPresets>");
        auto manager = makeManager();
        ASSERT_EQ (manager->userPresets.size(), 1u) << document.what;
        manager->loadPreset (kNumFactory);
        expectValues (before, document.what + " as a stored preset");

        // applyStateXml reports whether it took the text; it must succeed exactly for documents
        // not refused, and even then change no value.
        EXPECT_NE (PresetManager::applyStateXml (state, juce::String::fromUTF8 (document.text.data(), static_cast<int> (document.text.size()))),
                   document.refused)
            << document.what;
        expectValues (before, document.what + " as an A/B slot");

        const auto file = writeFile ("stored.vlpreset", "<VelloranPreset name=\"Imported\" state=\"" + escapedInsideAttribute (document.text).toStdString() + "\"/>");
        // The import may fail or succeed; either way, loading what is current must leave the
        // values as before.
        if (manager->importPreset (file))
            manager->loadPreset (manager->currentIndex);
        expectValues (before, document.what + " inside an exchange file");
    }
}

TEST_F (OutsidePresetData, AnExchangeFileThatCouldHangCrashOrReadAnotherFileFailsToImport)
{
    // The hostile documents are built with this file's path, and every import must fail, so the
    // file's contents never enter a preset.
    const auto secret = writeFile ("secret.txt", "SECRETWORD");
    auto manager = makeManager();

    for (const auto& document : hostileDocuments ("VelloranPreset", secret.getFullPathName().toStdString()))
    {
        const auto file = writeFile ("hostile.vlpreset", document.text);
        EXPECT_FALSE (manager->importPreset (file)) << document.what;
        EXPECT_TRUE (manager->userPresets.empty()) << document.what;
        // A failed import writes no user preset file at all.
        EXPECT_FALSE (presetFile().exists()) << document.what;
    }
}

// A FIFO, a link to a device or a file too large in the user preset file's place: the presets
// read as unreadable at once; a special file is never copied or replaced, a large one is kept
// aside as .bak before the first save.
TEST_F (OutsidePresetData, AUserPresetFileThatIsNotARegularFileOrTooLargeReadsAsUnreadableAtOnce)
{
    const std::string good = "<UserPresets><Preset name=\"Kept\" state=\"\"/></UserPresets>";
    // Each hostile file is either special (not a regular file) or holds the good document padded
    // past 64 MiB.
    for (const auto& hostile : hostileFiles (good, 64 * 1024 * 1024))
    {
        SetUp();
        presetFolder().createDirectory();
        ASSERT_TRUE (hostile.make (presetFile())) << hostile.what;
        // Recorded so the backup's size can show the oversized file was kept aside whole.
        const auto sizeBefore = presetFile().getSize();

        auto manager = makeManager();
        EXPECT_TRUE (manager->userPresets.empty()) << hostile.what;
        // A second read must give the same empty result.
        manager->refreshFromFile();
        manager->saveAsNew ("After");

        const auto backup = presetFolder().getChildFile ("Brackenvox-presets.xml.bak");
        if (hostile.special)
        {
            EXPECT_FALSE (backup.exists()) << hostile.what << ": it was copied";
            // After the save, the special file must still be in place, unreplaced.
            EXPECT_TRUE (BoundedFileReader::isSpecialFile (presetFile())) << hostile.what << ": it was replaced";
        }
        else
        {
            EXPECT_EQ (backup.getSize(), sizeBefore) << hostile.what << ": it was not kept aside";
            // Parsed with the bounded reader and its size limit, so checking the new file cannot
            // itself read too much.
            const auto written = OutsideXml::parseFile (presetFile(), OutsideXml::kMaxDocumentBytes);
            ASSERT_NE (written, nullptr) << hostile.what;
            EXPECT_EQ (written->getNumChildElements(), 1) << hostile.what;
        }
        // Removes both files so the next case starts from none.
        presetFile().deleteFile();
        backup.deleteFile();
    }
}

TEST_F (OutsidePresetData, AnExchangeFileThatIsNotARegularFileOrLargerThanTheLargestOneWrittenFailsToImportAtOnce)
{
    auto manager = makeManager();
    // A genuine user preset is exported so the hostile variants start from a real exchange file.
    manager->saveAsNew ("Shared");
    const auto exchange = TestEnvironment::home().getChildFile ("exchange.vlpreset");
    exchange.deleteFile();
    ASSERT_TRUE (manager->exportPreset (manager->currentIndex, exchange));
    juce::MemoryBlock good;
    ASSERT_TRUE (exchange.loadFileAsData (good));
    const std::string goodText (static_cast<const char*> (good.getData()), good.getSize());

    // A good file of exactly the largest size still imports.
    const auto padded = TestEnvironment::home().getChildFile ("padded.vlpreset");
    padded.deleteFile();
    {
        juce::FileOutputStream out (padded);
        // Pads the good text with spaces up to exactly kMaxFileBytes: for an N-byte export,
        // kMaxFileBytes - N spaces follow the root element, which XML allows.
        ASSERT_TRUE (out.write (goodText.data(), goodText.size()) && out.writeRepeatedByte (' ', PresetExchange::kMaxFileBytes - goodText.size()));
    }
    EXPECT_TRUE (manager->importPreset (padded));
    const auto presets = manager->userPresets.size();

    // Files larger than kMaxFileBytes or not regular must be refused without adding a preset.
    for (const auto& hostile : hostileFiles (goodText, PresetExchange::kMaxFileBytes))
    {
        const auto file = TestEnvironment::home().getChildFile ("hostile.vlpreset");
        file.deleteFile();
        ASSERT_TRUE (hostile.make (file)) << hostile.what;
        EXPECT_FALSE (manager->importPreset (file)) << hostile.what;
        EXPECT_EQ (manager->userPresets.size(), presets) << hostile.what;
        file.deleteFile();
    }
}

TEST_F (OutsidePresetData, ANumberThatIsNotFiniteInAPresetTakesTheDefault)
{
    auto manager = makeManager();
    manager->loadPreset (10); // every value away from its default
    // Raw values of a fresh processor, where every parameter holds its default.
    const auto defaults = [] { BrackenvoxAudioProcessor p; Values v {}; for (int i = 0; i < kNumParams; ++i) v[static_cast<size_t> (i)] = p.apvts.getRawParameterValue (paramId (static_cast<Param> (i)))->load(); return v; }();

    // Covers NaN, negative infinity, a literal too large for a float, an empty value and a
    // non-number.
    for (const auto* text : { "nan", "-inf", "1e3999999999", "", "x" })
    {
        // Every parameter of the stored state holds the text.
        auto document = juce::XmlDocument::parse (manager->captureXml());
        ASSERT_NE (document, nullptr);
        for (auto* element : document->getChildIterator())
            element->setAttribute ("value", text);
        const auto stored = document->toString();

        const auto what = std::string ("value=\"") + text + "\"";
        // Reloaded before each route so the values are away from their defaults, and only a
        // fallback could produce them.
        manager->loadPreset (10);
        // The state as a whole is accepted; only the unreadable numbers fall back to the defaults.
        ASSERT_TRUE (PresetManager::applyStateXml (state, stored)) << what;
        expectValues (defaults, what + " in an A/B slot");
        expectFiniteAndInRange (what);

        manager->loadPreset (10);
        const auto file = writeFile ("numbers.vlpreset", [&]
        {
            // Built with juce::XmlElement, so the stored state is escaped inside the state
            // attribute.
            juce::XmlElement exchange ("VelloranPreset");
            exchange.setAttribute ("name", "Numbers");
            exchange.setAttribute ("state", stored);
            return exchange.toString().toStdString();
        }());
        ASSERT_TRUE (manager->importPreset (file)) << what;
        // Loads the imported preset and expects the same defaults as the A/B route.
        manager->loadPreset (manager->currentIndex);
        expectValues (defaults, what + " in an imported preset");
        expectFiniteAndInRange (what);
    }
}
