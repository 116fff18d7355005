#include "io/BoundedFileReader.h"

#include "io/SystemHeaders.h"

#include <algorithm>

namespace
{
// What is at a place, as the file opened there shows it.
enum class Kind
{
    missing, // nothing, or a folder
    regular,
    special, // a FIFO, a device, a socket
    error    // it could not be opened or looked at
};

// The file opened for reading, without waiting; `size` is a regular file's size at opening.
class OpenedFile
{
public:
    explicit OpenedFile (const juce::File& file)
    {
       #if JUCE_WINDOWS
        handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
        {
            const auto error = GetLastError();
            kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || file.isDirectory() ? Kind::missing : Kind::error;
            return;
        }

        if (GetFileType (handle) != FILE_TYPE_DISK)
        {
            kind = Kind::special;
            return;
        }

        LARGE_INTEGER fileSize {};
        if (! GetFileSizeEx (handle, &fileSize) || fileSize.QuadPart < 0)
            return;
        size = static_cast<juce::uint64> (fileSize.QuadPart);
       #else
        // Without waiting: opening a FIFO for reading would wait for a writer.
        descriptor = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
        {
            kind = errno == ENOENT || errno == ENOTDIR ? Kind::missing : Kind::error;
            return;
        }

        struct stat info {};
        if (fstat (descriptor, &info) != 0)
            return;
        if (! S_ISREG (info.st_mode))
        {
            kind = S_ISDIR (info.st_mode) ? Kind::missing : Kind::special;
            return;
        }
        if (info.st_size < 0)
            return;
        size = static_cast<juce::uint64> (info.st_size);
       #endif

        kind = Kind::regular;
    }

    ~OpenedFile()
    {
       #if JUCE_WINDOWS
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);
       #else
        if (descriptor >= 0)
            close (descriptor);
       #endif
    }

    OpenedFile (const OpenedFile&) = delete;
    OpenedFile& operator= (const OpenedFile&) = delete;

    // Up to `maxBytes` more bytes into `destination`; the count read, 0 at the end, -1 on an error.
    long long readSome (void* destination, size_t maxBytes)
    {
       #if JUCE_WINDOWS
        DWORD numRead = 0;
        const auto wanted = static_cast<DWORD> (std::min<size_t> (maxBytes, 1u << 30));
        return ReadFile (handle, destination, wanted, &numRead, nullptr) ? static_cast<long long> (numRead) : -1;
       #else
        for (;;)
        {
            const auto numRead = ::read (descriptor, destination, std::min<size_t> (maxBytes, 1u << 30));
            if (numRead >= 0 || errno != EINTR)
                return static_cast<long long> (numRead);
        }
       #endif
    }

    Kind kind = Kind::error;
    juce::uint64 size = 0;

private:
   #if JUCE_WINDOWS
    HANDLE handle = INVALID_HANDLE_VALUE;
   #else
    int descriptor = -1;
   #endif
};
} // namespace

BoundedFileReader::Outcome BoundedFileReader::read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content)
{
    content.reset();

    OpenedFile opened (file);
    if (opened.kind == Kind::missing)
        return Outcome::missing;
    if (opened.kind != Kind::regular)
        return Outcome::unreadable;
    if (opened.size > maxBytes)
        return Outcome::tooLarge;

    // One byte more than the limit tells a file that grew past it.
    content.setSize (static_cast<size_t> (opened.size) + 1);
    size_t total = 0;

    for (;;)
    {
        if (total == content.getSize())
        {
            if (total > maxBytes)
                break;
            content.setSize (std::min (maxBytes + 1, std::max<size_t> (total * 2, 4096)));
        }

        const auto numRead = opened.readSome (content.begin() + total, content.getSize() - total);
        if (numRead < 0)
        {
            content.reset();
            return Outcome::unreadable;
        }
        if (numRead == 0)
            break;
        total += static_cast<size_t> (numRead);
    }

    if (total > maxBytes)
    {
        content.reset();
        return Outcome::tooLarge;
    }

    content.setSize (total);
    return Outcome::read;
}

bool BoundedFileReader::isSpecialFile (const juce::File& file)
{
    return OpenedFile (file).kind == Kind::special;
}
