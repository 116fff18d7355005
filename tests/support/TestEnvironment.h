#pragma once

#include <juce_core/juce_core.h>

// What every test program shares: the temporary home folder that the test main sets up
// (HOME and XDG_CONFIG_HOME point into it; on Windows the program runs as a throw-away user) and
// a way to let queued messages arrive.
struct TestEnvironment
{
    static juce::File home();
    static juce::File settingsFile();  // where the settings store keeps the window width
    static juce::File configFolder();  // the user application data folder (roaming on Windows)
    static void pumpMessages (int milliseconds = 50);
};
