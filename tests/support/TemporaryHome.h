#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

// A fresh home folder for one test process: HOME and XDG_CONFIG_HOME point into it, so no test
// ever reads or writes the real user's settings or presets. One folder per process, because
// ctest runs test programs side by side. Removed with everything in it at the end.
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("brackenvox-test-home")
                      .getChildFile ("run-" + juce::String (static_cast<int> (getpid())) + "-"
                                     + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    juce::File folder;
};
