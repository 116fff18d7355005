#include "PresetTestSupport.h"

namespace
{
std::unique_ptr<juce::XmlElement> readXml (const juce::File& file) { return juce::XmlDocument::parse (file); }
} // namespace

TEST_F (PresetTest, UserFileLiesInTheApplicationDataFolder)
{
    PresetManager manager (state, "Brackenvox");
    EXPECT_EQ (manager.userFile(), presetFile());
}

TEST_F (PresetTest, FirstSaveCreatesTheFolderAndTheFile)
{
    ASSERT_FALSE (presetFolder().exists());
    auto manager = makeManager();
    manager->saveAsNew ("First");

    const auto xml = readXml (presetFile());
    ASSERT_NE (xml, nullptr) << "no readable preset file was written";
    EXPECT_TRUE (xml->hasTagName ("UserPresets"));
    EXPECT_EQ (xml->getNumAttributes(), 0);
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* preset = xml->getChildElement (0);
    EXPECT_TRUE (preset->hasTagName ("Preset"));
    EXPECT_EQ (preset->getAttributeName (0), "name");
    EXPECT_EQ (preset->getAttributeName (1), "state");
    EXPECT_EQ (preset->getStringAttribute ("name"), "First");
    EXPECT_EQ (preset->getStringAttribute ("state"), manager->userPresets[0].state);
    EXPECT_EQ (filesBesideTheLocks (presetFolder()), "Brackenvox-presets.xml") << "something besides the preset file was left behind";
}

TEST_F (PresetTest, ReadingKeepsNamedPresetsAndDuplicatesInFileOrder)
{
    writePresetFile (R"(<?xml version="1.0" encoding="UTF-8"?>
<UserPresets>
  <Preset name="One" state="s1"/>
  <Preset state="no name"/>
  <Preset name="" state="empty name"/>
  <Other name="Not a preset" state="x"/>
  <preset name="Other case" state="x"/>
  text between
  <Preset name="Two"><Preset name="Nested" state="x"/></Preset>
  <Preset name="One" state="s3"/>
</UserPresets>)");

    auto manager = makeManager();

    struct Expected { const char* name; const char* state; };
    const Expected expected[] = { { "One", "s1" }, { "Two", "" }, { "One", "s3" } };
    ASSERT_EQ (manager->userPresets.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (manager->userPresets[i].name, expected[i].name) << "preset " << i;
        EXPECT_EQ (manager->userPresets[i].state, expected[i].state) << "preset " << i;
    }

    // The next write drops what was not read.
    manager->saveAsNew ("Three");
    const auto xml = readXml (presetFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 4);
}

TEST_F (PresetTest, AStateWithMarkupAndLineBreaksSurvivesAWriteAndARead)
{
    const juce::String awkward = "<?xml version=\"1.0\"?>\r\n<Brackenvox currentPreset=\"Say &quot;Hi&quot; <now> & 'then'\">\r\n"
                                 "  <PARAM id=\"gate\" value=\"0.5\"/>\n\ttab\r\n</Brackenvox>\r\n";
    {
        // The awkward preset reaches the file through an import, which writes it like any other.
        const auto exchange = TestEnvironment::home().getChildFile ("awkward.vlpreset");
        juce::XmlElement exported ("VelloranPreset");
        exported.setAttribute ("name", "Line \"quoted\" <odd> & more");
        exported.setAttribute ("state", awkward);
        ASSERT_TRUE (exported.writeTo (exchange));

        auto manager = makeManager();
        ASSERT_TRUE (manager->importPreset (exchange));
        manager->saveAsNew ("Last");
    }

    PresetManager reread (state, "Brackenvox");
    ASSERT_EQ (reread.userPresets.size(), 2u);
    EXPECT_EQ (reread.userPresets[0].name, "Line \"quoted\" <odd> & more");
    EXPECT_EQ (reread.userPresets[0].state, awkward);
}

TEST_F (PresetTest, AnEmptyListWritesAnEmptyRoot)
{
    auto manager = makeManager();
    manager->saveAsNew ("Only");
    manager->deletePreset (kNumFactory);

    const auto xml = readXml (presetFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("UserPresets"));
    EXPECT_EQ (xml->getNumChildElements(), 0);
}

