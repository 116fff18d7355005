// Several plug-in instances, each with its own manager, sharing one user preset file.
#include "PresetTestSupport.h"
#include "support/ExchangeFile.h"

#include <algorithm>
#include <optional>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
using UserPreset = PresetManager::UserPreset;

// Builds the text used in failure messages: each name in quotes, joined by commas inside brackets.
// For example, presets "A own" and "B own" give ["A own", "B own"], and an empty list gives [].
juce::String describe (const std::vector<UserPreset>& list)
{
    juce::StringArray names;
    for (const auto& preset : list)
        names.add ("\"" + preset.name + "\"");
    return "[" + names.joinIntoString (", ") + "]";
}

// Reads the file straight from disk, apart from any manager. Each child element of the root
// becomes one preset, whatever its tag, taking its name and state attributes. A missing or
// unparsable file gives an empty list.
std::vector<UserPreset> presetsInFile (const juce::File& file)
{
    std::vector<UserPreset> presets;
    if (const auto xml = juce::XmlDocument::parse (file))
        for (auto* child : xml->getChildIterator())
            presets.push_back ({ child->getStringAttribute ("name"), child->getStringAttribute ("state") });
    return presets;
}

// std::equal with four iterators returns false when the sizes differ. So the two lists match only
// with the same length, the same order, and equal names and states at each position.
bool sameLists (const std::vector<UserPreset>& a, const std::vector<UserPreset>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const UserPreset& x, const UserPreset& y) { return x.name == y.name && x.state == y.state; });
}

// The current preset of a manager as what it is (name and stored state), or nothing.
std::optional<UserPreset> currentUserPreset (const PresetManager& manager)
{
    // A manager's index counts the factory presets first and the user presets after them, so
    // subtracting the factory count gives a position in userPresets. For example, with 5 factory
    // presets and currentIndex 6, the position is 1, the second user preset. An index of -1, or
    // any factory preset, gives a negative position and so nothing.
    const auto position = manager.currentIndex - static_cast<int> (manager.factoryPresets.size());
    if (position < 0 || position >= static_cast<int> (manager.userPresets.size()))
        return std::nullopt;
    // Returned by value, so the caller keeps this name and state even after a later refresh
    // rebuilds the manager's list.
    return manager.userPresets[static_cast<size_t> (position)];
}

// One plug-in instance: its own processor and the manager its window made.
struct Instance
{
    // Every Instance passes the same name, and the tests below rely on all of them reading and
    // writing the one preset file. Factory presets are registered after construction, so user
    // presets are indexed after them.
    explicit Instance (const juce::String& t) : tag (t)
    {
        manager = std::make_unique<PresetManager> (processor.apvts, "Brackenvox");
        FactoryPresets::registerAll (*manager);
    }

    // Takes a value in the parameter's own range and converts it to the normalised 0..1 range
    // before setting it, so the host is notified as for a user change.
    void setPlain (Param p, float value)
    {
        auto* parameter = processor.apvts.getParameter (paramId (p));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Walks the combined index space, factory presets first and then user presets, and returns the
    // first match. With two presets of the same name it finds the earlier one, and it returns -1
    // when none matches.
    int indexOf (const juce::String& name) const
    {
        for (int i = 0; i < static_cast<int> (manager->factoryPresets.size() + manager->userPresets.size()); ++i)
            if (manager->presetName (i) == name)
                return i;
        return -1;
    }

    // Labels the instance in messages and picks the values the actions set, "A" or "B".
    juce::String tag;
    // Declared before manager, so it is built first and destroyed after it; the manager is given
    // processor.apvts when it is made.
    BrackenvoxAudioProcessor processor;
    std::unique_ptr<PresetManager> manager;
};

class SharedUserFileTest : public PresetTest
{
protected:
    // Some tests make the preset folder or file read-only. Clearing that flag recursively lets the
    // next test's setup write there again.
    void TearDown() override { presetFolder().setReadOnly (false, true); }

