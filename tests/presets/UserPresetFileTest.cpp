#include "PresetTestSupport.h"
#include "SmallDisk.h"

#include <cstring>
#include <functional>
#include <vector>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
std::unique_ptr<juce::XmlElement> readXml (const juce::File& file) { return juce::XmlDocument::parse (file); }

// The names of the presets in a user preset file, in file order, joined by ", ".
juce::String namesIn (const juce::File& file)
{
    juce::StringArray names;
    if (const auto xml = readXml (file))
        for (auto* preset : xml->getChildIterator())
            names.add (preset->getStringAttribute ("name"));
    return names.joinIntoString (", ");
}

juce::String namesShownBy (const PresetManager& manager)
{
    juce::StringArray names;
    for (const auto& preset : manager.userPresets)
        names.add (preset.name);
    return names.joinIntoString (", ");
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

// The same bytes (the framework's own comparison hands empty blocks' null pointers to memcmp).
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

// Writes over a file where it is, as a writer that went ahead without the lock may do at any moment.
void overwriteMeanwhile (const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    out.setPosition (0);
    out.truncate();
    out.writeText (text, false, false, nullptr);
}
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
    const juce::String awkward = "<?xml version=\"1.0\"?>\r\n<Brackenvox currentPreset=\"Say &quot;Hi&quot; &lt;now&gt; &amp; 'then'&#13;&#10;next\">\r\n"
                                 "  <PARAM id=\"gate\" value=\"0.5\"/>\n\ttab\r\n</Brackenvox>\r\n";
    juce::String stored;
    {
        // The awkward preset reaches the file through an import, which writes it like any other.
        const auto exchange = TestEnvironment::home().getChildFile ("awkward.vlpreset");
        juce::XmlElement exported ("VelloranPreset");
        exported.setAttribute ("name", "Line \"quoted\" <odd> & more");
        exported.setAttribute ("state", awkward);
        ASSERT_TRUE (exported.writeTo (exchange));

        auto manager = makeManager();
        ASSERT_TRUE (manager->importPreset (exchange));
        stored = manager->userPresets.back().state;
        manager->saveAsNew ("Last");
    }

    PresetManager reread (state, "Brackenvox");
    ASSERT_EQ (reread.userPresets.size(), 2u);
    EXPECT_EQ (reread.userPresets[0].name, "Line \"quoted\" <odd> & more");
    EXPECT_EQ (reread.userPresets[0].state, stored);

    // The state as the plug-in writes it (its declaration, line breaks between its elements), with
    // the awkward name in it.
    EXPECT_TRUE (stored.startsWith ("<?xml") && stored.contains ("\r\n")) << stored;
    const auto document = juce::XmlDocument::parse (stored);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("currentPreset"), "Say \"Hi\" <now> & 'then'\r\nnext");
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

TEST_F (PresetTest, ASaveTheFileDidNotTakeChangesNothingSaysWhyAndIsWrittenWithTheNextOne)
{
    struct Case
    {
        const char* what;
        bool fileWithOld;                // the file holds the preset "Old" at the start
        std::function<void()> breakIt;   // after that
        std::function<void()> mendIt;
        std::function<juce::File()> written; // the file the failure names and the next save writes
        juce::String reason;                 // how the sentence ends (the system's own words may follow)
        std::function<juce::File()> inTheWay = nullptr; // what stays as it was, when not that file
    };

    const auto theFile = [] { return presetFile(); };

    std::vector<Case> cases {
        { "a read-only file", true, [] { presetFile().setReadOnly (true); }, [] { presetFile().setReadOnly (false); }, theFile,
          "the file is read-only." },
        { "a plain file where the folder should be", false,
          [] { presetFolder().deleteRecursively(); presetFolder().replaceWithText ("in the way"); },
          [] { presetFolder().deleteFile(); }, theFile, "its folder could not be made (", [] { return presetFolder(); } },
    };

   #if ! JUCE_WINDOWS
    // Windows lets anyone with the right add files to a folder marked read-only.
    cases.push_back ({ "a folder that takes no new files and holds no preset file", false, [] { presetFolder().setReadOnly (true); },
                       [] { presetFolder().setReadOnly (false); }, theFile, "the folder it is in is read-only." });

    // A link whose target lies in a folder that does not exist (a synced drive not mounted, say).
    const auto unmounted = [] { return TestEnvironment::home().getChildFile ("unmounted/presets.xml"); };
    cases.push_back ({ "a link into a folder that does not exist", false,
                       [unmounted]
                       {
                           unmounted().getParentDirectory().deleteRecursively();
                           symlink (unmounted().getFullPathName().toRawUTF8(), presetFile().getFullPathName().toRawUTF8());
                       },
                       [unmounted] { unmounted().getParentDirectory().createDirectory(); }, unmounted,
                       "the folder it goes in does not exist." });

    // Anything but a file or folder where the lock file goes: nobody can hold a lock on it.
    cases.push_back ({ "a pipe where the lock file goes", true,
                       [] { mkfifo (presetFolder().getChildFile ("Brackenvox-presets.xml.lock").getFullPathName().toRawUTF8(), 0600); },
                       [] { presetFolder().getChildFile ("Brackenvox-presets.xml.lock").deleteFile(); }, theFile,
                       "it could not be locked (invalid argument)." });
   #endif

    for (const auto& c : cases)
    {
        SetUp();
        if (c.fileWithOld)
            writePresetFile ("<UserPresets><Preset name=\"Old\" state=\"\"/></UserPresets>");
        else
            presetFolder().createDirectory();
        c.breakIt();
        const auto watched = c.inTheWay != nullptr ? c.inTheWay() : c.written();
        const auto before = bytesOf (watched);
        const auto old = juce::String (c.fileWithOld ? "Old, " : "");

        auto manager = makeManager();
        const auto first = manager->saveAsNew ("First");
        const auto second = manager->saveAsNew ("Second");

        EXPECT_TRUE (first.failed() && second.failed()) << c.what << ": a save the file did not take was said to be saved";
        EXPECT_TRUE (first.getErrorMessage().startsWith ("Could not write " + c.written().getFullPathName() + ": " + c.reason))
            << c.what << ": " << first.getErrorMessage();
        EXPECT_TRUE (sameBytes (bytesOf (watched), before)) << c.what << ": the file changed";
        EXPECT_EQ (namesShownBy (*manager), old + "First, Second") << c.what << ": the list shown lost a change";

        c.mendIt();
        EXPECT_TRUE (manager->saveAsNew ("Third").wasOk()) << c.what;
        EXPECT_EQ (namesIn (c.written()), old + "First, Second, Third") << c.what << ": the changes kept were not written";
        EXPECT_EQ (namesShownBy (*manager), old + "First, Second, Third") << c.what;
    }
}

