#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <cerrno>
 #include <cstring>
 #include <fcntl.h>
 #include <sys/mount.h>
 #include <unistd.h>

 #include <vector>

// A full disk for one test: a 64 KiB file system (tmpfs) mounted on a folder for as long as the
// object lives, then filled by a file named "filler". Only root may mount it.
class SmallDisk
{
public:
    static constexpr juce::int64 kPage = 4096;

    explicit SmallDisk (const juce::File& folderToMountOn) : folder (folderToMountOn)
    {
        folder.createDirectory();
        mounted = mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        if (! mounted)
            whyNot = std::strerror (errno);
    }

    ~SmallDisk()
    {
        if (mounted)
            umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    SmallDisk (const SmallDisk&) = delete;
    SmallDisk& operator= (const SmallDisk&) = delete;

    bool isMounted() const noexcept { return mounted; }
    const juce::String& whyNotMounted() const noexcept { return whyNot; }

    juce::File filler() const { return folder.getChildFile ("filler"); }

    // Takes every byte that is left but `freeBytes` (whole pages) with the filler file.
    bool fillLeaving (juce::int64 freeBytes) const
    {
        const auto fd = open (filler().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0)
            return false;

        juce::int64 size = 0;
        const std::vector<char> chunk (static_cast<size_t> (kPage), 'f');
        for (ssize_t n; (n = write (fd, chunk.data(), chunk.size())) > 0;)
            size += n;
        const auto given = ftruncate (fd, static_cast<off_t> (size - freeBytes)) == 0;
        close (fd);
        return given;
    }

private:
    juce::File folder;
    bool mounted = false;
    juce::String whyNot;
};
#endif