    // A preset file holding one preset per name, each with its own state.
    static void writePresets (std::initializer_list<const char*> names)
    {
        // Each preset's state is captured from a fresh Instance with Gate set to 0.1, 0.2, 0.3 and
        // so on. Every preset written therefore has its own state, and the checks that compare
        // states can tell them apart.
        juce::XmlElement root ("UserPresets");
        float gate = 0.1f;
        for (auto* name : names)
        {
            // A new Instance for each name starts from default parameters, so Gate is the only
            // value that differs between the presets.
            Instance maker ("maker");
            maker.setPlain (Gate, gate);
            gate += 0.1f;
            auto* child = root.createNewChildElement ("Preset");
            child->setAttribute ("name", name);
            child->setAttribute ("state", maker.manager->captureXml());
        }
        writePresetFile (root.toString());
    }
};

// A preset exchange file, as another instance's EXPORT writes it.
juce::File exchangeFile (const juce::String& name, const juce::String& state)
{
    // Exchange files go in an "exchange" folder under the test home, one per name, with the
    // .vlpreset extension. The folder is created first so the write can succeed.
    const auto file = TestEnvironment::home().getChildFile ("exchange").getChildFile (name + ".vlpreset");
    file.getParentDirectory().createDirectory();
    // EXPECT rather than ASSERT, so a failed write is reported but the file is still returned.
    EXPECT_TRUE (writeExchangeFile (file, name, state));
    return file;
}

// What one instance does to the preset it shows, and what the file must then hold.
struct Action
{
    // Names the action in the sequence printed by failure messages.
    const char* what;
    // A plain function pointer, so only lambdas without captures fit here. The function makes the
    // change on the instance, then edits expected to match what the file must hold afterwards.
    void (*run) (Instance&, std::vector<UserPreset>& expected);
};

// Returns end() when no preset has the name. Every caller dereferences or erases the result, so
// each use requires the name to be present in expected.
std::vector<UserPreset>::iterator named (std::vector<UserPreset>& list, const juce::String& name)
{
    return std::find_if (list.begin(), list.end(), [&] (const UserPreset& p) { return p.name == name; });
}
} // namespace

