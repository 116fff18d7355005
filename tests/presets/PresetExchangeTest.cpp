/*
 * Tests moving presets in and out through single-preset exchange files. Each file is an XML
 * element named VelloranPreset with name, product and state attributes. The fixture gives every
 * test an empty "exchange" folder, and its helpers write files there for importPreset to read. The
 * export tests check the exact document written, that the live parameters, current preset and
 * modified mark stay as they were, and that bad indexes, missing folders, a full disk or a named
 * pipe make the export fail. The import tests cover numbering of clashing names, other products,
 * states that restore nothing, broken files that change nothing, and an imported preset becoming
 * current without being applied.
 */
#include "PresetTestSupport.h"
#include "SmallDisk.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
// Builds on PresetTest's manager and state helpers and adds a scratch folder for exchange files.
class PresetExchangeTest : public PresetTest
{
protected:
    // The base setup runs first. The folder is then deleted and made again, so no file from an
    // earlier test can satisfy an exists() check or an import.
    void SetUp() override
    {
        PresetTest::SetUp();
        folder = TestEnvironment::home().getChildFile ("exchange");
        folder.deleteRecursively();
        folder.createDirectory();
    }

    // Only builds the path and creates nothing: "factory" gives exchange/factory.vlpreset.
    juce::File exchangeFile (const juce::String& name) const { return folder.getChildFile (name + ".vlpreset"); }

    // Replaces any earlier content whole and returns the file, so a call can be passed straight to
    // importPreset.
    juce::File writeExchangeFile (const juce::String& fileName, const juce::String& text) const
    {
        auto file = exchangeFile (fileName);
        file.replaceWithText (text);
        return file;
    }

    // Writes a minimal well-formed exchange document with an empty Brackenvox state, which
    // toString escapes inside the attribute. The file is named preset-product, so "Night" and
    // "Night (2)" land in different files that can both be imported.
    juce::File exchangeFileFor (const juce::String& presetName, const juce::String& product = "Brackenvox") const
    {
        juce::XmlElement root ("VelloranPreset");
        root.setAttribute ("name", presetName);
        root.setAttribute ("product", product);
        root.setAttribute ("state", "<Brackenvox/>");
        return writeExchangeFile (presetName + "-" + product, root.toString());
    }

    juce::File folder;
};

// Checks the exact shape of an export: no child elements and exactly three attributes in the order
// name, product, state. The product is Brackenvox whatever was exported. A failed ASSERT returns
// only from this helper, so the calling test goes on.
void expectExchangeDocument (const juce::File& file, const juce::String& name, const juce::String& state)
{
    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr) << "the exported file is not XML";
    EXPECT_TRUE (xml->hasTagName ("VelloranPreset"));
    EXPECT_EQ (xml->getNumChildElements(), 0);
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "name");
    EXPECT_EQ (xml->getAttributeName (1), "product");
    EXPECT_EQ (xml->getAttributeName (2), "state");
    EXPECT_EQ (xml->getStringAttribute ("name"), name);
    EXPECT_EQ (xml->getStringAttribute ("product"), "Brackenvox");
    EXPECT_EQ (xml->getStringAttribute ("state"), state);
}
} // namespace

TEST_F (PresetExchangeTest, ExportingAFactoryPresetWritesItsValuesAndLeavesTheLiveStateAlone)
{
    auto manager = makeManager();
    // Makes index 2 current. Its name, Industrial Lead, is what the currentPreset property must
    // still read after each export.
    manager->loadPreset (2);
    setPlain (Gate, 0.9f); // an unsaved change
    // Waits for the modified mark before taking the snapshot, so the later checks compare against
    // a state that already counts as changed.
    ASSERT_TRUE (waitUntilModified (*manager));
    const auto liveBefore = manager->captureXml();

    // Exports both the current preset and one that is not loaded. Neither may touch the live
    // state.
    for (int index : { 2, 6 }) // the current preset and another one
    {
        // What loading the preset and capturing would give, made on a copy of this state.
        BrackenvoxAudioProcessor reference;
        // The factory preset is applied to a copy of the live state. Any value the preset does not
        // set then keeps its live value, as it would if the preset were loaded.
        reference.apvts.replaceWith (juce::ValueTree::fromXml (liveBefore));
        FactoryPresets::apply (reference.apvts, FactoryPresets::kPresets[static_cast<size_t> (index)]);
        const auto expected = PresetManager::captureStateXml (reference.apvts);

        ChangeCounter changes (*manager);
        // Clears changes counted so far, so only notifications caused by the export are counted.
        changes.take();
        const auto file = exchangeFile ("factory");
        ASSERT_TRUE (manager->exportPreset (index, file)) << "index " << index;

        expectExchangeDocument (file, manager->presetName (index), expected);
        EXPECT_EQ (manager->captureXml(), liveBefore) << "export of index " << index << " changed the live state";
        EXPECT_FLOAT_EQ (raw (Gate), 0.9f);
        EXPECT_EQ (manager->currentIndex, 2);
        EXPECT_TRUE (manager->modified);
        EXPECT_EQ (currentPresetProperty(), "Industrial Lead");
        EXPECT_TRUE (manager->userPresets.empty());
        EXPECT_FALSE (presetFile().exists());
        // Lets queued change messages arrive before the count is checked for zero.
        TestEnvironment::pumpMessages (100);
        EXPECT_EQ (changes.take(), 0) << "index " << index;
    }
}

