// What the plug-in writes it reads back, at any size: the longest names reach every file and
// state, a change that would make the user preset file larger than its reader takes is refused
// without losing anything, and imports of names of a million characters are all kept.
#include "PresetTestSupport.h"
#include "io/OutsideXml.h"
#include "io/PresetName.h"
#include "presets/UserPresetList.h"
#include "support/ExchangeFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
class PresetFileSize : public PresetTest
{
protected:
    static juce::File exchangeFile() { return TestEnvironment::home().getChildFile ("size.vlpreset"); }

    static juce::MemoryBlock fileBytes()
    {
        juce::MemoryBlock bytes;
        presetFile().loadFileAsData (bytes);
        return bytes;
    }

    static juce::StringArray namesIn (const std::vector<PresetManager::UserPreset>& presets)
    {
        juce::StringArray names;
        for (const auto& preset : presets)
            names.add (preset.name);
        return names;
    }

    // How a save that the file could not hold fails.
    static juce::String refusal (const juce::String& reason)
    {
        return "Could not write " + presetFile().getFullPathName() + ": " + reason + ".";
    }

    static void writeList (const UserPresetList::Presets& list)
    {
        const auto document = UserPresetList::documentOf (list);
        presetFolder().createDirectory();
        ASSERT_TRUE (presetFile().replaceWithData (document.getData(), document.getSize()));
    }
};
} // namespace

// Names as long as a name may be, of the characters that cost the most bytes as XML: SAVE AS,
// a state that names the preset (SAVE after loading it), EXPORT, IMPORT, the host's state and a
// new instance reading the file all keep them whole. A longer name is cut where it enters.
TEST_F (PresetFileSize, TheLongestNamesReadBackFromEveryFileAndState)
{
    struct Case
    {
        const char* what;
        juce::String typed;
        juce::String kept;
    };
    const auto longest = [] (const char* character) { return juce::String::repeatedString (juce::CharPointer_UTF8 (character), PresetName::kMaxLength); };
    const Case cases[] = {
        { "quotes (6 bytes each as XML, 10 once more)", longest ("\""), longest ("\"") },
        { "U+10FFFD (10 bytes each as XML, 14 once more)", longest ("\xf4\x8f\xbf\xbd"), longest ("\xf4\x8f\xbf\xbd") },
        { "letters, half as many again", juce::String::repeatedString ("ab", PresetName::kMaxLength * 3 / 4), juce::String::repeatedString ("ab", PresetName::kMaxLength / 2) },
    };

    for (const auto& c : cases)
    {
        SetUp();
        auto manager = makeManager();
        ASSERT_TRUE (manager->saveAsNew (c.typed).wasOk()) << c.what;
        EXPECT_EQ (manager->currentPresetName(), c.kept) << c.what;

        manager->loadPreset (manager->currentIndex);
        ASSERT_TRUE (manager->saveCurrentPreset().wasOk()) << c.what;
        ASSERT_TRUE (manager->userPresets[0].state.contains ("currentPreset")) << c.what;

        exchangeFile().deleteFile();
        ASSERT_TRUE (manager->exportPreset (manager->currentIndex, exchangeFile()).wasOk()) << c.what;
        const auto imported = manager->importPreset (exchangeFile());
        ASSERT_TRUE (imported.added && imported.saved.wasOk()) << c.what << ": " << imported.saved.getErrorMessage();

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        BrackenvoxAudioProcessor restored;
        restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_EQ (restored.apvts.state.getProperty (PresetManager::kCurrentPresetProperty).toString(), c.kept) << c.what;

        PresetManager reread (state, "Brackenvox");
        ASSERT_EQ (reread.userPresets.size(), 2u) << c.what;
        EXPECT_EQ (reread.userPresets[0].name, c.kept) << c.what;
        EXPECT_EQ (reread.userPresets[1].name, c.kept + " (2)") << c.what;
        EXPECT_EQ (reread.userPresets[0].state, manager->userPresets[0].state) << c.what;
        EXPECT_EQ (reread.userPresets[1].state, manager->userPresets[1].state) << c.what;
    }
}

