#pragma once

#include "io/FileLock.h"

#include <juce_core/juce_core.h>

// The lock that every plug-in instance takes while it reads or changes one user preset file, held
// while this object lives. It is made of three of the system's file locks beside the preset file
// (Brackenvox-presets.xml.lock, .turn.lock and .commit.lock on Linux and macOS; three bytes of
// Brackenvox-presets.xml.lock on Windows):
// - the file lock, held for a whole change: read, change, write the new file, put it in place;
// - the turn, held by whoever waits for the file lock: a process that has just let go of the file
//   must take the turn before it can wait again, so a waiting process is never shut out by one
//   that saves again and again; they take turns;
// - the commit lock, held only for moments: while a writer checks that the file is still what it
//   read and puts its new file (already written, flushed and closed) in its place, and while the
//   file is read where a read could meet that moment (on Windows, and where the file is
//   rewritten in place).
// One operation waits kPatienceMs at most in all, whatever it waits for. A holder of the file
// lock that never lets go (a host stopped in a debugger, a frozen machine) keeps a change waiting
// for the file lock only until the part kept for the commit moments is left; the change then goes
// ahead without it, and its commit still checks that nobody wrote meanwhile (UserPresetFile does
// that, and makes its change again to what the file then holds). A holder stopped inside a commit
// moment makes the others' changes fail once the patience is spent.
//
// In a folder that takes no new files and holds no lock file, the preset file itself is locked
// (it is then always written in place, so it stays the same file) and the folder is the turn; a
// writer that went ahead without the file lock makes its change while holding the turn.
class UserPresetFileLock
{
public:
    // What one operation (a read, or a whole change) waits in all, at most.
    static constexpr double kPatienceMs = 5000.0;

    // The part of it that waiting for the file lock leaves for the commit moments, which are short.
    static constexpr double kCommitShareMs = 1000.0;

    enum class Purpose
    {
        reading, // only the commit lock is taken, for the read
        changing // the file lock is waited for first
    };

    // Opens the locks on `presetFile` (the file itself, links already followed), whose folder
    // exists; for a change, waits for the file lock.
    UserPresetFileLock (const juce::File& presetFile, Purpose purpose);

    // Whether this instance holds the file: no other instance changes it meanwhile, except one
    // that waited it out.
    bool holdsFile() const noexcept { return fileLock.isHeld(); }

    // Takes the file lock when it is free now, without waiting (after another instance wrote, the
    // holder that was waited out may have let go).
    void takeFileIfFree();

    // Why the lock could not be taken, in words that fit into a sentence; empty when it was
    // taken or only waited out. A lock that could not be taken is never taken to be held.
    const juce::String& problem() const noexcept { return whyNot; }

    // The commit lock, waited for with what is left of the patience and taken until
    // endCommit(). Returns why it could not be taken, or nothing.
    juce::String beginCommit();
    void endCommit();

    // How long this operation has waited so far, in milliseconds.
    double waitedMs() const noexcept { return kPatienceMs - patienceLeft; }

private:
    FileLock::Outcome takeWithin (FileLock& lock, double maxWaitMs, SystemError& error);
    void waitForTurn (double maxWaitMs);

    juce::File presetFile;
    Purpose purpose;
    FileLock fileLock, turn, commit;
    bool lockingPresetFile = false;
    bool keepsTurn = false; // went ahead without the file lock where there is no commit lock
    double patienceLeft = kPatienceMs;
    juce::String whyNot;

    JUCE_DECLARE_NON_COPYABLE (UserPresetFileLock)
};