TEST_F (PresetTest, AFileAnotherWriterChangedBetweenTheReadAndTheReplaceIsReadAgain)
{
    // Another writer that waited out a holder that never let go may write at any moment; this
    // one's change is then made to what the file holds now. Both ways of writing: a new file moved
    // over the old one, and, in a folder that takes no new files, the file rewritten in place
    // (Windows lets anyone with the right add files to a folder marked read-only).
   #if JUCE_WINDOWS
    for (const auto inPlace : { false })
   #else
    for (const auto inPlace : { false, true })
   #endif
    {
        const auto how = juce::String (inPlace ? "written in place" : "replaced");
        SetUp();
        writePresetFile ("as read");
        if (inPlace)
            presetFolder().setReadOnly (true);

        UserPresetFile file (presetFile());
        juce::StringArray seen;
        const auto changed = file.rewrite ([&] (const std::optional<juce::MemoryBlock>& current)
        {
            seen.add (current.has_value() ? current->toString() : "(nothing)");
            if (seen.size() == 1)
                overwriteMeanwhile (presetFile(), "written meanwhile");
            return UserPresetFile::Rewrite { bytesOf (seen[seen.size() - 1] + " + mine"), false };
        });

        EXPECT_TRUE (changed.wasOk()) << how << ": " << changed.getErrorMessage();
        EXPECT_EQ (seen.joinIntoString (" | "), "as read | written meanwhile") << how;
        EXPECT_EQ (presetFile().loadFileAsString(), "written meanwhile + mine") << how;
        EXPECT_EQ (filesBesideTheLocks (presetFolder()), "Brackenvox-presets.xml") << how;

        // Changed before every write: after a few rounds the change gives up, says so, and the
        // file keeps what the other writer wrote.
        int rounds = 0;
        const auto outrun = file.rewrite ([&] (const std::optional<juce::MemoryBlock>&)
        {
            overwriteMeanwhile (presetFile(), "theirs " + juce::String (++rounds));
            return UserPresetFile::Rewrite { bytesOf ("mine"), false };
        });
        EXPECT_EQ (outrun.getErrorMessage(), "Could not write " + presetFile().getFullPathName() + ": other instances kept changing it.") << how;
        EXPECT_GT (rounds, 1) << how;
        EXPECT_EQ (presetFile().loadFileAsString(), "theirs " + juce::String (rounds)) << how;
        EXPECT_EQ (filesBesideTheLocks (presetFolder()), "Brackenvox-presets.xml") << how;
        presetFolder().setReadOnly (false);
    }
}

