// Where the two per-user files land when the plug-in writes them: the settings file and the user
// preset file, both in a "VelloranAudio" folder of the user's own folders. On Windows that is the
// roaming application data folder (<profile>\AppData\Roaming), which follows the user from one
// machine to the next; under Wine the test runs as a throw-away user of the test prefix.
#include "plugin/PluginProcessor.h"
#include "plugin/SettingsManager.h"
#include "presets/PresetManager.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
juce::File expectedUserFolder (bool forSettings)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (forSettings);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("AppData/Roaming/VelloranAudio");
   #else
    // The framework keeps settings in ~/VelloranAudio and application data in ~/.config.
    return forSettings ? TestEnvironment::home().getChildFile ("VelloranAudio")
                       : TestEnvironment::home().getChildFile (".config/VelloranAudio");
   #endif
}
} // namespace

TEST (UserFiles, SettingsAndUserPresetsLandInTheUsersVelloranAudioFolder)
{
    const auto settingsFile = expectedUserFolder (true).getChildFile ("Brackenvox.settings");
    const auto presetFile = expectedUserFolder (false).getChildFile ("Brackenvox-presets.xml");
    settingsFile.deleteFile();
    presetFile.deleteFile();

    SettingsManager settings;
    settings.setWindowWidth (1234);

    BrackenvoxAudioProcessor processor;
    PresetManager presets (processor.apvts, "Brackenvox");
    presets.saveAsNew ("Travels Along");

    EXPECT_TRUE (settingsFile.existsAsFile()) << "no settings file at " << settingsFile.getFullPathName();
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("1234")) << settingsFile.getFullPathName();
    EXPECT_TRUE (presetFile.existsAsFile()) << "no user preset file at " << presetFile.getFullPathName();
    EXPECT_TRUE (presetFile.loadFileAsString().contains ("Travels Along")) << presetFile.getFullPathName();

   #if JUCE_WINDOWS
    // Not the machine-local application data folder.
    const auto local = juce::File::getSpecialLocation (juce::File::windowsLocalAppData).getChildFile ("VelloranAudio");
    EXPECT_FALSE (local.exists()) << local.getFullPathName();
   #endif

    settingsFile.deleteFile();
    presetFile.deleteFile();
}
