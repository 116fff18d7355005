// Plug-in processes saving into one user preset file at once: several together (also as another
// account than the one that made the lock files or the folder), one stopped while it holds the
// lock, and savers killed at any moment. tests/presets/helpers/PresetSaverMain.cpp is the saver.
#include "PresetTestSupport.h"
#include "support/SanitizerBuild.h"

#include <map>
#include <vector>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#if JUCE_LINUX
 #include "SaverProcess.h"
 #include "presets/UserPresetFileLock.h"
 #include <csignal>
#endif

#include <iostream>

namespace
{
// How many times each name is in a user preset file; nothing when it does not parse.
std::optional<std::map<juce::String, int>> presetCounts (const juce::File& file)
{
    const auto xml = juce::XmlDocument::parse (file);
    if (xml == nullptr || xml->getTagName() != "UserPresets")
        return std::nullopt;

    std::map<juce::String, int> counts;
    for (auto* preset : xml->getChildIterator())
        ++counts[preset->getStringAttribute ("name")];
    return counts;
}

// What a saver said about the saves the file did not take, or the end of what it printed.
juce::String failuresIn (const juce::String& printed)
{
    juce::StringArray failures;
    for (const auto& line : juce::StringArray::fromLines (printed))
        if (! line.startsWith ("saved "))
            failures.add (line);
    return failures.isEmpty() ? printed.getLastCharacters (500) : failures.joinIntoString ("\n");
}

// The longest save a saver acknowledged, in milliseconds (PresetSaver prints each one's time).
double longestSaveIn (const juce::String& printed)
{
    double longest = 0.0;
    for (const auto& line : juce::StringArray::fromLines (printed))
        if (line.startsWith ("saved "))
            longest = juce::jmax (longest, line.fromFirstOccurrenceOf ("\t", false, false).getDoubleValue());
    return longest;
}

// A user preset file of `count` presets named "Kept <n>", each holding a whole state.
void writeManyPresets (const juce::File& file, int count)
{
    BrackenvoxAudioProcessor processor;
    PresetManager manager (processor.apvts, "Brackenvox");
    const auto state = manager.captureXml();

    juce::XmlElement root ("UserPresets");
    for (int i = 0; i < count; ++i)
    {
        auto* preset = root.createNewChildElement ("Preset");
        preset->setAttribute ("name", "Kept " + juce::String (i));
        preset->setAttribute ("state", state);
    }
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (root.writeTo (file));
}

// Whose files the savers find, and as whom they run.
enum class Accounts
{
    own,                    // the tests' account made the folder and the lock files
    lockFilesOfAnother,     // the savers run as another account than the one that made the lock files
    folderSaversCannotWrite // the savers run as another account, in a folder they cannot write (no lock file can be made)
};

struct SavingTogether
{
    const char* name;
    int processes;
    int each;
    Accounts accounts;
    int presetsBefore = 0; // in the file when they start
};

// How ctest lists a row.
[[maybe_unused]] void PrintTo (const SavingTogether& row, std::ostream* out) { *out << row.name; }

const SavingTogether kSavingTogether[] = {
    { "TwoProcesses", 2, 200, Accounts::own },
    { "FourProcesses", 4, 100, Accounts::own },
   #if ! JUCE_WINDOWS
    // Eight savers take turns within the 5 s that each may wait: each save, of a file of 600
    // presets, must take well under 5 s / 7. The sanitizers make every save several times slower,
    // so there the file starts with fewer presets; the plain suite times the real size.
   #if defined(BRACKENVOX_UNDER_ASAN)
    { "EightProcessesIntoOneHundredPresets", 8, 6, Accounts::own, 100 },
   #else
    { "EightProcessesIntoSixHundredPresets", 8, 6, Accounts::own, 600 },
   #endif
    { "TwoProcessesWithLockFilesOfAnotherAccount", 2, 120, Accounts::lockFilesOfAnother },
    { "FourProcessesWithLockFilesOfAnotherAccount", 4, 60, Accounts::lockFilesOfAnother },
    { "TwoProcessesInAFolderTheyCannotWrite", 2, 120, Accounts::folderSaversCannotWrite },
    { "FourProcessesInAFolderTheyCannotWrite", 4, 60, Accounts::folderSaversCannotWrite },
   #endif
};

// The savers wait for this file before they save anything.
juce::File startFile() { return TestEnvironment::home().getChildFile ("start-saving"); }

#if ! JUCE_WINDOWS
// The account the savers run as when another account made the files: nobody.
constexpr uid_t kOtherAccount = 65534;

const char* kLockFiles[] = { "Brackenvox-presets.xml.lock", "Brackenvox-presets.xml.turn.lock", "Brackenvox-presets.xml.commit.lock" };

// A home folder of the other account's own, whose VelloranAudio folder the test sets up.
juce::File otherAccountsHome() { return TestEnvironment::home().getChildFile ("other-account"); }
juce::File otherAccountsPresetFolder() { return otherAccountsHome().getChildFile (".config/VelloranAudio"); }

void giveToOtherAccount (const juce::File& file) { ASSERT_EQ (chown (file.getFullPathName().toRawUTF8(), kOtherAccount, kOtherAccount), 0); }

// What starts a saver as the other account, with that account's home.
juce::StringArray asOtherAccount()
{
    const auto home = otherAccountsHome().getFullPathName();
    return { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
             "env", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config" };
}

juce::String needsRoot()
{
    if (geteuid() != 0)
        return "Only root can run the savers as another account (CI runs the suite as root).";
    if (! juce::File ("/usr/bin/setpriv").existsAsFile())
        return "setpriv (util-linux) is missing: the savers cannot run as another account.";
    return {};
}
#endif
} // namespace

class SavingTogetherTest : public PresetTest, public ::testing::WithParamInterface<SavingTogether>
{
};

TEST_P (SavingTogetherTest, EveryPresetEverySaverSavedIsInTheFile)
{
    const auto& p = GetParam();
    auto folder = presetFolder();
    juce::StringArray command;

   #if ! JUCE_WINDOWS
    if (p.accounts != Accounts::own)
    {
        if (const auto why = needsRoot(); why.isNotEmpty())
            GTEST_SKIP() << why;

        otherAccountsHome().deleteRecursively();
        folder = otherAccountsPresetFolder();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        giveToOtherAccount (otherAccountsHome());
        giveToOtherAccount (folder.getParentDirectory());

        if (p.accounts == Accounts::lockFilesOfAnother)
        {
            // The savers' own folder, with lock files that belong to root and that they may only read.
            giveToOtherAccount (folder);
            for (auto* name : kLockFiles)
                ASSERT_TRUE (folder.getChildFile (name).create().wasOk());
        }
        else
        {
            // Root's folder, which the savers cannot add files to, holding their preset file.
            ASSERT_TRUE (folder.getChildFile ("Brackenvox-presets.xml").replaceWithText ("<UserPresets/>"));
            giveToOtherAccount (folder.getChildFile ("Brackenvox-presets.xml"));
        }
        command = asOtherAccount();
    }
   #endif

    const auto file = folder.getChildFile ("Brackenvox-presets.xml");
    if (p.presetsBefore > 0)
        writeManyPresets (file, p.presetsBefore);
    const auto fileIdentity = [&file] { return file.getFileIdentifier(); };
    const auto identityBefore = fileIdentity();
    startFile().deleteFile();

    std::vector<std::unique_ptr<juce::ChildProcess>> savers;
    for (int i = 0; i < p.processes; ++i)
    {
        auto arguments = command;
        arguments.addArray ({ BRACKENVOX_PRESET_SAVER, "Saver" + juce::String (i), juce::String (p.each), startFile().getFullPathName() });
        savers.push_back (std::make_unique<juce::ChildProcess>());
        ASSERT_TRUE (savers.back()->start (arguments)) << arguments.joinIntoString (" ");
    }
    ASSERT_TRUE (startFile().create()); // all are waiting: they start saving together

    double longestSave = 0.0;
    for (auto& saver : savers)
    {
        const auto printed = saver->readAllProcessOutput();
        const auto finished = saver->waitForProcessToFinish (300000);
        if (! finished)
            saver->kill();
        ASSERT_TRUE (finished) << "a saving process did not finish";
        EXPECT_EQ (saver->getExitCode(), 0u) << failuresIn (printed);
        longestSave = juce::jmax (longestSave, longestSaveIn (printed));
    }
    std::cout << p.processes << " savers, " << p.each << " saves each into " << p.presetsBefore
              << " presets: the longest save took " << juce::roundToInt (longestSave) << " ms\n";

    const auto counts = presetCounts (file);
    ASSERT_TRUE (counts.has_value()) << "the preset file does not parse";
    EXPECT_EQ (counts->size(), static_cast<size_t> (p.processes * p.each + p.presetsBefore));
    for (int i = 0; i < p.processes; ++i)
        for (int n = 0; n < p.each; ++n)
        {
            const auto name = "Saver" + juce::String (i) + " " + juce::String (n);
            const auto found = counts->count (name) > 0 ? counts->at (name) : 0;
            EXPECT_EQ (found, 1) << "\"" << name << "\" is in the file " << found << " times";
        }
    EXPECT_EQ (filesBesideTheLocks (folder), "Brackenvox-presets.xml") << "something besides the preset file was left behind";

   #if ! JUCE_WINDOWS
    if (p.accounts == Accounts::lockFilesOfAnother)
    {
        for (auto* name : kLockFiles)
        {
            struct stat info {};
            ASSERT_EQ (stat (folder.getChildFile (name).getFullPathName().toRawUTF8(), &info), 0) << name;
            EXPECT_EQ (info.st_uid, 0u) << name << " changed hands";
        }
    }
    if (p.accounts == Accounts::folderSaversCannotWrite)
    {
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "a file was made in the folder";
        EXPECT_EQ (fileIdentity(), identityBefore) << "the file was replaced, not written in place";
    }
   #else
    juce::ignoreUnused (identityBefore);
   #endif
}

INSTANTIATE_TEST_SUITE_P (Savers, SavingTogetherTest, ::testing::ValuesIn (kSavingTogether),
                          [] (const ::testing::TestParamInfo<SavingTogether>& row) { return std::string (row.param.name); });

#if ! JUCE_WINDOWS
TEST_F (PresetTest, LockFilesAnotherAccountKeepsToItselfRefuseEverySave)
{
    if (const auto why = needsRoot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    otherAccountsHome().deleteRecursively();
    const auto folder = otherAccountsPresetFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    for (const auto& f : { otherAccountsHome(), folder.getParentDirectory(), folder })
        giveToOtherAccount (f);
    const auto file = folder.getChildFile ("Brackenvox-presets.xml");
    ASSERT_TRUE (file.replaceWithText ("<UserPresets/>"));
    giveToOtherAccount (file);

    // Root's lock file that only root may open: nobody else can hold the lock, so nobody else writes.
    const auto lockFile = folder.getChildFile ("Brackenvox-presets.xml.lock");
    ASSERT_TRUE (lockFile.create().wasOk());
    ASSERT_EQ (chmod (lockFile.getFullPathName().toRawUTF8(), 0600), 0);

    startFile().create();
    auto arguments = asOtherAccount();
    arguments.addArray ({ BRACKENVOX_PRESET_SAVER, "Refused", "2", startFile().getFullPathName() });
    juce::ChildProcess saver;
    ASSERT_TRUE (saver.start (arguments));
    const auto printed = saver.readAllProcessOutput();
    ASSERT_TRUE (saver.waitForProcessToFinish (300000));

    EXPECT_EQ (saver.getExitCode(), 4u) << printed;
    EXPECT_TRUE (printed.contains ("failed Refused 0: Could not write " + file.getFullPathName()
                                   + ": it could not be locked (permission was denied).")) << printed;
    EXPECT_EQ (file.loadFileAsString(), "<UserPresets/>");
}
#endif

#if JUCE_LINUX
namespace
{
juce::File besidePresetFile (const juce::File& presetFile, const char* suffix)
{
    return presetFile.getSiblingFile (presetFile.getFileName() + suffix);
}
} // namespace

TEST_F (PresetTest, AnInstanceStoppedWhileItHoldsTheLockKeepsWhatOthersSavedMeanwhile)
{
    startFile().create();
    SaverProcess stopped ("Stopped", 100000, startFile());
    ASSERT_TRUE (stopped.started());
    ASSERT_TRUE (stopped.waitForAcknowledgement()) << stopped.printed;

    // Stopped at random moments until it is stopped while it holds the lock (and is not just
    // putting a new file in place).
    auto random = juce::Random (juce::Time::getHighResolutionTicks());
    auto caught = false;
    for (int attempt = 0; attempt < 10000 && ! caught; ++attempt)
    {
        stopped.signal (SIGSTOP);
        stopped.waitUntilStopped();
        caught = lockHeldByAnyone (besidePresetFile (presetFile(), ".lock")) && ! lockHeldByAnyone (besidePresetFile (presetFile(), ".commit.lock"));
        if (! caught)
        {
            stopped.signal (SIGCONT);
            juce::Thread::sleep (random.nextInt (3));
        }
    }
    ASSERT_TRUE (caught) << "the saver was never stopped while it held the lock";

    // Three others save meanwhile: each save waits out the stopped holder, then goes ahead.
    std::vector<std::unique_ptr<SaverProcess>> others;
    for (auto* prefix : { "Meanwhile A", "Meanwhile B", "Meanwhile C" })
        others.push_back (std::make_unique<SaverProcess> (prefix, 2, startFile()));
    juce::StringArray saved;
    for (auto& other : others)
    {
        EXPECT_EQ (other->waitForExit(), 0) << other->printed;
        saved.addArray (other->acknowledged);
    }
    EXPECT_EQ (saved.size(), 6);
    EXPECT_TRUE (lockHeldByAnyone (besidePresetFile (presetFile(), ".lock"))) << "the stopped saver no longer holds the lock";

    // It goes on where it stopped, saves a little more, and ends.
    stopped.signal (SIGCONT);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (stopped.waitForAcknowledgement()) << stopped.printed;
    stopped.signal (SIGKILL);
    stopped.waitForExit();
    saved.addArray (stopped.acknowledged);

    const auto counts = presetCounts (presetFile());
    ASSERT_TRUE (counts.has_value()) << "the preset file does not parse";
    for (const auto& name : saved)
        EXPECT_EQ (counts->count (name) > 0 ? counts->at (name) : 0, 1) << "\"" << name << "\" is not in the file once";
}

TEST_F (PresetTest, ASaverKilledAtAnyMomentLeavesAWholeFileWithEveryAcknowledgedPreset)
{
    constexpr int kRounds = 60;
    const auto seed = juce::Time::getHighResolutionTicks();
    auto random = juce::Random (seed);
    startFile().create();
    juce::StringArray acknowledged;
    int leftBehind = 0;

    for (int round = 0; round < kRounds; ++round)
    {
        const auto what = "round " + juce::String (round) + " (seed " + juce::String (seed) + ")";
        {
            SaverProcess saver ("Round" + juce::String (round), 100000, startFile());
            ASSERT_TRUE (saver.started());
            ASSERT_TRUE (saver.waitForAcknowledgement()) << what << ": " << saver.printed;
            juce::Thread::sleep (random.nextInt (20));
            saver.signal (SIGKILL);
            EXPECT_EQ (saver.waitForExit(), -1) << what;
            acknowledged.addArray (saver.acknowledged);
        }

        const auto counts = presetCounts (presetFile());
        ASSERT_TRUE (counts.has_value()) << what << ": the preset file does not parse";
        for (const auto& name : acknowledged)
            ASSERT_EQ (counts->count (name) > 0 ? counts->at (name) : 0, 1) << what << ": \"" << name << "\" is not in the file once";
        if (filesBesideTheLocks (presetFolder()) != "Brackenvox-presets.xml")
            ++leftBehind;

        // The next save, by another instance, removes what the killed one left.
        auto next = makeManager();
        ASSERT_TRUE (next->saveAsNew ("After round " + juce::String (round)).wasOk()) << what;
        acknowledged.add ("After round " + juce::String (round));
        EXPECT_EQ (filesBesideTheLocks (presetFolder()), "Brackenvox-presets.xml") << what << ": a new file was left";
    }

    std::cout << kRounds << " savers killed, " << acknowledged.size() << " saves acknowledged and kept, new files left by "
              << leftBehind << " kills removed by the next save\n";
}

namespace
{
// Besides waiting, a save of a few hundred presets (read, change, write, flush) may take this
// long on a busy machine, or one that runs the tests under a sanitizer.
constexpr double kOwnWorkMs = 2000.0;

// Stops a saver at random moments, letting it go on each time, until `caught` says it was
// stopped at the right one; false when that never happened.
template <typename Caught>
bool stopWhen (SaverProcess& saver, juce::Random& random, Caught caught)
{
    for (int attempt = 0; attempt < 20000; ++attempt)
    {
        saver.signal (SIGSTOP);
        saver.waitUntilStopped();
        if (caught())
            return true;
        saver.signal (SIGCONT);
        juce::Thread::sleep (random.nextInt (4));
    }
    return false;
}

double millisecondsSince (double start) { return juce::Time::getMillisecondCounterHiRes() - start; }

// Every name is in the file once.
void expectOnceEach (const juce::File& file, const juce::StringArray& names, const juce::String& what)
{
    const auto counts = presetCounts (file);
    ASSERT_TRUE (counts.has_value()) << what << ": the preset file does not parse";
    for (const auto& name : names)
        EXPECT_EQ (counts->count (name) > 0 ? counts->at (name) : 0, 1) << what << ": \"" << name << "\" is not in the file once";
}

juce::StringArray keptPresets (int count)
{
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add ("Kept " + juce::String (i));
    return names;
}
} // namespace

TEST_F (PresetTest, AnInstanceStoppedInsideItsCommitMakesAnotherSaveFailWithinTheLimitAndLosesNothing)
{
    writeManyPresets (presetFile(), 600);
    startFile().create();
    SaverProcess stopped ("Stopped", 100000, startFile());
    ASSERT_TRUE (stopped.started());
    ASSERT_TRUE (stopped.waitForAcknowledgement()) << stopped.printed;

    auto random = juce::Random (juce::Time::getHighResolutionTicks());
    const auto commitLock = besidePresetFile (presetFile(), ".commit.lock");
    ASSERT_TRUE (stopWhen (stopped, random, [&] { return lockHeldByAnyone (commitLock); }))
        << "the saver was never stopped inside its commit moment";

    // Opening the window reads the file: it waits the limit out, then reads the whole file.
    auto start = juce::Time::getMillisecondCounterHiRes();
    auto manager = makeManager();
    const auto opening = millisecondsSince (start);
    EXPECT_GE (manager->userPresets.size(), 600u) << "the window did not list the presets";
    EXPECT_LT (opening, UserPresetFileLock::kPatienceMs + kOwnWorkMs) << "opening the window waited past the limit";

    // SAVE AS waits the limit out in all, then says that it failed.
    start = juce::Time::getMillisecondCounterHiRes();
    const auto refused = manager->saveAsNew ("Refused");
    const auto saving = millisecondsSince (start);
    EXPECT_EQ (refused.getErrorMessage(),
               "Could not write " + presetFile().getFullPathName() + ": another instance holds it and does not let go.");
    EXPECT_GE (saving, UserPresetFileLock::kPatienceMs);
    EXPECT_LT (saving, UserPresetFileLock::kPatienceMs + kOwnWorkMs) << "SAVE AS waited past the limit";
    std::cout << "An instance stopped inside its commit: opening the window took " << juce::roundToInt (opening)
              << " ms, SAVE AS failed after " << juce::roundToInt (saving) << " ms\n";

    // It goes on and saves more; the refused preset is written with the next save.
    stopped.signal (SIGCONT);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (stopped.waitForAcknowledgement()) << stopped.printed;
    stopped.signal (SIGKILL);
    stopped.waitForExit();
    ASSERT_TRUE (manager->saveAsNew ("After").wasOk());

    auto everyPreset = keptPresets (600);
    everyPreset.addArray (stopped.acknowledged);
    everyPreset.addArray ({ "Refused", "After" });
    expectOnceEach (presetFile(), everyPreset, "after the stopped instance went on");
}

TEST_F (PresetTest, AnInstanceStoppedAtRandomWhileSavingIntoSixHundredPresetsLetsAnotherSave)
{
    constexpr int kRounds = 6;
    writeManyPresets (presetFile(), 600);
    startFile().create();
    SaverProcess stopped ("Stopped", 100000, startFile());
    ASSERT_TRUE (stopped.started());
    ASSERT_TRUE (stopped.waitForAcknowledgement()) << stopped.printed;

    const auto seed = juce::Time::getHighResolutionTicks();
    auto random = juce::Random (seed);
    const auto lockFile = besidePresetFile (presetFile(), ".lock");
    const auto commitLock = besidePresetFile (presetFile(), ".commit.lock");
    auto manager = makeManager();
    juce::StringArray savedHere;
    double longest = 0.0;
    int whileItHeldTheFile = 0, insideItsCommit = 0, succeeded = 0;

    for (int round = 0; round < kRounds; ++round)
    {
        const auto what = "round " + juce::String (round) + " (seed " + juce::String (seed) + ")";

        // Stopped at any moment of a save (as long as its longest one so far).
        juce::Thread::sleep (random.nextInt (juce::jmax (1, juce::roundToInt (stopped.longestSaveMs))));
        stopped.signal (SIGSTOP);
        stopped.waitUntilStopped();
        const auto heldFile = lockHeldByAnyone (lockFile);
        const auto inCommit = lockHeldByAnyone (commitLock);
        whileItHeldTheFile += heldFile ? 1 : 0;
        insideItsCommit += inCommit ? 1 : 0;

        const auto name = "Meanwhile " + juce::String (round);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto saved = manager->saveAsNew (name);
        const auto took = millisecondsSince (start);
        longest = juce::jmax (longest, took);

        // Only a stop inside the short commit moment makes the save fail.
        EXPECT_EQ (saved.wasOk(), ! inCommit) << what << (inCommit ? ": stopped inside its commit" : ": ")
                                              << saved.getErrorMessage();
        EXPECT_LT (took, UserPresetFileLock::kPatienceMs + kOwnWorkMs) << what << ": the save waited past the limit";
        succeeded += saved.wasOk() ? 1 : 0;
        savedHere.add (name); // a failed save is written with the next one

        stopped.signal (SIGCONT);
        ASSERT_TRUE (stopped.waitForAcknowledgement()) << what << ": " << stopped.printed;
    }
    stopped.signal (SIGKILL);
    stopped.waitForExit();
    ASSERT_TRUE (manager->saveAsNew ("After").wasOk());

    std::cout << kRounds << " saves while another instance was stopped (" << whileItHeldTheFile << " times holding the file, "
              << insideItsCommit << " inside its commit): " << succeeded << " succeeded, the longest took "
              << juce::roundToInt (longest) << " ms\n";

    auto everyPreset = keptPresets (600);
    everyPreset.addArray (stopped.acknowledged);
    everyPreset.addArray (savedHere);
    everyPreset.add ("After");
    expectOnceEach (presetFile(), everyPreset, "seed " + juce::String (seed));
}
#endif
