// Test entry point: every test program runs with its own temporary home folder, so no test
// ever reads or writes the real user's settings or presets, and with JUCE's message thread
// set up on the main thread.
#include "support/TemporaryHome.h"
#include "support/TestEnvironment.h"
#include "support/WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

juce::File TestEnvironment::home() { return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})); }

juce::File TestEnvironment::settingsFile()
{
    // The framework's rule for a user's settings: ~/<folder> on Linux, the folder in the roaming
    // application data folder on Windows.
   #if JUCE_WINDOWS
    return configFolder().getChildFile ("VelloranAudio/Brackenvox.settings");
   #else
    return home().getChildFile ("VelloranAudio/Brackenvox.settings");
   #endif
}

juce::File TestEnvironment::configFolder() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }

void TestEnvironment::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

int main (int argc, char** argv)
{
    const TemporaryHome home;
    testing::InitGoogleTest (&argc, argv);

    const WindowManagerAtoms atoms;
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
