/*
 * Tests for PresetManager that build a processor's parameter state through the PresetTest fixture,
 * then load, restore, save, copy and delete presets. Each test checks currentIndex, the modified
 * flag, the live state captured as XML and how many change messages arrive. Indexes below
 * kNumFactory name factory presets; the indexes from kNumFactory on name user presets in file
 * order. ChangeCounter::take dispatches pending messages, so a test takes once before the step it
 * measures to drop earlier announcements.
 */
#include "PresetTestSupport.h"

namespace
{
// Builds the text of a user preset file: a UserPresets root with one Preset child per name, in the
// given order. For example, { "Alpha", "Beta" } gives two children, read back as user presets 0
// and 1.
juce::String userFileWith (std::initializer_list<const char*> names)
{
    juce::XmlElement root ("UserPresets");
    for (auto* name : names)
    {
        auto* child = root.createNewChildElement ("Preset");
        child->setAttribute ("name", name);
        // Each state is a bare Brackenvox element holding only currentPreset, so a test reading
        // this file checks the listing, not parameter values.
        child->setAttribute ("state", juce::String ("<Brackenvox currentPreset=\"") + name + "\"/>");
    }
    return root.toString();
}
} // namespace

TEST_F (PresetTest, ConstructionReadsTheUserFileAndAnnouncesNothing)
{
    writePresetFile (userFileWith ({ "Alpha", "Beta" }));

    // Made directly instead of through makeManager, so no factory presets are registered; that is
    // why factoryPresets is empty below.
    PresetManager manager (state, "Brackenvox");
    // The listener is added after construction and take dispatches what is pending, so an
    // announcement made while constructing would still be counted here.
    ChangeCounter changes (manager);

    ASSERT_EQ (manager.userPresets.size(), 2u);
    EXPECT_EQ (manager.userPresets[0].name, "Alpha");
    EXPECT_EQ (manager.userPresets[1].name, "Beta");
    EXPECT_TRUE (manager.factoryPresets.empty());
    EXPECT_EQ (manager.currentIndex, 0);
    EXPECT_FALSE (manager.modified);
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (PresetTest, FactoryPresetsAreRegisteredInTableOrder)
{
    auto manager = makeManager();
    ASSERT_EQ (manager->factoryPresets.size(), static_cast<size_t> (kNumFactory));
    for (int i = 0; i < kNumFactory; ++i)
    {
        EXPECT_EQ (manager->presetName (i), FactoryPresets::kPresets[static_cast<size_t> (i)].name) << "index " << i;
        EXPECT_TRUE (manager->isFactoryPreset (i));
    }
    // Both ends just outside the factory range: -1 and the first user index. With no user presets,
    // presetName (kNumFactory) is empty.
    EXPECT_FALSE (manager->isFactoryPreset (-1));
    EXPECT_FALSE (manager->isFactoryPreset (kNumFactory));
    EXPECT_EQ (manager->presetName (kNumFactory), "");
}

TEST_F (PresetTest, LoadPresetOutsideBothListsChangesNothing)
{
    writePresetFile (userFileWith ({ "Alpha" }));
    auto manager = makeManager();
    // A valid load first, so currentIndex holds a known value that the invalid loads must keep.
    manager->loadPreset (2);
    ChangeCounter changes (*manager);
    setPlain (Gate, 0.9f);
    const auto before = manager->captureXml();
    // Clears the flag and drains messages after the knob turn, so any later change is the invalid
    // load's doing.
    manager->modified = false;
    changes.take();

    // With one user preset the valid indexes are 0 to kNumFactory, so kNumFactory + 1 is the first
    // index past both lists.
    for (int index : { -1, kNumFactory + 1, 1000 })
    {
        manager->loadPreset (index);
        EXPECT_EQ (manager->currentIndex, 2) << "index " << index;
        EXPECT_FALSE (manager->modified) << "index " << index;
        EXPECT_EQ (manager->captureXml(), before) << "index " << index;
        EXPECT_EQ (changes.take(), 0) << "index " << index;
    }
}

TEST_F (PresetTest, LoadPresetAppliesRecordsAndAnnouncesOnce)
{
    auto manager = makeManager();
    ChangeCounter changes (*manager);
    // Set beforehand so the load is seen clearing it.
    manager->modified = true;

    manager->loadPreset (7); // "Trailer Voice"

    EXPECT_EQ (manager->currentIndex, 7);
    EXPECT_EQ (currentPresetProperty(), "Trailer Voice");
    EXPECT_EQ (manager->currentPresetName(), "Trailer Voice");
    EXPECT_FALSE (manager->modified);
    EXPECT_FLOAT_EQ (raw (Hpf), 400.0f);
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (PresetTest, LoadingAUserPresetReplacesTheStateAndNamesTheLoadedPreset)
{
    auto manager = makeManager();
    manager->loadPreset (4); // "Crypt Slap": its name travels in the captured state
    setPlain (Gate, 0.77f);
    // Captures the live state, Gate at 0.77 included, as the first user preset at index
    // kNumFactory.
    manager->saveAsNew ("Mine");
    manager->loadPreset (0);
    // Loading a factory preset must move Gate, or the check after the user load would prove
    // nothing.
    ASSERT_NE (raw (Gate), 0.77f);

    ChangeCounter changes (*manager);
    changes.take();
    manager->loadPreset (kNumFactory);

    EXPECT_FLOAT_EQ (raw (Gate), 0.77f);
    // The stored state named "Crypt Slap", yet the property reads "Mine": the name comes from the
    // list entry, not from the stored state.
    EXPECT_EQ (currentPresetProperty(), "Mine");
    EXPECT_EQ (manager->currentIndex, kNumFactory);
    EXPECT_FALSE (manager->modified);
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (PresetTest, LoadedValuesWrittenLaterByTheParameterStateDoNotMarkModified)
{
    auto manager = makeManager();
    manager->saveAsNew ("Mine"); // the defaults, which differ from every factory preset

    for (int index : { 0, 10, kNumFactory, 3 })
    {
        manager->loadPreset (index);
        // The parameter state writes values into its tree on its own timer, which is what could
        // mark the preset modified, so the test waits for that write.
        ASSERT_TRUE (pumpUntil ([this] { return treeHoldsEveryValue(); })) << "after loading index " << index;
        state.copyState(); // a capture writes them too
        EXPECT_FALSE (manager->modified) << "after loading index " << index;
    }
}

TEST_F (PresetTest, AKnobTurnAfterALoadMarksModifiedAndTurningBackKeepsTheMark)
{
    auto manager = makeManager();
    manager->loadPreset (1);
    ASSERT_TRUE (pumpUntil ([this] { return treeHoldsEveryValue(); }));
    ChangeCounter changes (*manager);
    changes.take();
    const auto original = raw (Tone);

    setPlain (Tone, 0.9f);
    ASSERT_TRUE (pumpUntil ([this] { return treeHoldsEveryValue(); }));
    // A changed tree value after the load sets the flag and announces at least once.
    EXPECT_TRUE (manager->modified);
    EXPECT_GE (changes.take(), 1);

    // Turning back to the loaded value does not clear the flag, because values are not compared
    // with the preset.
    setPlain (Tone, original);
    ASSERT_TRUE (pumpUntil ([this] { return treeHoldsEveryValue(); }));
    EXPECT_TRUE (manager->modified);
}

TEST_F (PresetTest, RestoreFromStateFindsTheFirstPresetOfTheStoredName)
{
    // User indexes: "Crypt Slap" at kNumFactory, "Twin" at kNumFactory + 1 and + 2, "Solo" at
    // kNumFactory + 3.
    writePresetFile (userFileWith ({ "Crypt Slap", "Twin", "Twin", "Solo" }));

    struct Case { const char* stored; int expectedIndex; bool expectedModified; };
    const Case cases[] = {
        { "Garage Demon", 6, false },
        { "Crypt Slap", 4, false },              // the factory preset wins over the user one
        { "Twin", kNumFactory + 1, false },      // the first of two equal names
        { "Solo", kNumFactory + 3, false },
        { "solo", -1, true },                    // names match case-sensitively
        { "Deleted Long Ago", -1, true },
        { "", -1, true },
    };

    for (const auto& c : cases)
    {
        auto manager = makeManager();
        ChangeCounter changes (*manager);
        state.state.setProperty (PresetManager::kCurrentPresetProperty, c.stored, nullptr);
        // Starts opposite to the expected value, so each case shows restoreFromState setting the
        // flag.
        manager->modified = ! c.expectedModified;
        changes.take();

        manager->restoreFromState();

        EXPECT_EQ (manager->currentIndex, c.expectedIndex) << "stored \"" << c.stored << "\"";
        EXPECT_EQ (manager->modified, c.expectedModified) << "stored \"" << c.stored << "\"";
        // One announcement even when no preset matches and the index becomes -1.
        EXPECT_EQ (changes.take(), 1) << "stored \"" << c.stored << "\"";
    }
}

TEST_F (PresetTest, RestoreFromStateAppliesNothing)
{
    auto manager = makeManager();
    state.state.setProperty (PresetManager::kCurrentPresetProperty, "Arena Monster", nullptr);
    setPlain (Gate, 0.5f);
    const auto before = manager->captureXml();

    manager->restoreFromState();

    // "Arena Monster" is found at factory index 5.
    EXPECT_EQ (manager->currentIndex, 5);
    EXPECT_FALSE (manager->modified);
    // Only the index is found; Gate keeps the 0.5 set before the restore.
    EXPECT_EQ (manager->captureXml(), before);
}

TEST_F (PresetTest, SaveCurrentPresetOnAFactoryPresetSavesAUserCopy)
{
    auto manager = makeManager();
    manager->loadPreset (2);
    setPlain (Gate, 0.5f);
    const auto live = manager->captureXml();

    manager->saveCurrentPreset();

    ASSERT_EQ (manager->userPresets.size(), 1u);
    // A factory preset is never overwritten: a copy named with " (User)" appended holds the live
    // state.
    EXPECT_EQ (manager->userPresets[0].name, "Industrial Lead (User)");
    EXPECT_EQ (manager->userPresets[0].state, live);
    // With no earlier user presets, the copy lands at kNumFactory and becomes current.
    EXPECT_EQ (manager->currentIndex, kNumFactory);
    EXPECT_FALSE (manager->modified);
    EXPECT_TRUE (presetFile().existsAsFile());
}

TEST_F (PresetTest, SaveCurrentPresetOnAUserPresetReplacesItsStateInPlace)
{
    auto manager = makeManager();
    manager->saveAsNew ("First");
    manager->saveAsNew ("Second");
    manager->loadPreset (kNumFactory);
    setPlain (Widen, 0.3f);
    ChangeCounter changes (*manager);
    changes.take();

    manager->saveCurrentPreset();

    ASSERT_EQ (manager->userPresets.size(), 2u);
    EXPECT_EQ (manager->userPresets[0].name, "First");
    // The first preset keeps its name and takes the live state, Widen at 0.3 included.
    EXPECT_EQ (manager->userPresets[0].state, manager->captureXml());
    EXPECT_EQ (manager->currentIndex, kNumFactory);
    EXPECT_FALSE (manager->modified);
    EXPECT_EQ (changes.take(), 1);

    // A second manager on the same state reads the file again, so this shows the replacement
    // reached the disk.
    PresetManager reread (state, "Brackenvox");
    ASSERT_EQ (reread.userPresets.size(), 2u);
    EXPECT_EQ (reread.userPresets[0].state, manager->userPresets[0].state);
}

TEST_F (PresetTest, SaveCurrentPresetWithoutACurrentPresetDoesNothing)
{
    auto manager = makeManager();
    state.state.setProperty (PresetManager::kCurrentPresetProperty, "Unknown", nullptr);
    // An unknown stored name leaves currentIndex at -1 and modified true.
    manager->restoreFromState();
    ChangeCounter changes (*manager);
    changes.take();

    manager->saveCurrentPreset();

    EXPECT_TRUE (manager->userPresets.empty());
    EXPECT_EQ (manager->currentIndex, -1);
    EXPECT_TRUE (manager->modified);
    EXPECT_EQ (changes.take(), 0);
    // Nothing to save, so the folder is not created either.
    EXPECT_FALSE (presetFile().exists());
}

TEST_F (PresetTest, SaveAsNewKeepsDuplicateNamesAndMakesTheNewPresetCurrent)
{
    auto manager = makeManager();
    manager->saveAsNew ("Same");
    setPlain (Gate, 0.4f);
    // Set so the second save is seen clearing it.
    manager->modified = true;
    manager->saveAsNew ("Same");

    ASSERT_EQ (manager->userPresets.size(), 2u);
    EXPECT_EQ (manager->userPresets[0].name, "Same");
    EXPECT_EQ (manager->userPresets[1].name, "Same");
    EXPECT_NE (manager->userPresets[0].state, manager->userPresets[1].state);
    // The second "Same" sits at kNumFactory + 1 and is current.
    EXPECT_EQ (manager->currentIndex, kNumFactory + 1);
    EXPECT_FALSE (manager->modified);
}

TEST_F (PresetTest, CopyToUserStoresThePresetsValuesNotTheLiveOnes)
{
    auto manager = makeManager();
    manager->loadPreset (9);
    setPlain (Schtack, 0.123f); // an unsaved change

    manager->copyToUser (9, "Villain Copy");

    ASSERT_EQ (manager->userPresets.size(), 1u);
    const auto stored = juce::ValueTree::fromXml (manager->userPresets[0].state);
    const auto schtack = stored.getChildWithProperty ("id", paramId (Schtack));
    // 0.9 is Schtack's value in factory preset 9, not the live 0.123.
    EXPECT_FLOAT_EQ (static_cast<float> (schtack.getProperty ("value")), 0.9f);
    EXPECT_FLOAT_EQ (raw (Schtack), 0.9f); // the live change is replaced by the stored value
    EXPECT_EQ (manager->currentIndex, kNumFactory);
    EXPECT_FALSE (manager->modified);

    state.copyState(); // values the parameter state writes later
    EXPECT_FALSE (manager->modified);
}

TEST_F (PresetTest, CopyToUserOfAUserPresetCopiesItsStoredState)
{
    auto manager = makeManager();
    setPlain (Gate, 0.61f);
    manager->saveAsNew ("Stored");
    // The live value now differs from the stored 0.61.
    setPlain (Gate, 0.05f);

    manager->copyToUser (kNumFactory, "Copy");

    ASSERT_EQ (manager->userPresets.size(), 2u);
    // Copying a user preset applies its stored state, so Gate returns from 0.05 to 0.61.
    EXPECT_FLOAT_EQ (raw (Gate), 0.61f);
    EXPECT_EQ (manager->userPresets[1].state, manager->captureXml());
    EXPECT_EQ (manager->currentIndex, kNumFactory + 1);
}

TEST_F (PresetTest, CopyToUserWithoutAPresetStoresTheLiveState)
{
    auto manager = makeManager();
    setPlain (Gate, 0.33f);
    const auto live = manager->captureXml();

    // Index -1 names no preset, so the live state is copied and left as is.
    manager->copyToUser (-1, "Live");

    ASSERT_EQ (manager->userPresets.size(), 1u);
    EXPECT_EQ (manager->userPresets[0].state, live);
    EXPECT_FLOAT_EQ (raw (Gate), 0.33f);
}

TEST_F (PresetTest, DeletePresetClampsTheCurrentIndexWithoutApplyingAnything)
{
    const int f = kNumFactory;
    // For each case: user presets saved first, current index, deleted index, expected current
    // index and user count. For example, "the only user preset": one user at f, current f, delete
    // f leaves 0 users and current f - 1.
    struct Case { const char* what; int users; int current; int deleted; int expectedIndex; int expectedUsers; };
    const Case cases[] = {
        { "a factory preset is never deleted", 2, f, 3, f, 2 },
        { "an index past the lists is ignored", 2, f, f + 2, f, 2 },
        { "a negative index is ignored", 2, f, -1, f, 2 },
        { "the current preset: the next one moves in", 3, f + 1, f + 1, f + 1, 2 },
        { "the current last preset: the one before", 3, f + 2, f + 2, f + 1, 2 },
        { "the only user preset: the last factory preset", 1, f, f, f - 1, 0 },
        { "an earlier preset: the current preset stays current", 3, f + 1, f, f, 2 },
        { "no current preset: index 0", 2, -1, f, 0, 1 },
    };

    for (const auto& c : cases)
    {
        // The cases share one test, so the preset folder is removed again; otherwise the next
        // manager would read the previous case's saves from the file.
        SetUp();
        auto manager = makeManager();
        for (int i = 0; i < c.users; ++i)
            manager->saveAsNew ("User " + juce::String (i));
        // Set directly rather than by loading, so no state is applied before the delete.
        manager->currentIndex = c.current;
        manager->modified = true;
        const auto before = manager->captureXml();
        ChangeCounter changes (*manager);
        changes.take();
        manager->modified = true;

        manager->deletePreset (c.deleted);

        EXPECT_EQ (manager->currentIndex, c.expectedIndex) << c.what;
        EXPECT_EQ (static_cast<int> (manager->userPresets.size()), c.expectedUsers) << c.what;
        // Deleting never clears the flag or touches the live state.
        EXPECT_TRUE (manager->modified) << c.what;
        EXPECT_EQ (manager->captureXml(), before) << c.what;
        // A message only when a preset was actually removed.
        EXPECT_EQ (changes.take(), c.expectedUsers == c.users ? 0 : 1) << c.what;
    }
}

TEST_F (PresetTest, DeletingShiftsLaterUserPresetsAndRewritesTheFile)
{
    auto manager = makeManager();
    for (auto* name : { "A", "B", "C" })
        manager->saveAsNew (name);

    // Deletes "B"; "C" moves down to its index.
    manager->deletePreset (kNumFactory + 1);

    ASSERT_EQ (manager->userPresets.size(), 2u);
    EXPECT_EQ (manager->presetName (kNumFactory + 1), "C");
    // A new manager reads the rewritten file, which holds A and C in order.
    PresetManager reread (state, "Brackenvox");
    ASSERT_EQ (reread.userPresets.size(), 2u);
    EXPECT_EQ (reread.userPresets[0].name, "A");
    EXPECT_EQ (reread.userPresets[1].name, "C");
}

TEST_F (PresetTest, AStoredStateOfAnotherDocumentIsNotApplied)
{
    auto manager = makeManager();
    const auto before = manager->captureXml();

    // Texts that are not the parameter state's own document: another root, a user preset file, the
    // type in lower case, non-XML and empty text.
    const char* texts[] = {
        "<VelloranPreset name=\"x\" product=\"Brackenvox\" state=\"\"/>",
        "<UserPresets/>",
        "<brackenvox/>",
        "not xml at all",
        "",
    };
    for (auto* text : texts)
    {
        // Refused each time, with the state's type and values unchanged.
        EXPECT_FALSE (PresetManager::applyStateXml (state, text)) << text;
        EXPECT_EQ (state.state.getType().toString(), "Brackenvox") << text;
        EXPECT_EQ (manager->captureXml(), before) << text;
    }

    // Loading such a user preset still makes it current, but the state keeps its type.
    manager->userPresets.push_back ({ "Foreign", texts[0] });
    // Applying fails, yet the preset becomes current and the property takes its name.
    manager->loadPreset (kNumFactory);
    EXPECT_EQ (state.state.getType().toString(), "Brackenvox");
    EXPECT_EQ (manager->currentIndex, kNumFactory);
    EXPECT_EQ (currentPresetProperty(), "Foreign");

    // The processor still takes back its own saved state afterwards.
    juce::MemoryBlock blob;
    // Saved before Gate moves to 0.8; restoring gives back the value Gate had when the blob was
    // taken.
    processor.getStateInformation (blob);
    setPlain (Gate, 0.8f);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_FLOAT_EQ (raw (Gate), 0.0f);
}

TEST_F (PresetTest, ApplyStateXmlTakesTheParameterStatesOwnDocument)
{
    auto manager = makeManager();
    // Captures factory preset 8, then loads 0 so the apply has something to change.
    manager->loadPreset (8);
    const auto stored = manager->captureXml();
    manager->loadPreset (0);

    // Its own captured document is accepted and restores the captured state exactly.
    EXPECT_TRUE (PresetManager::applyStateXml (state, stored));
    EXPECT_EQ (manager->captureXml(), stored);
}
