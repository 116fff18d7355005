/*
 * Wraps one open file in the platform's own calls: a Windows handle from CreateFileW, or a POSIX
 * descriptor from open. Each call returns the SystemError it met, and writeAllAt loops until every
 * byte is stored or an error stops it. The static functions work on paths: replace moves a
 * finished file over its target, flushFolder makes that move durable, and remove and
 * removeUnlessInUse delete. On Linux and macOS a second descriptor, `mark`, holds the flock taken
 * by markInUse. removeUnlessInUse tries the same lock, so the mark outlives close() and goes only
 * with the object or a move.
 */
#include "io/SystemFile.h"

#include "io/SystemHeaders.h"

#include <utility>

namespace
{
#if JUCE_WINDOWS
std::wstring widePath (const juce::File& file) { return file.getFullPathName().toWideCharPointer(); }

// Windows writes at the handle's current position, so writeAllAt and setSize first move it to an
// absolute offset from the start of the file.
SystemError moveTo (juce::int64 position, HANDLE handle)
{
    LARGE_INTEGER where;
    where.QuadPart = position;
    return SetFilePointerEx (handle, where, nullptr, FILE_BEGIN) ? SystemError() : SystemError::last();
}
#else
const char* pathOf (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }
#endif
} // namespace

// The file is closed first and the mark dropped last, so another process never finds the lock free
// while this object still has the file open.
SystemFile::~SystemFile()
{
    close();
   #if ! JUCE_WINDOWS
    unmark();
   #endif
}

// The moved-from object is left with a default object's invalid handle and a mark of -1, so its
// destructor closes nothing.
SystemFile::SystemFile (SystemFile&& other) noexcept : handle (std::exchange (other.handle, SystemFile().handle))
{
   #if ! JUCE_WINDOWS
    mark = std::exchange (other.mark, -1);
   #endif
}

SystemFile& SystemFile::operator= (SystemFile&& other) noexcept
{
    if (this != &other)
    {
        close();
        handle = std::exchange (other.handle, SystemFile().handle);
       #if ! JUCE_WINDOWS
        // The old mark goes only after the old file is closed, and before the other object's mark
        // is taken over.
        unmark();
        mark = std::exchange (other.mark, -1);
       #endif
    }
    return *this;
}

