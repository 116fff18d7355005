// Preset data from outside: files written by earlier versions load to exactly the same values;
// user preset files, exchange files and stored states that could hang, crash, read another
// file or carry numbers that are not finite change nothing or take the defaults.
#include "PresetTestSupport.h"
#include "support/HostileDocuments.h"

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

juce::MemoryBlock fixture (const char* resourceName)
{
    int size = 0;
    const auto* data = TestFixtures::getNamedResource (resourceName, size);
    EXPECT_NE (data, nullptr) << resourceName;
    return data != nullptr ? juce::MemoryBlock (data, static_cast<size_t> (size)) : juce::MemoryBlock();
}

Values factoryValues (int index)
{
    BrackenvoxAudioProcessor reference;
    FactoryPresets::apply (reference.apvts, FactoryPresets::kPresets[static_cast<size_t> (index)]);
    Values values {};
    for (int p = 0; p < kNumParams; ++p)
        values[static_cast<size_t> (p)] = reference.apvts.getRawParameterValue (paramId (static_cast<Param> (p)))->load();
    return values;
}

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
    Values liveValues() const
    {
        Values values {};
        for (int p = 0; p < kNumParams; ++p)
            values[static_cast<size_t> (p)] = raw (static_cast<Param> (p));
        return values;
    }

    void expectValues (const Values& expected, const std::string& what) const
    {
        const auto actual = liveValues();
        for (int p = 0; p < kNumParams; ++p)
            EXPECT_EQ (actual[static_cast<size_t> (p)], expected[static_cast<size_t> (p)]) << what << ": " << paramId (static_cast<Param> (p));
    }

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
    ASSERT_EQ (manager->userPresets.size(), static_cast<size_t> (kNumFactory + 1));

    for (int i = 0; i < kNumFactory; ++i)
    {
        manager->loadPreset (kNumFactory + i);
        expectValues (factoryValues (i), manager->presetName (kNumFactory + i).toStdString());
    }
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
        ASSERT_TRUE (manager->importPreset (file)) << exchange.resource;
        manager->loadPreset (manager->currentIndex);
        expectValues (exchange.expected, exchange.resource);
    }

    struct HostState
    {
        const char* resource;
        Values expected;
        const char* currentPreset;
    };
    for (const auto& host : { HostState { "finalbossvocal_state", factoryValues (10), "Final Boss Vocal" },
                              HostState { "tweaked_state", kTweaked, "Final Boss Vocal" } })
    {
        const auto blob = fixture (host.resource);
        BrackenvoxAudioProcessor fresh;
        fresh.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        for (int p = 0; p < kNumParams; ++p)
            EXPECT_EQ (fresh.apvts.getRawParameterValue (paramId (static_cast<Param> (p)))->load(), host.expected[static_cast<size_t> (p)])
                << host.resource << ": " << paramId (static_cast<Param> (p));
        EXPECT_EQ (fresh.apvts.state.getProperty (PresetManager::kCurrentPresetProperty).toString(), host.currentPreset);
    }
}

TEST_F (OutsidePresetData, AUserPresetFileThatCouldHangOrCrashReadsAsUnreadableAndIsKeptAside)
{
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
        ASSERT_EQ (backup.loadFileAsData (kept), document.refused) << document.what << ": a copy was kept, or none";
        if (document.refused)
        {
            EXPECT_TRUE (kept.matches (document.text.data(), document.text.size())) << document.what;
        }

        const auto written = juce::XmlDocument::parse (presetFile());
        ASSERT_NE (written, nullptr) << document.what;
        ASSERT_EQ (written->getNumChildElements(), 1) << document.what;
        EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("name"), "After");
    }
}

TEST_F (OutsidePresetData, AStoredStateThatCouldHangOrCrashAppliesNothing)
{
    setPlain (Hpf, 222.0f);
    const auto before = liveValues();

    // As a stored user preset, as an A/B slot's text, and inside an imported exchange file.
    for (const auto& document : hostileDocuments ("Brackenvox"))
    {
        if (! document.isUtf8)
            continue;

        SetUp();
        writePresetFile ("<UserPresets><Preset name=\"Stored\" state=\"" + escapedInsideAttribute (document.text) + "\"/></UserPresets>");
        auto manager = makeManager();
        ASSERT_EQ (manager->userPresets.size(), 1u) << document.what;
        manager->loadPreset (kNumFactory);
        expectValues (before, document.what + " as a stored preset");

        EXPECT_NE (PresetManager::applyStateXml (state, juce::String::fromUTF8 (document.text.data(), static_cast<int> (document.text.size()))),
                   document.refused)
            << document.what;
        expectValues (before, document.what + " as an A/B slot");

        const auto file = writeFile ("stored.vlpreset", "<VelloranPreset name=\"Imported\" state=\"" + escapedInsideAttribute (document.text).toStdString() + "\"/>");
        if (manager->importPreset (file))
            manager->loadPreset (manager->currentIndex);
        expectValues (before, document.what + " inside an exchange file");
    }
}

TEST_F (OutsidePresetData, AnExchangeFileThatCouldHangCrashOrReadAnotherFileFailsToImport)
{
    const auto secret = writeFile ("secret.txt", "SECRETWORD");
    auto manager = makeManager();

    for (const auto& document : hostileDocuments ("VelloranPreset", secret.getFullPathName().toStdString()))
    {
        const auto file = writeFile ("hostile.vlpreset", document.text);
        EXPECT_FALSE (manager->importPreset (file)) << document.what;
        EXPECT_TRUE (manager->userPresets.empty()) << document.what;
        EXPECT_FALSE (presetFile().exists()) << document.what;
    }
}

TEST_F (OutsidePresetData, ANumberThatIsNotFiniteInAPresetTakesTheDefault)
{
    auto manager = makeManager();
    manager->loadPreset (10); // every value away from its default
    const auto defaults = [] { BrackenvoxAudioProcessor p; Values v {}; for (int i = 0; i < kNumParams; ++i) v[static_cast<size_t> (i)] = p.apvts.getRawParameterValue (paramId (static_cast<Param> (i)))->load(); return v; }();

    for (const auto* text : { "nan", "-inf", "1e3999999999", "", "x" })
    {
        // Every parameter of the stored state holds the text.
        auto document = juce::XmlDocument::parse (manager->captureXml());
        ASSERT_NE (document, nullptr);
        for (auto* element : document->getChildIterator())
            element->setAttribute ("value", text);
        const auto stored = document->toString();

        const auto what = std::string ("value=\"") + text + "\"";
        manager->loadPreset (10);
        ASSERT_TRUE (PresetManager::applyStateXml (state, stored)) << what;
        expectValues (defaults, what + " in an A/B slot");
        expectFiniteAndInRange (what);

        manager->loadPreset (10);
        const auto file = writeFile ("numbers.vlpreset", [&]
        {
            juce::XmlElement exchange ("VelloranPreset");
            exchange.setAttribute ("name", "Numbers");
            exchange.setAttribute ("state", stored);
            return exchange.toString().toStdString();
        }());
        ASSERT_TRUE (manager->importPreset (file)) << what;
        manager->loadPreset (manager->currentIndex);
        expectValues (defaults, what + " in an imported preset");
        expectFiniteAndInRange (what);
    }
}
