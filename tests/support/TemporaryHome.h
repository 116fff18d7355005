#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>

// A fresh home folder for one test process, removed with everything in it at the end. One
// folder per process, because ctest runs test programs side by side.
// - On Linux HOME and XDG_CONFIG_HOME point into it, so no test ever reads or writes the real
//   user's settings or presets.
// - On Windows the framework finds the user's folders through the shell (the roaming application
//   data folder), whatever the environment says. There the test programs run only as a
//   throw-away user whose name starts with "brackenvox-test-" (scripts/wine-test-run.sh makes
//   one for each process in a Wine prefix of the test run): anyone else's folders are never
//   touched, because the program stops before any test starts.
class TemporaryHome
{
public:
    static constexpr const char* throwAwayUserPrefix = "brackenvox-test-";

    TemporaryHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("brackenvox-test-home")
                      .getChildFile ("run-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                     + juce::String::toHexString (juce::Time::getHighResolutionTicks())))
    {
       #if JUCE_WINDOWS
        if (! juce::SystemStats::getLogonName().startsWith (throwAwayUserPrefix))
        {
            std::cerr << "The tests write the user's settings and presets: run them as a throw-away user "
                      << "whose name starts with " << throwAwayUserPrefix << " (scripts/wine-test-run.sh).\n";
            std::exit (2);
        }
       #endif

        folder.createDirectory();
        setVariable ("HOME", folder);
        setVariable ("XDG_CONFIG_HOME", folder.getChildFile (".config"));
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    static void setVariable (const char* name, const juce::File& value)
    {
       #if JUCE_WINDOWS
        _wputenv_s (juce::String (name).toWideCharPointer(), value.getFullPathName().toWideCharPointer());
       #else
        setenv (name, value.getFullPathName().toRawUTF8(), 1);
       #endif
    }

    juce::File folder;
};