#if JUCE_WINDOWS
//==============================================================================
SystemFile SystemFile::createNew (const juce::File& file, bool, SystemError& error)
{
    // Share mode 0 keeps any other handle from opening the file while this one is open, and
    // CREATE_NEW fails if the file exists. `onlyForOwner` is not used here.
    const auto h = CreateFileW (widePath (file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = h == INVALID_HANDLE_VALUE ? SystemError::last() : SystemError();
    return SystemFile (h);
}

SystemFile SystemFile::openForWriting (const juce::File& file, SystemError& error)
{
    // Full sharing lets other handles keep the file open; OPEN_EXISTING fails rather than create a
    // missing file.
    const auto h = CreateFileW (widePath (file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = h == INVALID_HANDLE_VALUE ? SystemError::last() : SystemError();
    return SystemFile (h);
}

bool SystemFile::isOpen() const noexcept { return handle != invalidHandle(); }

SystemError SystemFile::writeAllAt (juce::int64 position, const void* data, size_t size)
{
    if (auto error = moveTo (position, handle))
        return error;

    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        // WriteFile takes a DWORD count, so data goes in chunks of at most 1 MiB: 3.5 MiB takes
        // four calls, the last of 0.5 MiB.
        const auto chunk = static_cast<DWORD> (juce::jmin (size, static_cast<size_t> (1 << 20)));
        DWORD written = 0;
        if (! WriteFile (handle, bytes, chunk, &written, nullptr))
            return SystemError::last();
        // A call that succeeds yet writes nothing would loop forever, so it is reported as a full
        // disk.
        if (written == 0)
            return { ERROR_DISK_FULL };
        bytes += written;
        size -= written;
    }
    return {};
}

SystemError SystemFile::setSize (juce::int64 size)
{
    // SetEndOfFile cuts or extends the file at the current position, so the position is moved to
    // the new size first.
    if (auto error = moveTo (size, handle))
        return error;
    return SetEndOfFile (handle) ? SystemError() : SystemError::last();
}

SystemError SystemFile::reserve (juce::int64) { return {}; }

SystemError SystemFile::flushToDisk() { return FlushFileBuffers (handle) ? SystemError() : SystemError::last(); }

SystemError SystemFile::close()
{
    if (! isOpen())
        return {};
    // The handle is invalid from here on whether or not CloseHandle succeeds, so a second close()
    // or the destructor does nothing.
    const auto closed = CloseHandle (std::exchange (handle, invalidHandle()));
    return closed ? SystemError() : SystemError::last();
}

SystemError SystemFile::takeOwnerAndPermissionsOf (const juce::File&) { return {}; }

SystemError SystemFile::replace (const juce::File& source, const juce::File& target)
{
    // A virus scanner or an indexer may hold the old file open for a moment.
    SystemError error;
    // Only access denied and sharing violations are tried again, five attempts in all with 20 ms
    // of sleep after each failed one; any other error is returned at once.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (MoveFileExW (widePath (source).c_str(), widePath (target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        error = SystemError::last();
        if (error.code != ERROR_ACCESS_DENIED && error.code != ERROR_SHARING_VIOLATION)
            break;
        Sleep (20);
    }
    return error;
}

SystemError SystemFile::remove (const juce::File& file)
{
    return DeleteFileW (widePath (file).c_str()) ? SystemError() : SystemError::last();
}

void SystemFile::markInUse() {}

// A file another handle holds open without sharing cannot be deleted.
bool SystemFile::removeUnlessInUse (const juce::File& file) { return ! remove (file); }

// MOVEFILE_WRITE_THROUGH already returns only once the move is on the disk.
void SystemFile::flushFolder (const juce::File&) {}

bool SystemFile::mayWrite (const juce::File& fileOrFolder) { return fileOrFolder.hasWriteAccess(); }

#else
//==============================================================================
SystemFile SystemFile::createNew (const juce::File& file, bool onlyForOwner, SystemError& error)
{
    // O_CREAT with O_EXCL fails with EEXIST when the path exists, even as a symbolic link, so an
    // existing file is never opened in its place. The process's umask narrows the mode further.
    const auto fd = ::open (pathOf (file), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, onlyForOwner ? 0600 : 0644);
    error = fd < 0 ? SystemError::last() : SystemError();
    return SystemFile (fd);
}

SystemFile SystemFile::openForWriting (const juce::File& file, SystemError& error)
{
    // Without waiting: a named pipe nobody reads fails to open instead of blocking.
    const auto fd = ::open (pathOf (file), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    error = fd < 0 ? SystemError::last() : SystemError();
    return SystemFile (fd);
}

bool SystemFile::isOpen() const noexcept { return handle >= 0; }

SystemError SystemFile::writeAllAt (juce::int64 position, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        // pwrite writes at an explicit offset without moving the file position, so the offset is
        // advanced here. EINTR repeats the same write; a short write goes on from where it
        // stopped.
        const auto written = ::pwrite (handle, bytes, size, static_cast<off_t> (position));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return SystemError::last();
        // Zero bytes with no error would loop forever, so it is reported as EIO.
        if (written == 0)
            return { EIO };
        bytes += written;
        size -= static_cast<size_t> (written);
        position += written;
    }
    return {};
}

SystemError SystemFile::setSize (juce::int64 size)
{
    return ::ftruncate (handle, static_cast<off_t> (size)) == 0 ? SystemError() : SystemError::last();
}

SystemError SystemFile::reserve (juce::int64 size)
{
   #if JUCE_LINUX
    // posix_fallocate returns its error instead of setting errno, so the result itself becomes the
    // code; it covers bytes 0 to size.
    const auto result = ::posix_fallocate (handle, 0, static_cast<off_t> (size));
    // A file system that cannot reserve room promises nothing; the writes still say whether they fit.
    if (result == EINVAL || result == EOPNOTSUPP || result == ENOSYS)
        return {};
    return { result };
   #else
    juce::ignoreUnused (size);
    return {};
   #endif
}

SystemError SystemFile::flushToDisk()
{
   #if JUCE_MAC
    // macOS's fsync leaves the data in the drive's own cache; F_FULLFSYNC empties that too.
    if (::fcntl (handle, F_FULLFSYNC) == 0)
        return {};
   #endif
    // Reached on every POSIX system, and on macOS when F_FULLFSYNC fails, with plain fsync as the
    // fallback.
    return ::fsync (handle) == 0 ? SystemError() : SystemError::last();
}

SystemError SystemFile::close()
{
    if (! isOpen())
        return {};
    // Even when interrupted, the descriptor is gone; what was written is already checked.
    const auto result = ::close (std::exchange (handle, -1));
    return result == 0 || errno == EINTR ? SystemError() : SystemError::last();
}

SystemError SystemFile::takeOwnerAndPermissionsOf (const juce::File& model)
{
    // stat follows symbolic links, so owner and mode come from the file the model path leads to.
    struct stat wanted {};
    if (::stat (pathOf (model), &wanted) != 0)
        return SystemError::last();

    struct stat own {};
    if (::fstat (handle, &own) != 0)
        return SystemError::last();

    // Only an administrator's host may give the file to its owner; anyone else keeps it.
    if (own.st_uid != wanted.st_uid || own.st_gid != wanted.st_gid)
        juce::ignoreUnused (::fchown (handle, wanted.st_uid, wanted.st_gid));

    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits of st_mode. Unlike fchown, a failing fchmod is reported.
    return ::fchmod (handle, wanted.st_mode & 07777) == 0 ? SystemError() : SystemError::last();
}

SystemError SystemFile::replace (const juce::File& source, const juce::File& target)
{
    return ::rename (pathOf (source), pathOf (target)) == 0 ? SystemError() : SystemError::last();
}

SystemError SystemFile::remove (const juce::File& file)
{
    return ::unlink (pathOf (file)) == 0 ? SystemError() : SystemError::last();
}

// The lock is held by the open file that both descriptors share, so it outlasts closing the one
// written through (whatever closing it could report was already said by flushToDisk).
void SystemFile::markInUse()
{
    // An earlier mark is dropped first, so calling this twice leaves one duplicate descriptor, not
    // two.
    unmark();
    // F_DUPFD_CLOEXEC gives a descriptor of the same open file, so a lock through it is the file's
    // lock. If the duplicate or the flock fails, the file stays unmarked and nothing is reported.
    mark = ::fcntl (handle, F_DUPFD_CLOEXEC, 0);
    if (mark >= 0)
        juce::ignoreUnused (::flock (mark, LOCK_EX | LOCK_NB));
}

void SystemFile::unmark()
{
    if (mark >= 0)
        ::close (std::exchange (mark, -1));
}

bool SystemFile::removeUnlessInUse (const juce::File& file)
{
    // O_NOFOLLOW refuses a symbolic link and O_NONBLOCK keeps a named pipe from blocking; a path
    // that cannot be opened is not removed.
    const auto fd = ::open (pathOf (file), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    // A writer that is alive holds the mark; one that was killed let go of it with its process.
    const auto unused = ::flock (fd, LOCK_EX | LOCK_NB) == 0;
    // remove returns an empty SystemError on success, so its negation is true exactly when the
    // unlink worked. The lock is still held while unlinking.
    const auto removed = unused && ! remove (file);
    ::close (fd);
    return removed;
}

void SystemFile::flushFolder (const juce::File& folder)
{
    // O_DIRECTORY makes the open fail unless the path is a folder; every failure here is ignored.
    const auto fd = ::open (pathOf (folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    juce::ignoreUnused (::fsync (fd));
    ::close (fd);
}

bool SystemFile::mayWrite (const juce::File& fileOrFolder)
{
    // access checks with the real user id. Both tests must pass, so a file of mode 0444 reads as
    // not writable even for root, for whom access succeeds.
    if (::access (pathOf (fileOrFolder), W_OK) != 0)
        return false;

    struct stat info {};
    return ::stat (pathOf (fileOrFolder), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}
#endif
