/*
 * Turns the platform's latest error code into a SystemError and sorts it into the few kinds the
 * file code acts on: a full disk or used-up quota, a folder that takes no new files, a missing
 * path. reason() tests those kinds first, then a few more codes that get fixed wording, and only
 * then asks the system for its own message, which inSentence trims and lower-cases so it reads in
 * the middle of a sentence.
 */
#include "io/SystemError.h"

#include "io/SystemHeaders.h"

SystemError SystemError::last() noexcept
{
   #if JUCE_WINDOWS
    return { static_cast<int> (GetLastError()) };
   #else
    return { errno };
   #endif
}

bool SystemError::isDiskFull() const noexcept
{
   #if JUCE_WINDOWS
    constexpr int kDiskQuotaExceeded = 1295; // ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack
    return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL || code == kDiskQuotaExceeded;
   #else
    return code == ENOSPC || code == EDQUOT;
   #endif
}

bool SystemError::refusesNewFiles() const noexcept
{
   #if JUCE_WINDOWS
    return code == ERROR_ACCESS_DENIED || code == ERROR_WRITE_PROTECT;
   #else
    return code == EACCES || code == EPERM || code == EROFS;
   #endif
}

bool SystemError::isMissing() const noexcept
{
   #if JUCE_WINDOWS
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
   #else
    return code == ENOENT;
   #endif
}

juce::String SystemError::reason() const
{
    // The kind tests run before the platform branches, so ENOSPC, EDQUOT and the three Windows
    // disk codes all read as the same words.
    if (isDiskFull())
        return "the disk is full";
    if (isMissing())
        return "the folder it goes in does not exist";

   #if JUCE_WINDOWS
    if (code == ERROR_ACCESS_DENIED)
        return "permission was denied";
    if (code == ERROR_WRITE_PROTECT)
        return "the disk is read-only";
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_SHARING_VIOLATION)
        return "another program holds it open";

    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // `text`, hence the cast of that address and the LocalFree below. A length of zero means the
    // system had no message, and the code number is used instead.
    const auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD> (code), 0, reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    juce::String words = length > 0 ? juce::String (text, length) : "Windows error " + juce::String (code);
    LocalFree (text);
   #else
    if (code == EACCES || code == EPERM)
        return "permission was denied";
    if (code == EROFS)
        return "the disk is read-only";
    if (code == EIO)
        return "the disk reported an error";

    juce::String words (std::strerror (code));
   #endif

    return inSentence (words);
}

juce::String SystemError::inSentence (juce::String words)
{
    words = words.trim().trimCharactersAtEnd (".");
    // Only the first character is lower-cased, so "Input/output error." becomes "input/output
    // error" while capitals later in the text stay.
    return words.substring (0, 1).toLowerCase() + words.substring (1);
}
