#include "presets/UserPresetFileLock.h"

#include "presets/SystemFile.h"

namespace
{
juce::File besidePresetFile (const juce::File& presetFile, const char* suffix)
{
    return presetFile.getSiblingFile (presetFile.getFileName() + suffix);
}

juce::String couldNotLock (const SystemError& error) { return "it could not be locked (" + error.reason() + ")"; }

const juce::String kHeldElsewhere { "another instance holds it and does not let go" };

double deadlineFromNow() { return juce::Time::getMillisecondCounterHiRes() + UserPresetFileLock::kPatienceMs; }

// Takes a lock for a commit; returns why it could not be taken, or nothing.
juce::String takeForCommit (FileLock& lock)
{
    SystemError error;
    switch (lock.takeBefore (deadlineFromNow(), error))
    {
        case FileLock::Outcome::taken: return {};
        case FileLock::Outcome::busy: return kHeldElsewhere;
        case FileLock::Outcome::failed: break;
    }
    return couldNotLock (error);
}
} // namespace

UserPresetFileLock::UserPresetFileLock (const juce::File& file) : presetFile (file)
{
    const auto folder = presetFile.getParentDirectory();
    const auto lockFile = besidePresetFile (presetFile, ".lock");
    const auto mayCreate = SystemFile::mayWrite (folder);

    auto error = fileLock.open (lockFile, mayCreate);
    if (error.isMissing())
    {
        // No lock file, and the folder takes none: the preset file itself, which every instance
        // then writes in place.
        lockingPresetFile = true;
        error = fileLock.open (presetFile, false);
        if (error.isMissing())
        {
            whyNot = "the folder it is in is read-only";
            return;
        }
    }
    if (error)
    {
        whyNot = couldNotLock (error);
        return;
    }

    // The turn and the commit lock only make waiting fair and writing safe when the file lock was
    // waited out; without them the file lock still works.
    const auto lockedFile = lockingPresetFile ? presetFile : lockFile;
   #if JUCE_WINDOWS
    juce::ignoreUnused (folder);
    turn.open (lockedFile, false, 1);
    commit.open (lockedFile, false, 2);
   #else
    juce::ignoreUnused (lockedFile);
    if (turn.open (besidePresetFile (presetFile, ".turn.lock"), mayCreate))
        turn.open (folder, false);
    commit.open (besidePresetFile (presetFile, ".commit.lock"), mayCreate);
   #endif

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + kPatienceMs;
    SystemError turnError;
    if (turn.isOpen())
        turn.takeBefore (deadline, turnError);

    const auto outcome = fileLock.takeBefore (deadline, error);
    if (outcome == FileLock::Outcome::failed)
        whyNot = couldNotLock (error);

    // Whoever got the file gives the next one the turn. Whoever waited it out keeps the turn where
    // there is no commit lock: it then guards that one's write.
    if (outcome != FileLock::Outcome::busy || commit.isOpen())
        turn.release();
}

juce::String UserPresetFileLock::beginCommit()
{
    if (commit.isOpen())
        return takeForCommit (commit);

    // No commit lock: the holder of the file lock writes alone, and whoever went ahead without
    // it writes while holding the turn.
    if (fileLock.isHeld())
        return {};
    if (turn.isOpen())
        return takeForCommit (turn);
    return kHeldElsewhere;
}

void UserPresetFileLock::endCommit()
{
    commit.release();
    turn.release();
}