TEST_F (PresetExchangeTest, ExportingAUserPresetWritesItsStoredText)
{
    auto manager = makeManager();
    setPlain (Gate, 0.4f);
    manager->saveAsNew ("Stored");
    // The stored text holds gate 0.4. Changing the gate to 0.6 afterwards shows that the export
    // writes the stored text, not the live state.
    const auto stored = manager->userPresets[0].state;
    setPlain (Gate, 0.6f);

    const auto file = exchangeFile ("user");
    // The first user preset sits at index kNumFactory, right after the factory presets.
    ASSERT_TRUE (manager->exportPreset (kNumFactory, file));

    expectExchangeDocument (file, "Stored", stored);
    EXPECT_FLOAT_EQ (raw (Gate), 0.6f);
}

TEST_F (PresetExchangeTest, ExportReplacesAnExistingFileWhole)
{
    auto manager = makeManager();
    // About 120,000 characters, far longer than an export. A write that only overwrote the start
    // would leave old text at the end.
    const auto file = writeExchangeFile ("existing", juce::String::repeatedString ("old content ", 10000));

    ASSERT_TRUE (manager->exportPreset (0, file));

    EXPECT_FALSE (file.loadFileAsString().contains ("old content"));
    EXPECT_NE (juce::XmlDocument::parse (file), nullptr);
}

TEST_F (PresetExchangeTest, ExportWithoutAPresetOrToAMissingFolderFails)
{
    auto manager = makeManager();
    // With one user preset, the valid indexes run from 0 to kNumFactory. So -1 and kNumFactory + 1
    // each fall just outside that range.
    manager->saveAsNew ("Only");

    for (int index : { -1, kNumFactory + 1 })
    {
        const auto file = exchangeFile ("none" + juce::String (index));
        EXPECT_FALSE (manager->exportPreset (index, file)) << "index " << index;
        // A failed export must not leave even an empty file.
        EXPECT_FALSE (file.exists()) << "index " << index;
    }

    // Missing parent folders are not created for the export.
    EXPECT_FALSE (manager->exportPreset (0, folder.getChildFile ("missing/sub/file.vlpreset")));
}

#if JUCE_LINUX
// An export that did not reach the disk says so (the bar then shows its failure box): it never
// leaves a file cut short behind, and a file it was to replace stays as it was.
TEST_F (PresetExchangeTest, AnExportThatFindsNoRoomFailsAndLeavesNothingCutShort)
{
    // Mounting the small file system needs root, so the test is skipped for any other user.
    if (geteuid() != 0)
        GTEST_SKIP() << "Only root can mount the small file system this test fills (CI runs the suite as root).";

    struct Case
    {
        const char* what;
        bool replacesAFile;
    };
    const Case cases[] = {
        { "a new file", false },
        { "over an earlier, shorter export", true },
    };

    // A preset whose export takes more than the one page that a short earlier file holds.
    auto manager = makeManager();
    // A name of 1500 times "Long ", 7500 characters, makes the export larger than the page the
    // short earlier file takes.
    ASSERT_TRUE (manager->saveAsNew (juce::String::repeatedString ("Long ", 1500)).wasOk());
    const auto diskFolder = folder.getChildFile ("disk");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new SmallDisk is made for each case, so the cases do not share a filled disk.
        const SmallDisk disk (diskFolder);
        if (! disk.isMounted())
            GTEST_SKIP() << "Mounting a small tmpfs failed (" << disk.whyNotMounted() << "): a full disk is not tested here.";

        const auto file = diskFolder.getChildFile ("export.vlpreset");
        const juce::String earlier ("<VelloranPreset name=\"Short\"/>");
        if (c.replacesAFile)
        {
            ASSERT_TRUE (file.replaceWithText (earlier));
        }

        // The earlier file is written first, then the disk is filled to no free space, so only the
        // export runs out of room.
        ASSERT_TRUE (disk.fillLeaving (0));

        EXPECT_FALSE (manager->exportPreset (kNumFactory, file));
        if (c.replacesAFile)
            EXPECT_EQ (file.loadFileAsString(), earlier);
        else
            EXPECT_FALSE (file.exists());
    }
}
#endif

