// Files from outside are read only when they are regular files of a sane size: nothing waits on
// a FIFO or reads a device, and nothing is read past the limit.
#include "io/BoundedFileReader.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
using Outcome = BoundedFileReader::Outcome;

// Turns an outcome into text so that failed checks print a readable name; any value outside the
// four cases gives "?".
const char* nameOf (Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::read: return "read";
        case Outcome::missing: return "missing";
        case Outcome::tooLarge: return "too large";
        case Outcome::unreadable: return "unreadable";
    }
    return "?";
}
} // namespace

TEST (BoundedFileReader, ReadsRegularFilesUpToTheLimit)
{
    const auto folder = TestEnvironment::home().getChildFile ("bounded");
    // Deleting first means each run starts from an empty folder, so files left by an earlier run
    // cannot change the outcomes.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("ten.txt");
    // The file holds exactly 10 bytes, so a limit of 10 still reads it and a limit of 9 is one
    // byte short.
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    struct Case
    {
        const char* what;
        juce::File file;
        size_t limit;
        Outcome outcome;
    };
    // A folder is expected as missing rather than unreadable, and a missing folder on the way
    // behaves like a missing file.
    const Case cases[] = {
        { "a file below the limit", file, 100, Outcome::read },
        { "a file of exactly the limit", file, 10, Outcome::read },
        { "a file one byte above the limit", file, 9, Outcome::tooLarge },
        { "no file", folder.getChildFile ("none.txt"), 100, Outcome::missing },
        { "a missing folder on the way", folder.getChildFile ("none/none.txt"), 100, Outcome::missing },
        { "a folder", folder, 100, Outcome::missing },
    };

    for (const auto& c : cases)
    {
        // Content starts as 9 bytes of other text, so the check below shows that a read replaces
        // it with the file's bytes and any other outcome leaves it empty.
        juce::MemoryBlock content ("left over", 9);
        EXPECT_STREQ (nameOf (BoundedFileReader::read (c.file, c.limit, content)), nameOf (c.outcome)) << c.what;
        EXPECT_EQ (content.toString(), c.outcome == Outcome::read ? juce::String ("0123456789") : juce::String()) << c.what;
        // None of these paths is special, including the missing ones and the folder.
        EXPECT_FALSE (BoundedFileReader::isSpecialFile (c.file)) << c.what;
    }
}

#if ! JUCE_WINDOWS
TEST (BoundedFileReader, NeverWaitsOnAFifoOrReadsADeviceOrMoreThanTheLimit)
{
    const auto folder = TestEnvironment::home().getChildFile ("special");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());

    const auto fifo = folder.getChildFile ("fifo");
    // Mode 0600 gives the owner read and write; mkfifo returns 0 on success.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Makes a symbolic link in the folder pointing at the target, which need not exist, and
    // returns the link itself.
    const auto linkTo = [&folder] (const char* name, const juce::String& target)
    {
        const auto link = folder.getChildFile (name);
        EXPECT_EQ (symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        return link;
    };

    struct Case
    {
        const char* what;
        juce::File file;
        bool special;
    };
    const Case cases[] = {
        { "a FIFO (opening it to read would wait for a writer)", fifo, true },
        { "a link to a FIFO", linkTo ("fifo-link", fifo.getFullPathName()), true },
        { "a link to /dev/zero (endless)", linkTo ("zero-link", "/dev/zero"), true },
        { "/dev/null", juce::File ("/dev/null"), true },
        { "a link to a link that leads nowhere", linkTo ("dangling", folder.getChildFile ("gone").getFullPathName()), false },
        // A regular file that says it is empty and holds more than the limit: what is read stops
        // one byte past the limit.
        { "a file that holds more than its size says", juce::File ("/proc/self/status"), false },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock content;
        // The limit of 16 is below the size of everything here, so every case, special or not,
        // must fail to read and leave content empty.
        const auto outcome = BoundedFileReader::read (c.file, 16, content);
        // Only "not read" is checked, so any refusing outcome passes.
        EXPECT_STRNE (nameOf (outcome), nameOf (Outcome::read)) << c.what;
        EXPECT_EQ (content.getSize(), 0u) << c.what;
        EXPECT_EQ (BoundedFileReader::isSpecialFile (c.file), c.special) << c.what;
    }
}
#endif