// Runs every ordered pair of the five actions, 25 runs in all. A acts first, then B acts on a list
// it read before A's change. The test then checks the file, both menus and what each instance
// shows.
TEST_F (SharedUserFileTest, TwoInstancesChangingTheFileInTurnLoseNoPresetAndKeepTheirCurrentPreset)
{
    static const Action actions[] = {
        { "saves its preset",
          [] (Instance& self, std::vector<UserPreset>& expected)
          {
              // A and B set different values, so their saved states differ and can be told apart
              // in the file.
              self.setPlain (Widen, self.tag == "A" ? 0.25f : 0.75f);
              self.manager->saveCurrentPreset();
              // The expected entry takes the state the manager now captures, which is what saving
              // "own" must write.
              named (expected, self.tag + " own")->state = self.manager->captureXml();
          } },
        { "saves as a new preset",
          [] (Instance& self, std::vector<UserPreset>& expected)
          {
              self.setPlain (Tone, self.tag == "A" ? 0.2f : 0.8f);
              self.manager->saveAsNew (self.tag + " saved as");
              expected.push_back ({ self.tag + " saved as", self.manager->captureXml() });
          } },
        { "copies its preset",
          [] (Instance& self, std::vector<UserPreset>& expected)
          {
              // The copy must carry the state stored under the shown preset's name in the list, so
              // that state is read before the copy is made.
              const auto stored = named (expected, self.tag + " own")->state;
              self.manager->copyToUser (self.manager->currentIndex, self.tag + " copy");
              expected.push_back ({ self.tag + " copy", stored });
          } },
        { "deletes its preset",
          [] (Instance& self, std::vector<UserPreset>& expected)
          {
              // Each instance deletes only its own preset, so named always finds it in expected
              // here.
              self.manager->deletePreset (self.manager->currentIndex);
              expected.erase (named (expected, self.tag + " own"));
          } },
        { "imports a preset",
          [] (Instance& self, std::vector<UserPreset>& expected)
          {
              // A and B set different values, so their imported states differ.
              self.setPlain (Schtack, self.tag == "A" ? 0.3f : 0.6f);
              const auto live = self.manager->captureXml();
              // In a void function an ASSERT failure returns from that function only. When it
              // fails, the expected entry is not added and the outer loop goes on.
              ASSERT_TRUE (self.manager->importPreset (exchangeFile (self.tag + " imported", live)));
              expected.push_back ({ self.tag + " imported", live });
          } },
    };

    for (const auto& first : actions)
    {
        for (const auto& second : actions)
        {
            // The fixture already ran SetUp once before the test body; calling it again resets the
            // environment for each pair.
            SetUp();
            writePresets ({ "A own", "B own" });
            // Starting from the file as written makes the expected states match its stored text
            // exactly.
            auto expected = presetsInFile (presetFile());

            Instance a ("A"), b ("B");
            // Both load their presets before either acts, so B's list in memory predates A's
            // change.
            a.manager->loadPreset (a.indexOf ("A own"));
            b.manager->loadPreset (b.indexOf ("B own"));

            // A changes the file; B, which read it before, changes it next without looking again.
            first.run (a, expected);
            // Recorded right after A's own action and before B acts, so any change B causes to
            // what A shows is caught.
            const auto shownByA = currentUserPreset (*a.manager);
            second.run (b, expected);
            const auto shownByB = currentUserPreset (*b.manager);

            // Both open the preset menu.
            a.manager->refreshFromFile();
            b.manager->refreshFromFile();

            const auto sequence = juce::String ("A ") + first.what + ", then B " + second.what;
            const auto inFile = presetsInFile (presetFile());
            EXPECT_TRUE (sameLists (inFile, expected))
                << sequence << ": the file holds " << describe (inFile) << ", expected " << describe (expected);

            for (auto* instance : { &a, &b })
            {
                const auto& shownBefore = instance == &a ? shownByA : shownByB;
                const auto& list = instance->manager->userPresets;
                EXPECT_TRUE (sameLists (list, expected))
                    << sequence << ": " << instance->tag << "'s menu lists " << describe (list);

                // The preset each instance showed after its own change is still the one it shows,
                // unless the other instance changed or deleted it.
                const auto stillThere = shownBefore.has_value()
                                        && std::any_of (expected.begin(), expected.end(), [&] (const UserPreset& p)
                                                        { return p.name == shownBefore->name && p.state == shownBefore->state; });
                // For example, when A saves "A own" and B then saves "B own", A showed "A own"
                // with its new state. That entry is still expected in the file, so A must still
                // show it.
                const auto shownNow = currentUserPreset (*instance->manager);
                if (stillThere)
                {
                    EXPECT_TRUE (shownNow.has_value() && shownNow->name == shownBefore->name && shownNow->state == shownBefore->state)
                        << sequence << ": " << instance->tag << " showed \"" << shownBefore->name << "\" and now shows \""
                        << instance->manager->currentPresetName() << "\"";
                }
                else if (shownBefore.has_value())
                {
                    // When the shown preset is no longer in the file with the same name and state,
                    // the instance must show no preset at all, not whichever preset has moved into
                    // its index.
                    EXPECT_EQ (instance->manager->currentIndex, -1)
                        << sequence << ": " << instance->tag << " showed \"" << shownBefore->name
                        << "\", which the other changed, and now shows \"" << instance->manager->currentPresetName() << "\"";
                }
            }
        }
    }
}

