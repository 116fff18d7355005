/*
 * Keeps the editor's window width in a per-user properties file. fileOptions names the file, and
 * the constructor opens it with those options. The getter and setter read and write one key, and
 * the getter gives 1000 when the key is absent.
 */
#include "plugin/SettingsManager.h"

namespace
{
constexpr const char* kWindowWidthKey = "windowWidth";
constexpr int kDefaultWindowWidth = 1000;
}

juce::PropertiesFile::Options SettingsManager::fileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Brackenvox";
    options.filenameSuffix = "settings";
    options.folderName = "VelloranAudio";
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

SettingsManager::SettingsManager()
    : propertiesFile (std::make_unique<juce::PropertiesFile> (fileOptions()))
{
}

SettingsManager::~SettingsManager() = default;

int SettingsManager::getWindowWidth() const
{
    return propertiesFile->getIntValue (kWindowWidthKey, kDefaultWindowWidth);
}

void SettingsManager::setWindowWidth (int width)
{
    // Every call saves at once, so a width survives even if the plug-in is never closed cleanly.
    propertiesFile->setValue (kWindowWidthKey, juce::var (width));
    propertiesFile->saveIfNeeded(); // a file that cannot be written keeps the width in memory
}
