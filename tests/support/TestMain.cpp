// Test entry point: every test program runs with its own temporary home folder, so no test
// ever reads or writes the real user's settings or presets, and with JUCE's message thread
// set up on the main thread.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
juce::File makeTemporaryHome()
{
    // One folder per process: test programs run side by side under ctest -j.
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("brackenvox-test-home")
                    .getChildFile ("run-" + juce::String (static_cast<int> (getpid())) + "-"
                                   + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    home.createDirectory();
    return home;
}
} // namespace

juce::File TestEnvironment::home() { return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})); }

juce::File TestEnvironment::settingsFile() { return home().getChildFile ("VelloranAudio/Brackenvox.settings"); }

juce::File TestEnvironment::configFolder() { return home().getChildFile (".config"); }

void TestEnvironment::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

int main (int argc, char** argv)
{
    const auto home = makeTemporaryHome();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