// Picking something that is not a file to write to (a named pipe nobody reads) fails at once; it
// never waits for a reader.
TEST_F (PresetExchangeTest, AnExportOntoANamedPipeFailsWithoutWaiting)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "Named pipes are not files on Windows.";
   #else
    auto manager = makeManager();
    const auto pipe = folder.getChildFile ("pipe.vlpreset");
    // Makes a named pipe readable and writable by its owner. mkfifo returns 0 on success.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Opening a pipe for writing with no reader would block. The test could only hang, not pass,
    // if the export waited.
    EXPECT_FALSE (manager->exportPreset (0, pipe));
   #endif
}

TEST_F (PresetExchangeTest, AnExportedFactoryPresetImportsUnderANumberedName)
{
    auto manager = makeManager();
    manager->loadPreset (3);
    const auto file = exchangeFile ("double");
    ASSERT_TRUE (manager->exportPreset (3, file));

    ASSERT_TRUE (manager->importPreset (file));

    ASSERT_EQ (manager->userPresets.size(), 1u);
    // Index 3 is Double Trouble. The imported name clashes with a factory name, so numbering also
    // counts factory names.
    EXPECT_EQ (manager->userPresets[0].name, "Double Trouble (2)");
}

// Trace of the steps: "Night" is free. The next import clashes and gets "(2)". The third finds
// both taken and gets "(3)". Importing "Night (2)" appends to the whole name, giving "Night (2)
// (2)", rather than bumping the number.
TEST_F (PresetExchangeTest, ImportedNamesAreNumberedUntilUnique)
{
    auto manager = makeManager();
    const auto night = exchangeFileFor ("Night");
    const auto nightTwo = exchangeFileFor ("Night (2)");

    const std::pair<juce::File, const char*> steps[] = {
        { night, "Night" },
        { night, "Night (2)" },
        { night, "Night (3)" },
        { nightTwo, "Night (2) (2)" },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        ASSERT_TRUE (manager->importPreset (steps[i].first)) << "import " << i;
        EXPECT_EQ (manager->userPresets.back().name, steps[i].second) << "import " << i;
    }
}

TEST_F (PresetExchangeTest, AnImportOfAnotherProductIsAccepted)
{
    auto manager = makeManager();
    // The product attribute does not block an import.
    EXPECT_TRUE (manager->importPreset (exchangeFileFor ("Borrowed", "SomethingElse")));
    ASSERT_EQ (manager->userPresets.size(), 1u);
    EXPECT_EQ (manager->userPresets[0].name, "Borrowed");

    // Stored as the plug-in writes the state it restores from it: every parameter, no current
    // preset (the file named none).
    const auto stored = juce::XmlDocument::parse (manager->userPresets[0].state);
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->hasTagName ("Brackenvox"));
    EXPECT_EQ (stored->getNumAttributes(), 0);
    // The file's state is empty, yet the stored state has one child per parameter. The import
    // stores a state captured after restoring, not the file's text.
    EXPECT_EQ (stored->getNumChildElements(), kNumParams);
}

// A state that restores nothing still makes a preset: it is added under its name, and loading it
// later changes no parameter. What it is stored as is the plug-in's own (empty), never the text.
TEST_F (PresetExchangeTest, AnImportWhoseStateRestoresNothingIsAddedAndLoadsNothing)
{
    struct Case { const char* what; const char* state; };
    // Each state is XML-escaped inside the attribute. After parsing, the values are plain text, an
    // unclosed Brackenvox element, and a gate value under another root.
    const Case cases[] = {
        { "not XML", "this is not a state" },
        { "cut short", "&lt;Brackenvox&gt;&lt;PARAM id=&quot;gate&quot;" },
        { "another root", "&lt;Other&gt;&lt;PARAM id=&quot;gate&quot; value=&quot;0.9&quot;/&gt;&lt;/Other&gt;" },
    };

    auto manager = makeManager();
    manager->loadPreset (2);
    std::vector<float> before;
    for (int i = 0; i < kNumParams; ++i)
        before.push_back (raw (static_cast<Param> (i)));

    for (const auto& c : cases)
    {
        // Every case writes the name Odd, so later imports are numbered. That is why the checks
        // compare against back().name.
        const auto file = writeExchangeFile ("odd", juce::String ("<VelloranPreset name=\"Odd\" state=\"") + c.state + "\"/>");
        ASSERT_TRUE (manager->importPreset (file)) << c.what;
        EXPECT_EQ (manager->userPresets.back().state, "") << c.what;
        // The import made the new preset current. Loading it must leave every parameter as it was
        // after loading index 2.
        manager->loadPreset (manager->currentIndex);
        EXPECT_EQ (manager->currentPresetName(), manager->userPresets.back().name) << c.what;
        for (int i = 0; i < kNumParams; ++i)
            EXPECT_EQ (raw (static_cast<Param> (i)), before[static_cast<size_t> (i)])
                << c.what << ": loading it changed " << paramId (static_cast<Param> (i));
    }

    // A fresh manager reading the same state shows that all three presets reached the user preset
    // file despite their empty states.
    PresetManager reread (state, "Brackenvox");
    EXPECT_EQ (reread.userPresets.size(), std::size (cases)) << "every one reads back from the file";
}

