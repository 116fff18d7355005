#pragma once

#include "io/SystemError.h"

#include <juce_core/juce_core.h>

// The system's own lock on one file, taken and held by this object: flock() on Linux and macOS,
// LockFileEx() on Windows. The lock belongs to the open file, not to the process, so two plug-in
// instances in one host exclude each other like two hosts do, and it ends when the process ends,
// however it ends.
class FileLock
{
public:
    FileLock() = default;
    ~FileLock();

    FileLock (const FileLock&) = delete;
    FileLock& operator= (const FileLock&) = delete;

    // Opens a file (or a folder, on Linux and macOS) to lock. With `create`, a missing file is made,
    // readable by every account, so that a host run by another account can lock it too; a lock
    // needs no write access, so a file the account may not write is opened for reading. On Windows,
    // `slot` picks which byte, far beyond the end of the file, is locked: one file then carries
    // several locks, and locking never stands in the way of reading the file.
    SystemError open (const juce::File& file, bool create, int slot = 0);

    bool isOpen() const noexcept;
    bool isHeld() const noexcept { return held; }

    enum class Outcome
    {
        taken,
        busy,  // another holds it
        failed // the system refused: the lock is not taken
    };

    // Tries about every millisecond until it is taken, the system refuses, or the moment
    // `deadline` (on juce::Time::getMillisecondCounterHiRes) has passed; tries at least once.
    Outcome takeBefore (double deadline, SystemError& error);

    void release();

private:
    Outcome tryTake (SystemError& error);
    void close();

   #if JUCE_WINDOWS
    void* handle = nullptr;
    juce::uint64 offset = 0;
   #else
    int handle = -1;
   #endif
    bool held = false;
};