// A file that a change would make larger than its reader takes (in bytes, or in presets) is left
// as it is: the change fails with the reason, the list, the current preset, its modified mark and
// the live parameters stay, and a new instance reads every preset. A change that makes the file
// smaller still goes through.
TEST_F (PresetFileSize, AChangeThatWouldOutgrowTheFileIsRefusedAndLosesNothing)
{
    const auto realState = PresetManager::captureStateXml (state);

    struct Case
    {
        const char* what;
        std::function<UserPresetList::Presets()> list;
        juce::String reason;
        bool everyChange; // COPY and IMPORT too, not only SAVE AS (each reads and writes the whole file)
    };
    const Case cases[] = {
        { "1,000 bytes below the largest file",
          [&]
          {
              UserPresetList::Presets list { { "Keep", realState }, { "Filler", {} } };
              const auto empty = UserPresetList::documentOf (list).getSize();
              list[1].state = juce::String::repeatedString ("x", static_cast<int> (UserPresetList::kMaxFileBytes - 1000 - empty));
              return list;
          },
          "the preset file would be larger than 64 MB", false },
        { "the most presets a file holds",
          [&]
          {
              UserPresetList::Presets list { { "Keep", realState } };
              for (int i = 1; i < UserPresetList::kMaxPresets; ++i)
                  list.push_back ({ "p" + juce::String (i), "s" });
              return list;
          },
          "the preset file would hold more than 99999 presets", true },
    };

    ASSERT_TRUE (writeExchangeFile (exchangeFile(), "Imported", realState));

    for (const auto& c : cases)
    {
        SetUp();
        writeList (c.list());
        const auto before = fileBytes();
        auto manager = makeManager();
        manager->loadPreset (kNumFactory); // "Keep"
        setPlain (Gate, 0.45f);
        ASSERT_TRUE (waitUntilModified (*manager)) << c.what;
        auto names = namesIn (manager->userPresets);
        const auto live = manager->captureXml();

        const auto expectNothingChanged = [&] (const char* step)
        {
            EXPECT_TRUE (fileBytes() == before) << c.what << ", " << step << ": the file changed";
            EXPECT_EQ (namesIn (manager->userPresets), names) << c.what << ", " << step;
            EXPECT_EQ (manager->currentIndex, kNumFactory) << c.what << ", " << step;
            EXPECT_TRUE (manager->modified) << c.what << ", " << step;
            EXPECT_EQ (manager->captureXml(), live) << c.what << ", " << step << ": the live state changed";
        };

        EXPECT_EQ (manager->saveAsNew ("New").getErrorMessage(), refusal (c.reason)) << c.what;
        expectNothingChanged ("SAVE AS");

        if (c.everyChange)
        {
            EXPECT_EQ (manager->copyToUser (3, "Copy").getErrorMessage(), refusal (c.reason)) << c.what;
            expectNothingChanged ("COPY");
        }

        if (c.everyChange)
        {
            const auto imported = manager->importPreset (exchangeFile());
            EXPECT_FALSE (imported.added) << c.what;
            EXPECT_EQ (imported.saved.getErrorMessage(), refusal (c.reason)) << c.what;
            expectNothingChanged ("IMPORT");
        }

        ASSERT_TRUE (manager->deletePreset (kNumFactory).wasOk()) << c.what;
        PresetManager reread (state, "Brackenvox");
        names.remove (0);
        EXPECT_EQ (namesIn (reread.userPresets), names) << c.what << ": after DELETE";
    }
}

// Seventy exchange files, each with a name of a million characters: every import is either kept
// or reported as failed, and a new instance lists every preset kept, after the three that were
// there. Names are cut to the longest a name may be, so all seventy fit.
TEST_F (PresetFileSize, SeventyImportsOfMillionCharacterNamesAreAllKept)
{
    auto manager = makeManager();
    for (const auto* name : { "One", "Two", "Three" })
        ASSERT_TRUE (manager->saveAsNew (name).wasOk());

    const auto million = juce::String::repeatedString ("n", 1000000);
    const auto stateText = manager->captureXml();

    juce::StringArray kept;
    int refused = 0;
    for (int i = 0; i < 70; ++i)
    {
        const auto name = juce::String (i) + " " + million;
        ASSERT_TRUE (writeExchangeFile (exchangeFile(), name, stateText));

        const auto imported = manager->importPreset (exchangeFile());
        if (imported.added)
        {
            EXPECT_TRUE (imported.saved.wasOk()) << "import " << i << ": " << imported.saved.getErrorMessage();
            kept.add (manager->currentPresetName());
        }
        else
        {
            EXPECT_TRUE (imported.saved.failed()) << "import " << i << " was neither kept nor reported";
            ++refused;
        }
    }
    EXPECT_EQ (kept.size(), 70);
    EXPECT_EQ (kept[0], (juce::String ("0 ") + million).substring (0, PresetName::kMaxLength));

    const auto file = OutsideXml::parseFile (presetFile(), OutsideXml::kMaxDocumentBytes);
    ASSERT_NE (file, nullptr) << "the file no longer reads";

    PresetManager reread (state, "Brackenvox");
    juce::StringArray expected { "One", "Two", "Three" };
    expected.addArray (kept);
    EXPECT_EQ (namesIn (reread.userPresets), expected);
}
