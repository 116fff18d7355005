#pragma once

#include <juce_core/juce_core.h>

// Reads a file from outside (the user preset file, an exchange file) only when it is a regular
// file, links followed, of at most a given size: a FIFO, a device or a socket in its place is
// never waited on or read, a huge file is never read into memory, and a file that grows while
// it is read is read no further than the limit. The file is opened without waiting and the
// opened file itself is looked at, so what is checked is what is read.
class BoundedFileReader
{
public:
    enum class Outcome
    {
        read,      // `content` holds the whole file
        missing,   // there is no file (or a folder) at that place
        tooLarge,  // a regular file larger than the limit (or one that grew past it while read)
        unreadable // not a regular file, or an error
    };

    static Outcome read (const juce::File& file, size_t maxBytes, juce::MemoryBlock& content);

    // Whether something at that place is not a regular file (a FIFO, a device, a socket, a link
    // to one of those), which is then never read, copied or replaced.
    static bool isSpecialFile (const juce::File& file);
};
