#pragma once

#include "io/SystemError.h"

#include <juce_core/juce_core.h>

// A file written through the system's own calls, closed with the object. Every call says whether
// it worked: a write that stored less than it was given is a failure, never a success, and
// nothing is held back in a buffer on the way.
class SystemFile
{
public:
    SystemFile() = default;
    ~SystemFile();

    SystemFile (SystemFile&& other) noexcept;
    SystemFile& operator= (SystemFile&& other) noexcept;
    SystemFile (const SystemFile&) = delete;
    SystemFile& operator= (const SystemFile&) = delete;

    // A new file that must not exist yet, opened for writing. With `onlyForOwner` only the
    // account may read it (until it is given the permissions of the file it stands in for);
    // otherwise everyone may read it and the account may write it, as far as the account's mask
    // for new files allows.
    static SystemFile createNew (const juce::File& file, bool onlyForOwner, SystemError& error);

    // An existing file opened for writing, its content kept.
    static SystemFile openForWriting (const juce::File& file, SystemError& error);

    bool isOpen() const noexcept;

    SystemError writeAllAt (juce::int64 position, const void* data, size_t size);
    SystemError setSize (juce::int64 size);

    // Makes sure the disk has room for `size` bytes before anything is overwritten, where the
    // system can promise it (Linux); elsewhere it promises nothing and says so by succeeding.
    SystemError reserve (juce::int64 size);

    // Returns once what was written is on the disk itself, not only in the system's cache.
    SystemError flushToDisk();

    // Closes the file for writing. A mark set by markInUse() stays until the object goes.
    SystemError close();

    // The owner, group and permissions of `model` (Linux and macOS; the owner and group only
    // where the account may give them). Nothing on Windows, where a new file takes its
    // folder's permissions.
    SystemError takeOwnerAndPermissionsOf (const juce::File& model);

    // Marks the file as being written by this process until this object goes, closed or not, so
    // that removeUnlessInUse leaves it alone (a lock on it on Linux and macOS). On Windows no other
    // handle may delete a file opened by createNew while it is open, and nothing marks it after.
    void markInUse();

    // Removes a file that no live process is writing; false when one is, or it could not be removed.
    static bool removeUnlessInUse (const juce::File& file);

    // Moves `source` over `target` in one step: a reader sees either the old file or the new one.
    static SystemError replace (const juce::File& source, const juce::File& target);

    static SystemError remove (const juce::File& file);

    // Puts the folder's list of names on the disk, so that a replacement made in it lasts
    // through a power cut. Where the system cannot do that, nothing happens.
    static void flushFolder (const juce::File& folder);

    // Whether a file or folder may be written: the account has the right, and its permissions
    // grant someone write access at all. A file or folder that nobody may write is left alone by
    // a host that runs with administrator rights too, although the system would let it write.
    static bool mayWrite (const juce::File& fileOrFolder);

private:
   #if JUCE_WINDOWS
    using Handle = void*;
    static Handle invalidHandle() noexcept { return reinterpret_cast<Handle> (static_cast<juce::pointer_sized_int> (-1)); }
    explicit SystemFile (Handle h) noexcept : handle (h) {}
    Handle handle = invalidHandle();
   #else
    explicit SystemFile (int fd) noexcept : handle (fd) {}
    void unmark();
    int handle = -1;
    int mark = -1; // a second descriptor of the same open file, holding the in-use lock
   #endif
};