// Both instances show the same preset, A acts on it, and B then acts without re-reading. The test
// checks the file's names in order, every saved state, what each instance shows and both menus.
TEST_F (SharedUserFileTest, BothInstancesChangingTheSamePresetKeepEverySavedVersion)
{
    // A and B both show "Shared". A goes first; B follows without having looked at the file.
    struct Case
    {
        const char* what;
        void (*first) (Instance&);
        void (*second) (Instance&);
        std::vector<const char*> fileHolds; // names in file order
        const char* currentOfA;             // "--": none; "Other": the factory preset before "Shared"
        const char* currentOfB;
    };

    // Different Gate values make A's and B's saved states different, so holds() can tell which
    // save reached the file.
    const auto save = [] (Instance& i)
    {
        i.setPlain (Gate, i.tag == "A" ? 0.21f : 0.67f);
        i.manager->saveCurrentPreset();
    };
    // Deletes whatever the instance shows, here "Shared".
    const auto erase = [] (Instance& i) { i.manager->deletePreset (i.manager->currentIndex); };
    // Only re-reads the file, changing nothing.
    const auto look = [] (Instance& i) { i.manager->refreshFromFile(); };

    // In the first case, for example, B's save of a preset A already rewrote is added as a second
    // "Shared" after A's, rather than replacing it.
    const Case cases[] = {
        { "both save it: B's version is kept as a second preset", save, save, { "Shared", "Shared" }, "Shared", "Shared" },
        { "A saves it, B looks: B shows none", save, look, { "Shared" }, "Shared", "--" },
        { "A deletes it, B looks: B shows none", erase, look, {}, "Other", "--" },
        { "A deletes it, B saves it: it is saved again", erase, save, { "Shared" }, "Other", "Shared" },
        { "A deletes it, B deletes it: nothing more goes", erase, erase, {}, "Other", "--" },
        { "A saves it, B deletes it: A's version stays", save, erase, { "Shared" }, "Shared", "--" },
    };

    for (const auto& c : cases)
    {
        SetUp();
        writePresets ({ "Shared" });
        Instance a ("A"), b ("B");
        // One index serves both instances, since both registered the same factory presets and read
        // the same file.
        const auto shared = a.indexOf ("Shared");
        a.manager->loadPreset (shared);
        b.manager->loadPreset (shared);
        // Captures b by reference, so each call reads B's parameters at that moment.
        const auto valuesOfB = [&] { return b.manager->captureXml(); };

        c.first (a);
        const auto savedByA = a.manager->captureXml();
        // B's parameters before its own action; a B that only looks must still have them at the
        // end.
        const auto bBefore = valuesOfB();
        c.second (b);
        const auto savedByB = b.manager->captureXml();
        a.manager->refreshFromFile();
        b.manager->refreshFromFile();

        const auto inFile = presetsInFile (presetFile());
        // ASSERT stops this case when the counts differ, so the loop below never reads past
        // fileHolds.
        ASSERT_EQ (inFile.size(), c.fileHolds.size()) << c.what << ": the file holds " << describe (inFile);
        for (size_t i = 0; i < inFile.size(); ++i)
            EXPECT_EQ (inFile[i].name, c.fileHolds[i]) << c.what;

        // Every version saved is in the file with the values its instance had.
        const auto holds = [&] (const juce::String& saved)
        {
            return std::any_of (inFile.begin(), inFile.end(), [&] (const UserPreset& p) { return p.state == saved; });
        };
        // The unary + converts the captureless lambda to a function pointer. Converting the same
        // lambda always gives the same function, so this tells whether the case's first action is
        // save.
        if (c.first == +save)
        {
            EXPECT_TRUE (holds (savedByA)) << c.what << ": A's save is lost";
        }
        if (c.second == +save)
        {
            EXPECT_TRUE (holds (savedByB)) << c.what << ": B's save is lost";
        }

        // Maps what an instance shows into the Case notation: "--" for index -1, and "Other" for
        // any factory preset.
        const auto nameOrNone = [] (const Instance& i)
        {
            if (i.manager->currentIndex < 0)
                return juce::String ("--");
            if (i.manager->isFactoryPreset (i.manager->currentIndex))
                return juce::String ("Other");
            return i.manager->currentPresetName();
        };
        EXPECT_EQ (nameOrNone (a), c.currentOfA) << c.what;
        EXPECT_EQ (nameOrNone (b), c.currentOfB) << c.what;

        // Each menu must list exactly what the file holds, in the same order.
        EXPECT_TRUE (sameLists (a.manager->userPresets, inFile)) << c.what << ": A lists " << describe (a.manager->userPresets);
        EXPECT_TRUE (sameLists (b.manager->userPresets, inFile)) << c.what << ": B lists " << describe (b.manager->userPresets);

        // An instance whose preset went elsewhere keeps its sound and shows it as changed.
        if (juce::String (c.currentOfB) == "--")
        {
            // B's preset went away or changed under it, so B must mark its sound as modified.
            EXPECT_TRUE (b.manager->modified) << c.what;
            // Only when B just looked are its parameters compared; when B deleted the preset,
            // nothing here requires them to stay the same.
            if (c.second == +look)
            {
                EXPECT_EQ (valuesOfB(), bBefore) << c.what << ": B's parameters changed";
            }
        }
    }
}

