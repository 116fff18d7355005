#pragma once

#include <juce_core/juce_core.h>

// An error the system reported for a file operation: errno on Linux and macOS, GetLastError()
// on Windows. Zero means none.
struct SystemError
{
    int code = 0;

    explicit operator bool() const noexcept { return code != 0; }

    // The calling thread's latest error.
    static SystemError last() noexcept;

    // No room is left on the disk, or the account's quota is used up.
    bool isDiskFull() const noexcept;

    // The folder takes no new files: the account may not write it, or its disk is read-only.
    bool refusesNewFiles() const noexcept;

    // The file, or a folder on its path, does not exist.
    bool isMissing() const noexcept;

    // What went wrong, in words that fit into a sentence: "the disk is full".
    juce::String reason() const;

    // The system's own words for an error made to fit into a sentence: "Input/output error." is
    // "input/output error".
    static juce::String inSentence (juce::String words);
};