TEST_F (PresetTest, NewFilesLeftByAKilledSaveAreRemovedByTheNextSaveAndNoOtherFile)
{
    writePresetFile ("<UserPresets/>");
    const char* leftovers[] = { "Brackenvox-presets.xml.saving-0123456789abcdef" };
    // Names like an earlier version's temporary files (<name>_temp<hex><extension>) are the user's.
    std::vector<const char*> kept { "Brackenvox-presets.xml.saving-notes", "Brackenvox-presets.xml.saving-0123456789abcdef0",
                                    "Brackenvox-presets_temp5e0c1a.xml", "Brackenvox-presets_temp.xml",
                                    "Brackenvox-presets_tempo.xml", "Other.xml.saving-0123456789abcdef" };
    // Where names differ in case only (Linux), capital hex digits are not the writer's either; on
    // Windows and macOS that name is the leftover itself.
    if (juce::File::areFileNamesCaseSensitive())
        kept.push_back ("Brackenvox-presets.xml.saving-0123456789ABCDEF");
    for (auto* name : leftovers)
        ASSERT_TRUE (presetFolder().getChildFile (name).replaceWithText ("<UserPresets><Preset name=\"cut"));
    for (auto* name : kept)
        ASSERT_TRUE (presetFolder().getChildFile (name).replaceWithText ("the user's own"));

    auto manager = makeManager();
    ASSERT_TRUE (manager->saveAsNew ("New").wasOk());

    for (auto* name : leftovers)
        EXPECT_FALSE (presetFolder().getChildFile (name).exists()) << name << " was left";
    for (auto* name : kept)
        EXPECT_TRUE (presetFolder().getChildFile (name).exists()) << name << " was removed";
}

#if JUCE_LINUX
TEST_F (PresetTest, AFullDiskLeavesTheFileAsItWasSaysSoAndTheNextSaveWritesEverything)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Only root can mount the small file system this test fills (CI runs the suite as root).";

    struct Case
    {
        const char* what;
        bool inPlace;          // the folder takes no new files
        bool unreadable;       // the file holds something other than presets (copied aside before the first write)
        juce::int64 freeBytes; // room left; -1: all but one page of what the file takes now
    };

    const Case cases[] = {
        { "no room at all", false, false, 0 },
        { "8 KiB free", false, false, 8192 },
        { "room for all but one page of the file as it is", false, false, -1 },
        { "no room at all, in a folder that takes no new files", true, false, 0 },
        { "4 KiB free, in a folder that takes no new files", true, false, 4096 },
        { "an unreadable file and no room to copy it aside", false, true, 0 },
    };

    constexpr auto kPage = SmallDisk::kPage;
    const juce::String tooLong = "Too Much " + juce::String::repeatedString ("x", 3 * static_cast<int> (kPage));

    for (const auto& c : cases)
    {
        SetUp();
        const SmallDisk disk (presetFolder());
        if (! disk.isMounted())
            GTEST_SKIP() << "Mounting a small tmpfs failed (" << disk.whyNotMounted() << "): a full disk is not tested here.";

        juce::StringArray held;
        if (c.unreadable)
        {
            writePresetFile (juce::String::repeatedString ("<UserPresets><Preset name=\"cut off", 500));
        }
        else
        {
            auto writer = makeManager();
            for (int i = 0; i < 10; ++i)
            {
                setPlain (Gate, 0.05f * static_cast<float> (i));
                ASSERT_TRUE (writer->saveAsNew ("Preset " + juce::String (i)).wasOk()) << c.what;
                held.add ("Preset " + juce::String (i));
            }
        }
        const auto before = bytesOf (presetFile());

        // Everything else is taken by a filler file, but the room asked for.
        const auto freeBytes = c.freeBytes >= 0 ? c.freeBytes : (static_cast<juce::int64> (before.getSize()) + kPage - 1) / kPage * kPage - kPage;
        ASSERT_TRUE (disk.fillLeaving (freeBytes)) << c.what;
        if (c.inPlace)
            presetFolder().setReadOnly (true);

        auto manager = makeManager();
        const auto tooMuch = manager->saveAsNew (tooLong);

        EXPECT_TRUE (tooMuch.failed()) << c.what << ": the save was said to be saved";
        EXPECT_TRUE (tooMuch.getErrorMessage().contains ("the disk is full")) << c.what << ": " << tooMuch.getErrorMessage();
        EXPECT_TRUE (sameBytes (bytesOf (presetFile()), before)) << c.what << ": the file changed";
        EXPECT_EQ (filesBesideTheLocks (presetFolder()), "Brackenvox-presets.xml, filler") << c.what << ": a new file was left";
        EXPECT_EQ (manager->userPresets.size(), static_cast<size_t> (held.size() + 1)) << c.what;

        // Room again: the next save writes what the full disk refused too.
        presetFolder().setReadOnly (false);
        disk.filler().deleteFile();
        if (c.inPlace)
            presetFolder().setReadOnly (true);
        EXPECT_TRUE (manager->saveAsNew ("After").wasOk()) << c.what;
        held.add (tooLong);
        held.add ("After");
        EXPECT_EQ (namesIn (presetFile()), held.joinIntoString (", ")) << c.what;
        if (c.unreadable)
        {
            EXPECT_TRUE (sameBytes (bytesOf (presetFolder().getChildFile ("Brackenvox-presets.xml.bak")), before)) << c.what;
        }
        presetFolder().setReadOnly (false);
    }
}
#endif