TEST_F (PresetTest, AnUnwritableLocationChangesNothingOnDiskAndKeepsTheList)
{
    // A plain file where the folder should be: neither the folder nor the file can be made.
    TestEnvironment::configFolder().createDirectory();
    ASSERT_TRUE (presetFolder().replaceWithText ("in the way"));

    auto manager = makeManager();
    manager->saveAsNew ("Kept In Memory");

    EXPECT_TRUE (presetFolder().existsAsFile());
    EXPECT_EQ (presetFolder().loadFileAsString(), "in the way");
    EXPECT_EQ (filesBesideTheLocks (TestEnvironment::configFolder()), "VelloranAudio");
    ASSERT_EQ (manager->userPresets.size(), 1u);
    EXPECT_EQ (manager->presetName (kNumFactory), "Kept In Memory");
    EXPECT_EQ (manager->currentIndex, kNumFactory);

    // Once the location is usable, the next write stores the whole list.
    presetFolder().deleteFile();
    manager->saveAsNew ("Second");
    PresetManager reread (state, "Brackenvox");
    EXPECT_EQ (reread.userPresets.size(), 2u);
}

TEST_F (PresetTest, AReadOnlyFileIsLeftAsItIs)
{
    writePresetFile ("<UserPresets><Preset name=\"Old\" state=\"\"/></UserPresets>");
    const auto before = presetFile().loadFileAsString();
    presetFile().setReadOnly (true); // nobody may write it: an administrator's host leaves it alone too

    auto manager = makeManager();
    manager->saveAsNew ("New");

    EXPECT_EQ (presetFile().loadFileAsString(), before);
    EXPECT_EQ (manager->userPresets.size(), 2u);
}

TEST_F (PresetTest, TheFileIsReplacedWholeSoAReaderNeverSeesItTruncated)
{
    auto manager = makeManager();
    for (int i = 0; i < 20; ++i)
        manager->saveAsNew ("Preset " + juce::String (i));
    const auto before = presetFile().loadFileAsString();

    // Another instance reading the file while this one writes still reads a whole document.
    juce::FileInputStream reader (presetFile());
    ASSERT_TRUE (reader.openedOk());

    manager->deletePreset (kNumFactory);

    juce::MemoryOutputStream seen;
    char buffer[4096];
    for (int n; (n = reader.read (buffer, static_cast<int> (sizeof (buffer)))) > 0;)
        seen.write (buffer, static_cast<size_t> (n));
    EXPECT_EQ (seen.toString(), before) << "the reader saw the file change under it";
    const auto xml = readXml (presetFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 19);
    EXPECT_EQ (filesBesideTheLocks (presetFolder()), "Brackenvox-presets.xml") << "a temporary file was left behind";
}

TEST_F (PresetTest, AnUnreadableFileIsCopiedAsideOnceBeforeItIsReplaced)
{
    struct Case { const char* what; const char* content; };
    const Case cases[] = {
        { "not XML", "<UserPresets><Preset name=\"cut off" },
        { "another root", "<Presets><Preset name=\"A\" state=\"\"/></Presets>" },
    };

    for (const auto& c : cases)
    {
        SetUp();
        writePresetFile (c.content);
        const auto backup = presetFolder().getChildFile ("Brackenvox-presets.xml.bak");

        auto manager = makeManager();
        EXPECT_TRUE (manager->userPresets.empty()) << c.what;
        EXPECT_FALSE (backup.exists()) << c.what << ": copied before anything was written";

        manager->saveAsNew ("New");
        EXPECT_EQ (backup.loadFileAsString(), c.content) << c.what;
        const auto xml = readXml (presetFile());
        ASSERT_NE (xml, nullptr) << c.what;
        EXPECT_EQ (xml->getNumChildElements(), 1) << c.what;

        manager->saveAsNew ("Newer");
        EXPECT_EQ (backup.loadFileAsString(), c.content) << c.what;
        EXPECT_EQ (filesBesideTheLocks (presetFolder()), "Brackenvox-presets.xml, Brackenvox-presets.xml.bak")
            << c.what << ": one preset file and one copy";
    }
}

TEST_F (PresetTest, AReadableFileIsNotCopiedAside)
{
    writePresetFile ("<UserPresets/>");
    auto manager = makeManager();
    manager->saveAsNew ("New");
    EXPECT_EQ (filesBesideTheLocks (presetFolder()), "Brackenvox-presets.xml");
}