// The file is written before either instance exists, so both read "One" and "Two" when they start.
TEST_F (SharedUserFileTest, AnInstanceSeesAnotherInstancesChangeOnlyWhenTheFileChanged)
{
    writePresets ({ "One", "Two" });
    Instance a ("A"), b ("B");
    a.manager->loadPreset (a.indexOf ("Two"));
    ChangeCounter changes (*a.manager);
    // Discards any changes counted while loading, so later counts start from zero.
    changes.take();

    a.manager->refreshFromFile();
    EXPECT_EQ (changes.take(), 0) << "an unchanged file announced a change";

    // B writes its new preset to the file through its own manager; A learns of it only by
    // refreshing.
    b.manager->saveAsNew ("Three");
    a.manager->refreshFromFile();
    EXPECT_EQ (a.manager->userPresets.size(), 3u);
    EXPECT_EQ (a.manager->currentPresetName(), "Two");
    // Exactly one change is announced for the new preset; the current preset keeps its name
    // because A follows it by name or content, not by a fixed slot.
    EXPECT_EQ (changes.take(), 1);

    // Rewritten with the same size and the same time stamp: told apart by its content.
    const auto stamp = presetFile().getLastModificationTime();
    // "Three" and "Thrae" have the same length, so the file keeps its size. With the time stamp
    // restored below, only the content differs.
    ASSERT_TRUE (presetFile().replaceWithText (presetFile().loadFileAsString().replace ("\"Three\"", "\"Thrae\"")));
    presetFile().setLastModificationTime (stamp);
    a.manager->refreshFromFile();
    // Checks that "Thrae" is listed after the refresh, not just remembered from before.
    EXPECT_EQ (a.manager->presetName (a.indexOf ("Thrae")), "Thrae") << "the renamed preset was not read";
    EXPECT_EQ (a.manager->currentPresetName(), "Two");
}