TEST_F (PresetExchangeTest, ABrokenImportFileChangesNothing)
{
    struct Case { const char* what; const char* text; };
    // The root name is matched case by case, and a non-empty name and state are required. A
    // missing product is not among the failures.
    const Case cases[] = {
        { "not XML", "this is not a preset" },
        { "another root", "<UserPresets name=\"A\" state=\"&lt;Brackenvox/&gt;\"/>" },
        { "root in another case", "<velloranpreset name=\"A\" state=\"&lt;Brackenvox/&gt;\"/>" },
        { "no name", "<VelloranPreset state=\"&lt;Brackenvox/&gt;\"/>" },
        { "empty name", "<VelloranPreset name=\"\" state=\"&lt;Brackenvox/&gt;\"/>" },
        { "no state", "<VelloranPreset name=\"A\" product=\"Brackenvox\"/>" },
        { "empty state", "<VelloranPreset name=\"A\" state=\"\"/>" },
    };

    auto manager = makeManager();
    // Index 1 is loaded so that an unchanged current index can be checked after each failed
    // import.
    manager->loadPreset (1);
    ChangeCounter changes (*manager);
    changes.take();

    for (const auto& c : cases)
    {
        EXPECT_FALSE (manager->importPreset (writeExchangeFile ("broken", c.text))) << c.what;
        EXPECT_TRUE (manager->userPresets.empty()) << c.what;
        EXPECT_EQ (manager->currentIndex, 1) << c.what;
        // No failed import may create the user preset file.
        EXPECT_FALSE (presetFile().exists()) << c.what;
        EXPECT_EQ (changes.take(), 0) << c.what;
    }

    EXPECT_FALSE (manager->importPreset (folder.getChildFile ("does-not-exist.vlpreset")));
}

TEST_F (PresetExchangeTest, AnImportedPresetBecomesCurrentWithoutBeingApplied)
{
    auto manager = makeManager();
    manager->loadPreset (0);
    // Copies factory preset 10 as user preset Boss. It is exported, then deleted, so the import
    // adds it back without a clash.
    manager->copyToUser (10, "Boss");
    const auto file = exchangeFile ("boss");
    ASSERT_TRUE (manager->exportPreset (kNumFactory, file));
    manager->deletePreset (kNumFactory);
    manager->loadPreset (0);
    // Changes the gate after loading preset 0, so the live state differs from Boss's.
    setPlain (Gate, 0.45f);
    const auto before = manager->captureXml();
    ChangeCounter changes (*manager);
    changes.take();

    ASSERT_TRUE (manager->importPreset (file));

    EXPECT_EQ (manager->captureXml(), before);
    // The currentPreset property keeps preset 0's name, because the imported state is not applied
    // even though currentIndex now points at Boss.
    EXPECT_EQ (currentPresetProperty(), "The Dead Rock");
    EXPECT_EQ (manager->currentIndex, kNumFactory);
    EXPECT_EQ (manager->currentPresetName(), "Boss");
    EXPECT_FALSE (manager->modified);
    // The import sends exactly one change notification.
    EXPECT_EQ (changes.take(), 1);

    PresetManager reread (state, "Brackenvox");
    ASSERT_EQ (reread.userPresets.size(), 1u);
    EXPECT_EQ (reread.userPresets[0].name, "Boss");

    // Loading it afterwards applies it.
    manager->loadPreset (kNumFactory);
    // These values come from factory preset 10, which Boss copied.
    EXPECT_FLOAT_EQ (raw (Gate), 0.2f);
    EXPECT_FLOAT_EQ (raw (Hpf), 100.0f);
}
