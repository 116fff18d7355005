#include "io/FileLock.h"

#include "io/SystemHeaders.h"

namespace
{
// Each try is this far apart; the framework's own wait tries every 10 ms.
constexpr int kRetryMs = 1;

#if JUCE_WINDOWS
// The locked bytes lie far beyond any preset file's end (locked bytes cannot be read through
// another handle on Windows, bytes past the end can be locked all the same).
constexpr juce::uint64 kFirstLockedByte = 0x4000000000000000ull;
#endif
} // namespace

FileLock::~FileLock() { close(); }

FileLock::Outcome FileLock::takeBefore (double deadline, SystemError& error)
{
    for (;;)
    {
        const auto outcome = tryTake (error);
        if (outcome != Outcome::busy || juce::Time::getMillisecondCounterHiRes() >= deadline)
            return outcome;
        juce::Thread::sleep (kRetryMs);
    }
}

#if JUCE_WINDOWS
//==============================================================================
SystemError FileLock::open (const juce::File& file, bool create, int slot)
{
    close();
    const auto path = file.getFullPathName();
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

    auto h = CreateFileW (path.toWideCharPointer(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                          create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        h = CreateFileW (path.toWideCharPointer(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return SystemError::last();

    handle = h;
    offset = kFirstLockedByte + static_cast<juce::uint64> (slot);
    return {};
}

bool FileLock::isOpen() const noexcept { return handle != nullptr; }

FileLock::Outcome FileLock::tryTake (SystemError& error)
{
    error = {};
    if (held)
        return Outcome::taken;

    OVERLAPPED where {};
    where.Offset = static_cast<DWORD> (offset & 0xffffffffu);
    where.OffsetHigh = static_cast<DWORD> (offset >> 32);

    if (LockFileEx (handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
    {
        held = true;
        return Outcome::taken;
    }

    error = SystemError::last();
    if (error.code == ERROR_LOCK_VIOLATION || error.code == ERROR_IO_PENDING)
        return Outcome::busy;
    return Outcome::failed;
}

void FileLock::release()
{
    if (! held)
        return;

    OVERLAPPED where {};
    where.Offset = static_cast<DWORD> (offset & 0xffffffffu);
    where.OffsetHigh = static_cast<DWORD> (offset >> 32);
    UnlockFileEx (handle, 0, 1, 0, &where);
    held = false;
}

void FileLock::close()
{
    release();
    if (handle != nullptr)
        CloseHandle (handle);
    handle = nullptr;
}

#else
//==============================================================================
SystemError FileLock::open (const juce::File& file, bool create, int)
{
    close();
    const auto path = file.getFullPathName().toRawUTF8();

    // Never follows a link, and never waits for the other end of a pipe.
    constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

    auto fd = ::open (path, O_RDWR | flags);
    if (fd < 0 && errno == ENOENT && create)
    {
        fd = ::open (path, O_RDWR | O_CREAT | O_EXCL | flags, 0644);
        if (fd >= 0)
            juce::ignoreUnused (::fchmod (fd, 0644)); // whatever the account's mask for new files
        else if (errno == EEXIST)
            fd = ::open (path, O_RDWR | flags); // another instance made it meanwhile
    }
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR))
        fd = ::open (path, O_RDONLY | flags);
    if (fd < 0)
        return SystemError::last();

    // A lock on a pipe or a device would mean nothing to the other instances.
    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! (S_ISREG (info.st_mode) || S_ISDIR (info.st_mode)))
    {
        ::close (fd);
        return { EINVAL };
    }

    handle = fd;
    return {};
}

bool FileLock::isOpen() const noexcept { return handle >= 0; }

FileLock::Outcome FileLock::tryTake (SystemError& error)
{
    error = {};
    if (held)
        return Outcome::taken;

    for (;;)
    {
        if (::flock (handle, LOCK_EX | LOCK_NB) == 0)
        {
            held = true;
            return Outcome::taken;
        }

        error = SystemError::last();
        if (error.code == EINTR)
            continue;
        return error.code == EWOULDBLOCK ? Outcome::busy : Outcome::failed;
    }
}

void FileLock::release()
{
    if (! held)
        return;
    ::flock (handle, LOCK_UN);
    held = false;
}

void FileLock::close()
{
    release();
    if (handle >= 0)
        ::close (handle);
    handle = -1;
}
#endif