// Symbolic links, mode bits, owners and folders that take no new files are POSIX file
// semantics; Windows keeps none of them in this form.
#if ! JUCE_WINDOWS
TEST_F (SharedUserFileTest, ALinkedPresetFileStaysALinkItsTargetGetsTheListAndTheFilesBesideItStay)
{
    struct Case
    {
        const char* what;
        const char* linkText; // where the link points, relative to the preset folder
        const char* target;   // the file that holds the presets, relative to the home folder
        const char* via;      // a second link on the way, or nothing
    };

    // The link text is stored as given and resolved from the preset folder, so "../../" leads back
    // to the home folder.
    const Case cases[] = {
        { "a link to a file in another folder", "../../synced/presets.xml", "synced/presets.xml", nullptr },
        { "a link to a link", "../../synced/middle.xml", "synced/presets.xml", "synced/middle.xml" },
    };

    for (const auto& c : cases)
    {
        SetUp();
        const auto home = TestEnvironment::home();
        // Removes the folder left by the previous case, so each case starts from an empty target
        // folder.
        home.getChildFile ("synced").deleteRecursively();
        const auto target = home.getChildFile (c.target);
        target.getParentDirectory().createDirectory();
        // The target starts with one preset, "Old", with an empty state.
        ASSERT_TRUE (target.replaceWithText ("<UserPresets><Preset name=\"Old\" state=\"\"/></UserPresets>"));

        // The user's own files beside it, named like an earlier version's temporary files.
        const char* usersFiles[] = { "presets_tempbad.xml", "presets_temp2.xml", "presets_tempfaded.xml" };
        // These files must survive every write through the link unchanged.
        for (auto* name : usersFiles)
        {
            ASSERT_TRUE (target.getSiblingFile (name).replaceWithText ("the user's own")) << c.what;
        }
        if (c.via != nullptr)
        {
            // Creates synced/middle.xml as a link to the target, so the preset file's link reaches
            // the target in two steps.
            ASSERT_TRUE (target.createSymbolicLink (home.getChildFile (c.via), true)) << c.what;
        }
        presetFolder().createDirectory();
        // POSIX symlink stores the text as given, so a relative target stays relative.
        ASSERT_EQ (symlink (c.linkText, presetFile().getFullPathName().toRawUTF8()), 0) << c.what;

        auto manager = makeManager();
        ASSERT_EQ (manager->userPresets.size(), 1u) << c.what << ": the list was not read through the link";
        ASSERT_TRUE (manager->saveAsNew ("New").wasOk()) << c.what;
        ASSERT_TRUE (manager->saveAsNew ("Newer").wasOk()) << c.what;
        // Deleting the current preset, "Newer", should leave "Old" and "New" in the target.
        ASSERT_TRUE (manager->deletePreset (manager->currentIndex).wasOk()) << c.what;

        EXPECT_TRUE (presetFile().isSymbolicLink()) << c.what << ": the link was replaced";
        // The link must still hold its original relative text, not a resolved path.
        EXPECT_EQ (presetFile().getNativeLinkedTarget(), c.linkText) << c.what;
        const auto inTarget = presetsInFile (target);
        ASSERT_EQ (inTarget.size(), 2u) << c.what << ": the target holds " << describe (inTarget);
        EXPECT_EQ (inTarget[1].name, "New") << c.what;
        EXPECT_EQ (filesBesideTheLocks (presetFolder()), "Brackenvox-presets.xml") << c.what;
        const juce::String besideTarget = "presets.xml, presets_temp2.xml, presets_tempbad.xml, presets_tempfaded.xml";
        // In the two-step case, the middle link also lies beside the target.
        EXPECT_EQ (filesBesideTheLocks (target.getParentDirectory()), c.via != nullptr ? "middle.xml, " + besideTarget : besideTarget)
            << c.what << ": a temporary file was left beside the target, or the user's files were removed";
        for (auto* name : usersFiles)
        {
            EXPECT_EQ (target.getSiblingFile (name).loadFileAsString(), "the user's own") << c.what << ": " << name;
        }
        // The lock file is named after the target file and sits beside it, not beside the link.
        EXPECT_TRUE (target.getSiblingFile ("presets.xml.lock").existsAsFile()) << c.what << ": the lock is not beside the target";
    }
}

