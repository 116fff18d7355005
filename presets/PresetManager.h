#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// Keeps the factory and user presets, knows which one is current and whether the parameter
// state has changed since it was loaded or saved, and announces every change of its lists,
// current preset or modified flag as a change message. Runs on the message thread only.
//
// Preset indices run over the factory presets first (in registration order), then the user
// presets (in list order); -1 means no preset is current.
class PresetManager : public juce::ChangeBroadcaster,
                      public juce::ValueTree::Listener
{
public:
    using ApplyFunction = std::function<void (juce::AudioProcessorValueTreeState&)>;

    struct FactoryPreset
    {
        juce::String name;
        ApplyFunction apply;
    };

    struct UserPreset
    {
        juce::String name;
        juce::String state; // the whole parameter state as XML text
    };

    // Property on the root of the parameter state that names the preset loaded last.
    static constexpr const char* kCurrentPresetProperty = "currentPreset";

    PresetManager (juce::AudioProcessorValueTreeState& apvts, const juce::String& pluginName);
    ~PresetManager() override;

    void addFactoryPreset (const juce::String& name, ApplyFunction apply);

    void loadPreset (int index);
    void restoreFromState();
    void saveCurrentPreset();
    void saveAsNew (const juce::String& name);
    void copyToUser (int index, const juce::String& name);
    void deletePreset (int index);

    juce::String captureXml() const;
    juce::String presetName (int index) const;
    juce::String currentPresetName() const;
    bool isFactoryPreset (int index) const;

    // Single-preset exchange files (".vlpreset"). Export returns whether the file was written;
    // import returns whether a preset was added.
    bool exportPreset (int index, const juce::File& file);
    bool importPreset (const juce::File& file);

    // Where the user presets live: <user application data>/VelloranAudio/<pluginName>-presets.xml
    juce::File userFile() const;

    // The parameter state as XML text, as presets and A/B snapshots store it.
    static juce::String captureStateXml (juce::AudioProcessorValueTreeState& state);

    // Replaces the parameter state with a stored XML text. Text that does not parse, or whose
    // root is not this parameter state's type, changes nothing. Returns whether it applied.
    static bool applyStateXml (juce::AudioProcessorValueTreeState& state, const juce::String& stateXml);

    // Read by the preset bar; only the manager writes them.
    juce::AudioProcessorValueTreeState& apvts;
    juce::String pluginName;
    std::vector<FactoryPreset> factoryPresets;
    std::vector<UserPreset> userPresets;
    int currentIndex = 0;
    bool modified = false;

private:
    void applyPreset (int index);
    void applyWhileLoading (int index);
    juce::String factoryStateXml (int index) const;
    void appendUserPreset (const juce::String& name, const juce::String& state);
    int totalPresets() const noexcept;

    void loadUserFile();
    void saveUserFile();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

    bool loading = false;
    bool userFileNeedsBackup = false; // the file on disk could not be read: keep a copy before replacing it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
