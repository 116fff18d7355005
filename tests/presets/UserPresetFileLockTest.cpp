// The lock every instance takes on the user preset file: really held, by the instance rather than
// the process, beside the preset file, and waited for at most UserPresetFileLock::kPatienceMs.
#include "PresetTestSupport.h"
#include "presets/UserPresetFileLock.h"

#include <vector>

namespace
{
juce::String lockFilesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.lock"))
        names.add (file.getFileName());
    names.sort (false);
    return names.joinIntoString (", ");
}
} // namespace

TEST_F (PresetTest, TheLockIsHeldByTheInstanceNotTheProcessAndLiesBesideThePresetFile)
{
    struct Case
    {
        const char* what;
        bool folderTakesNewFiles;
        const char* locked;    // the file whose lock an instance holds
        juce::String lockFiles; // what the folder holds besides the preset file afterwards
    };

   #if JUCE_WINDOWS
    const juce::String lockFiles = "Brackenvox-presets.xml.lock";
   #else
    const juce::String lockFiles = "Brackenvox-presets.xml.commit.lock, Brackenvox-presets.xml.lock, Brackenvox-presets.xml.turn.lock";
   #endif

    std::vector<Case> cases {
        { "a folder that takes new files", true, "Brackenvox-presets.xml.lock", lockFiles },
    };
   #if ! JUCE_WINDOWS
    // No lock file can be made: the preset file itself, which is then always written in place
    // (Windows lets anyone with the right add files to a folder marked read-only).
    cases.push_back ({ "a folder that takes no new files", false, "Brackenvox-presets.xml", "" });
   #endif

    for (const auto& c : cases)
    {
        SetUp();
        writePresetFile ("<UserPresets/>");
        presetFolder().setReadOnly (! c.folderTakesNewFiles);
        const auto locked = presetFolder().getChildFile (c.locked);

        {
            const UserPresetFileLock instance (presetFile(), UserPresetFileLock::Purpose::changing);
            ASSERT_TRUE (instance.holdsFile()) << c.what << ": " << instance.problem();
            EXPECT_TRUE (lockHeldByAnyone (locked)) << c.what << ": another lock in this process was taken meanwhile";
        }
        EXPECT_FALSE (lockHeldByAnyone (locked)) << c.what << ": still held after the instance let go";
        EXPECT_EQ (lockFilesIn (presetFolder()), c.lockFiles) << c.what;
        presetFolder().setReadOnly (false);
    }

   #if ! JUCE_WINDOWS
    // Nothing in the shared temporary folders, where earlier versions kept the lock under a name
    // anyone could compute.
    const auto earlierName = "Brackenvox-presets-" + juce::String::toHexString (presetFile().getFullPathName().hashCode64());
    EXPECT_FALSE (juce::File ("/var/tmp").getChildFile (earlierName).exists());
    EXPECT_FALSE (juce::File ("/tmp").getChildFile (earlierName).exists());
   #endif
}

TEST_F (PresetTest, AHolderThatNeverLetsGoKeepsAnotherWaitingOnlyUntilTheLimitInAll)
{
    using Purpose = UserPresetFileLock::Purpose;
    constexpr auto kPatience = UserPresetFileLock::kPatienceMs;
    constexpr auto kForTheFile = kPatience - UserPresetFileLock::kCommitShareMs;
    constexpr auto kOwnWorkMs = 500.0; // what the waiter does besides waiting, on a busy machine

    struct Case
    {
        const char* what;
        bool holderInCommit; // stopped inside its commit moment, or while it writes its new file
        Purpose waiter;
        double fileWaitAtLeast; // until the waiter's constructor returns
        bool commitTaken;
        double allAtLeast; // the whole wait: constructor and commit
    };

    const Case cases[] = {
        { "a change, the holder writing its new file", false, Purpose::changing, kForTheFile, true, kForTheFile },
        { "a change, the holder inside its commit", true, Purpose::changing, kForTheFile, false, kPatience },
        { "a read, the holder writing its new file", false, Purpose::reading, 0.0, true, 0.0 },
        { "a read, the holder inside its commit", true, Purpose::reading, 0.0, false, kPatience },
    };

    for (const auto& c : cases)
    {
        SetUp();
        writePresetFile ("<UserPresets/>");
        UserPresetFileLock holder (presetFile(), Purpose::changing);
        ASSERT_TRUE (holder.holdsFile()) << c.what;
        if (c.holderInCommit)
        {
            ASSERT_EQ (holder.beginCommit(), "") << c.what;
        }

        const auto start = juce::Time::getMillisecondCounterHiRes();
        UserPresetFileLock waiter (presetFile(), c.waiter);
        const auto waitedForFile = juce::Time::getMillisecondCounterHiRes() - start;
        const auto committed = waiter.beginCommit();
        waiter.endCommit();
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_FALSE (waiter.holdsFile()) << c.what;
        EXPECT_EQ (waiter.problem(), "") << c.what << ": waiting it out is no failure";
        EXPECT_GE (waitedForFile, c.fileWaitAtLeast) << c.what;
        EXPECT_LT (waitedForFile, c.fileWaitAtLeast + kOwnWorkMs) << c.what;
        EXPECT_EQ (committed, c.commitTaken ? "" : "another instance holds it and does not let go") << c.what;
        EXPECT_GE (waited, c.allAtLeast) << c.what;
        EXPECT_LT (waited, juce::jmax (c.allAtLeast, c.fileWaitAtLeast) + kOwnWorkMs) << c.what << ": waited longer than the limit in all";
        EXPECT_LE (waiter.waitedMs(), kPatience) << c.what;
    }
}

TEST_F (PresetTest, AnInstanceThatHeldTheLockTooLongKeepsWhatAnotherSavedMeanwhile)
{
    // This instance holds the file while another one saves: the other waits out the limit and
    // saves without the lock; this one then finds the file changed and makes its change to it.
    writePresetFile ("<UserPresets><Preset name=\"Old\" state=\"\"/></UserPresets>");
    auto other = makeManager();
    UserPresetFile slow (presetFile());
    juce::StringArray seen;

    const auto written = slow.rewrite ([&] (const std::optional<juce::MemoryBlock>& current)
    {
        auto xml = juce::parseXML (current.has_value() ? current->toString() : juce::String());
        juce::StringArray names;
        for (auto* preset : xml->getChildIterator())
            names.add (preset->getStringAttribute ("name"));
        seen.add (names.joinIntoString (", "));

        if (seen.size() == 1)
        {
            EXPECT_TRUE (other->saveAsNew ("Meanwhile").wasOk()) << "the other instance did not save";
        }

        xml->createNewChildElement ("Preset")->setAttribute ("name", "Slow");
        juce::MemoryOutputStream text;
        xml->writeTo (text);
        return UserPresetFile::Rewrite { text.getMemoryBlock(), false };
    });

    EXPECT_TRUE (written.wasOk()) << written.getErrorMessage();
    EXPECT_EQ (seen.joinIntoString (" | "), "Old | Old, Meanwhile");
    const auto xml = juce::parseXML (presetFile());
    juce::StringArray names;
    for (auto* preset : xml->getChildIterator())
        names.add (preset->getStringAttribute ("name"));
    EXPECT_EQ (names.joinIntoString (", "), "Old, Meanwhile, Slow");
}
