#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The per-user settings file, Brackenvox.settings in "VelloranAudio"; it remembers the
// editor's window width between openings of the window.
class SettingsManager
{
public:
    SettingsManager();
    ~SettingsManager();

    int getWindowWidth() const;
    void setWindowWidth (int width);

    static juce::PropertiesFile::Options fileOptions();

private:
    std::unique_ptr<juce::PropertiesFile> propertiesFile;
};
