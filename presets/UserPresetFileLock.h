#pragma once

#include "presets/FileLock.h"

#include <juce_core/juce_core.h>

// The lock that every plug-in instance takes while it reads or writes one user preset file, held
// while this object lives. It is made of three of the system's file locks beside the preset file
// (Brackenvox-presets.xml.lock, .turn.lock and .commit.lock on Linux and macOS; three bytes of
// Brackenvox-presets.xml.lock on Windows):
// - the file lock, held for the whole read, change and write;
// - the turn, held by whoever waits for the file lock: a process that has just let go of the file
//   must take the turn before it can wait again, so a waiting process is never shut out by one
//   that saves again and again; they take turns;
// - the commit lock, held by the holder of the file lock for the moment in which it checks that
//   the file is still what it read and puts the new file in its place.
// A holder that never lets go (a host stopped in a debugger, a frozen machine) keeps the others
// waiting for the file lock at most kPatienceMs; they then go ahead without it, each making its
// whole change (read, change, check, write) under the commit lock, so that none of them writes
// over what another wrote. (UserPresetFile does that, and waits for the file lock again when the
// check shows that someone wrote meanwhile: the holder was at work after all.)
//
// In a folder that takes no new files and holds no lock file, the preset file itself is locked
// (it is then always written in place, so it stays the same file) and the folder is the turn; a
// writer that went ahead without the file lock makes its change while holding the turn.
class UserPresetFileLock
{
public:
    static constexpr double kPatienceMs = 5000.0;

    // Waits for the lock on `presetFile` (the file itself, links already followed), whose
    // folder exists.
    explicit UserPresetFileLock (const juce::File& presetFile);

    // Whether this instance holds the file: no other instance reads or writes it meanwhile.
    // False when another instance held it past the limit, or when it could not be taken.
    bool holdsFile() const noexcept { return fileLock.isHeld(); }

    // Why the lock could not be taken, in words that fit into a sentence; empty when it was
    // taken or only waited out. A lock that could not be taken is never taken to be held.
    const juce::String& problem() const noexcept { return whyNot; }

    // The commit lock, taken until endCommit(). Returns why it could not be taken, or nothing.
    juce::String beginCommit();
    void endCommit();

private:
    juce::File presetFile;
    FileLock fileLock, turn, commit;
    bool lockingPresetFile = false;
    juce::String whyNot;

    JUCE_DECLARE_NON_COPYABLE (UserPresetFileLock)
};