TEST_F (SharedUserFileTest, TheFileKeepsItsPermissionsAndOwner)
{
    // Each mode is tested from a fresh environment, so earlier modes cannot carry over.
    for (const auto mode : { 0600, 0640, 0664 })
    {
        SetUp();
        writePresets ({ "Old" });
        const auto path = presetFile().getFullPathName();
        // chmod sets the permission bits exactly, not filtered through the process umask.
        ASSERT_EQ (chmod (path.toRawUTF8(), static_cast<mode_t> (mode)), 0);

        // Where the tests run with administrator rights, the file belongs to another account,
        // as a user's file does to a host run that way.
        if (geteuid() == 0)
        {
            // Gives the file to another account, so a file written anew by this process would
            // carry a different owner unless the write restores it.
            ASSERT_EQ (chown (path.toRawUTF8(), 65534, 65534), 0);
        }
        struct stat before {};
        ASSERT_EQ (stat (path.toRawUTF8(), &before), 0);

        auto manager = makeManager();
        manager->saveAsNew ("New");

        struct stat after {};
        ASSERT_EQ (stat (path.toRawUTF8(), &after), 0);
        // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file
        // type bits.
        EXPECT_EQ (after.st_mode & 07777, static_cast<mode_t> (mode))
            << std::oct << "0" << mode << " became 0" << (after.st_mode & 07777);
        EXPECT_EQ (after.st_uid, before.st_uid) << "the file changed owner";
        EXPECT_EQ (after.st_gid, before.st_gid) << "the file changed group";
        // A new inode shows the file was replaced by a new one; the mode and owner checks above
        // then show the replacement took over the old file's attributes.
        EXPECT_NE (after.st_ino, before.st_ino) << "the file was not replaced in one move";
        // "Old" plus "New".
        EXPECT_EQ (presetsInFile (presetFile()).size(), 2u);
    }
}

TEST_F (SharedUserFileTest, AWritableFileInAFolderThatTakesNoNewFilesIsWrittenInPlace)
{
    writePresets ({ "Old" });
    // Without write access to the folder, no new file can be created beside the preset file, but
    // the file itself can still be written.
    presetFolder().setReadOnly (true); // nobody may add files to it, an administrator's host included
    ASSERT_TRUE (presetFile().hasWriteAccess());
    const auto fileNumber = []
    {
        struct stat info {};
        stat (presetFile().getFullPathName().toRawUTF8(), &info);
        return info.st_ino;
    };
    // The inode number before any write; keeping it shows the same file was written in place.
    const auto numberBefore = fileNumber();

    auto manager = makeManager();
    manager->saveAsNew ("New");
    manager->saveAsNew ("Newer");
    // Deletes "Newer", so "Old" and "New" remain.
    manager->deletePreset (manager->currentIndex);

    const auto inFile = presetsInFile (presetFile());
    ASSERT_EQ (inFile.size(), 2u) << "the file holds " << describe (inFile);
    EXPECT_EQ (inFile[1].name, "New");
    EXPECT_TRUE (sameLists (inFile, manager->userPresets));
    EXPECT_EQ (fileNumber(), numberBefore) << "the file was replaced by a new one, not written in place";
    // The folder still holds only the preset file, so no temporary or lock file was left there.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

#endif

TEST_F (SharedUserFileTest, ChangesARefusedFileDidNotTakeAreWrittenOnceItTakesThem)
{
    writePresets ({ "Old" });
    const auto before = presetFile().loadFileAsString();
    // The file itself is made read-only this time, not its folder.
    presetFile().setReadOnly (true);

    auto manager = makeManager();
    manager->saveAsNew ("First");
    manager->saveAsNew ("Second");
    // Compares the whole text, so any write at all would show.
    EXPECT_EQ (presetFile().loadFileAsString(), before) << "a read-only file was written";
    // "Old" plus the two refused saves, still held in memory.
    ASSERT_EQ (manager->userPresets.size(), 3u) << "the list shown lost a change";

    // Another instance may not see them yet, but this one keeps showing them after a look.
    manager->refreshFromFile();
    // Re-reading an unchanged file must not drop changes that have not been written yet.
    EXPECT_EQ (manager->userPresets.size(), 3u);

    presetFile().setReadOnly (false);
    // Once the file is writable again, this single save must write the earlier refused presets as
    // well, giving four.
    manager->saveAsNew ("Third");
    const auto inFile = presetsInFile (presetFile());
    EXPECT_TRUE (sameLists (inFile, manager->userPresets)) << "the file holds " << describe (inFile);
    EXPECT_EQ (inFile.size(), 4u);
}
