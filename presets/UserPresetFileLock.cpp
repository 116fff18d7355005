#include "presets/UserPresetFileLock.h"

#include "io/SystemFile.h"

#include <cmath>

namespace
{
juce::File besidePresetFile (const juce::File& presetFile, const char* suffix)
{
    return presetFile.getSiblingFile (presetFile.getFileName() + suffix);
}

juce::String couldNotLock (const SystemError& error) { return "it could not be locked (" + error.reason() + ")"; }

const juce::String kHeldElsewhere { "another instance holds it and does not let go" };

// Why a lock wanted for a commit was not taken, or nothing.
juce::String whyNotTaken (FileLock::Outcome outcome, const SystemError& error)
{
    switch (outcome)
    {
        case FileLock::Outcome::taken: return {};
        case FileLock::Outcome::busy: return kHeldElsewhere;
        case FileLock::Outcome::failed: break;
    }
    return couldNotLock (error);
}
} // namespace

UserPresetFileLock::UserPresetFileLock (const juce::File& file, Purpose why) : presetFile (file), purpose (why)
{
    const auto folder = presetFile.getParentDirectory();
    const auto lockFile = besidePresetFile (presetFile, ".lock");
    const auto mayCreate = SystemFile::mayWrite (folder);

    // A read needs only the commit lock, when there is one.
    if (purpose == Purpose::reading)
    {
       #if JUCE_WINDOWS
        if (! commit.open (lockFile, mayCreate, 2))
            return;
       #else
        if (! commit.open (besidePresetFile (presetFile, ".commit.lock"), mayCreate))
            return;
       #endif
    }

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
    if (purpose == Purpose::reading)
        return; // the file lock stands in for the commit lock of a read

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

    // The turn and the file lock share what the commit moments leave.
    constexpr auto forTheFile = kPatienceMs - kCommitShareMs;
    if (turn.isOpen())
        waitForTurn (forTheFile);

    const auto outcome = takeWithin (fileLock, forTheFile - waitedMs(), error);
    if (outcome == FileLock::Outcome::failed)
        whyNot = couldNotLock (error);

    // Whoever got the file gives the next one the turn. Whoever waited it out keeps the turn where
    // there is no commit lock: it then guards that one's write.
    keepsTurn = outcome == FileLock::Outcome::busy && ! commit.isOpen();
    if (! keepsTurn)
        turn.release();
}

FileLock::Outcome UserPresetFileLock::takeWithin (FileLock& lock, double maxWaitMs, SystemError& error)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto outcome = lock.takeBefore (start + juce::jmin (maxWaitMs, patienceLeft), error);
    patienceLeft = juce::jmax (0.0, patienceLeft - (juce::Time::getMillisecondCounterHiRes() - start));
    return outcome;
}

// The turn is tried the more often the longer this instance has waited, so that among several
// waiting for it the one that came first mostly takes it first (the system's locks serve nobody
// in order): 32 ms apart at first, halving every 400 ms down to 1 ms.
void UserPresetFileLock::waitForTurn (double maxWaitMs)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto limit = juce::jmin (maxWaitMs, patienceLeft);
    SystemError error;
    for (;;)
    {
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
        if (turn.takeBefore (0.0, error) != FileLock::Outcome::busy || waited >= limit)
            break;
        const auto apart = juce::jlimit (1.0, 32.0, 32.0 * std::exp2 (-waited / 400.0));
        juce::Thread::sleep (juce::roundToInt (juce::jmin (apart, limit - waited + 1.0)));
    }
    patienceLeft = juce::jmax (0.0, patienceLeft - (juce::Time::getMillisecondCounterHiRes() - start));
}

void UserPresetFileLock::takeFileIfFree()
{
    if (purpose != Purpose::changing || ! fileLock.isOpen() || fileLock.isHeld())
        return;
    SystemError error;
    fileLock.takeBefore (0.0, error);
}

juce::String UserPresetFileLock::beginCommit()
{
    SystemError error;
    if (commit.isOpen())
        return whyNotTaken (takeWithin (commit, patienceLeft, error), error);

    // No commit lock: a read waits for the file lock; the holder of the file lock writes alone,
    // and whoever went ahead without it writes while holding the turn.
    if (purpose == Purpose::reading && fileLock.isOpen())
        return whyNotTaken (takeWithin (fileLock, patienceLeft, error), error);
    if (fileLock.isHeld())
        return {};
    if (turn.isOpen())
        return whyNotTaken (takeWithin (turn, patienceLeft, error), error);
    return kHeldElsewhere;
}

void UserPresetFileLock::endCommit()
{
    commit.release();
    if (! keepsTurn)
        turn.release();
    if (purpose == Purpose::reading)
        fileLock.release();
}
