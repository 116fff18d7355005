#pragma once

#include "plugin/ParameterState.h"
#include "plugin/StateRestore.h"
#include "presets/ParameterChangeWatch.h"
#include "presets/UserPresetFile.h"
#include "presets/UserPresetList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <vector>

// Keeps the factory and user presets, knows which one is current and whether the parameter
// state has changed since it was loaded or saved, and announces every change of its lists,
// current preset or modified flag as a change message. Runs on the message thread only; it
// learns of parameter changes made on other threads through ParameterChangeWatch, and reads and
// writes the parameter state only through ParameterState's locked ways in.
//
// The current preset is marked modified when the user or the host changes a parameter (a knob,
// automation): not by the values of a preset it loads or saves, nor by a whole state that
// replaces the parameter state (the host's restore, an A/B snapshot), nor by an export.
//
// Preset indices run over the factory presets first (in registration order), then the user
// presets (in list order); -1 means no preset is current.
//
// The user presets live in one file that every instance of the plug-in on the account shares,
// in one host or several (UserPresetFile). Each change (save, save as, copy, delete, import) is
// made to the file as it is at that moment, under a lock that all instances take: the file is
// read, the changes this instance could not write yet and this one are applied to it, and the
// result replaces it whole. A preset to save over or delete is found there by its name and
// stored state, not by its place in the list. Each change says whether the file took it; one it
// could not write stays in the list shown and is written with the next change that succeeds.
// A change that would make the file larger than its reader takes is refused instead: it fails,
// and nothing changes.
//
// Every state the manager stores is the plug-in's own writing: the live state for SAVE, SAVE AS
// and COPY, and an imported preset's state as the plug-in converts it when it restores it.
class PresetManager : public juce::ChangeBroadcaster
{
public:
    using ApplyFunction = std::function<void (juce::AudioProcessorValueTreeState&)>;

    struct FactoryPreset
    {
        juce::String name;
        ApplyFunction apply;
    };

    using UserPreset = UserPresetList::Preset;

    // Property on the root of the parameter state that names the preset loaded last.
    static constexpr const char* kCurrentPresetProperty = StateRestore::kCurrentPresetProperty;

    PresetManager (ParameterState& apvts, const juce::String& pluginName);
    ~PresetManager() override;

    void addFactoryPreset (const juce::String& name, ApplyFunction apply);

    void loadPreset (int index);
    void restoreFromState();

    // Each fails, with one sentence naming the user preset file and the reason, when the file could
    // not be written; the change is made all the same and stays to be written. Each fails the same
    // way when the file would grow past what its reader takes ("the preset file would be larger
    // than 64 MB"); then nothing changes. A call that changes nothing succeeds.
    juce::Result saveCurrentPreset();
    juce::Result saveAsNew (const juce::String& name);
    juce::Result copyToUser (int index, const juce::String& name);
    juce::Result deletePreset (int index);

    juce::String captureXml() const;
    juce::String presetName (int index) const;
    juce::String currentPresetName() const;
    bool isFactoryPreset (int index) const;

    // What an import did: whether a preset was added (its name and state as the plug-in takes
    // them in), and whether the user preset file took it. A preset that the file could not hold
    // is not added, and `saved` says why; a file that holds no preset adds nothing and `saved` is
    // ok. A preset whose state restores nothing (not XML, another root) is added with an empty
    // state, so that loading it applies nothing.
    struct ImportResult
    {
        bool added = false;
        juce::Result saved = juce::Result::ok();

        explicit operator bool() const noexcept { return added; }
    };

    // Single-preset exchange files (".vlpreset"). Export fails, with its reason, when the file was
    // not written.
    juce::Result exportPreset (int index, const juce::File& file);
    ImportResult importPreset (const juce::File& file);

    // Where the user presets live: <user application data>/VelloranAudio/<pluginName>-presets.xml
    // Every instance of the plug-in on the account shares this one file.
    juce::File userFile() const;

    // Reads the user preset file again when another instance has changed it since this one
    // last read or wrote it. The current preset stays current when it is still in the file
    // (found by its name and stored state); when it is gone, no preset is current and the
    // parameters keep their values. Announces a change only when the list or the current
    // preset changed. The preset bar calls it before it opens the menu or steps.
    void refreshFromFile();

    // The parameter state as XML text, as presets and A/B snapshots store it.
    static juce::String captureStateXml (juce::AudioProcessorValueTreeState& state);

    // Replaces the parameter state with a stored XML text. Text that does not parse, or whose
    // root is not this parameter state's type, changes nothing. Returns whether it applied.
    static bool applyStateXml (ParameterState& state, const juce::String& stateXml);

    // Read by the preset bar; only the manager writes them.
    ParameterState& apvts;
    juce::String pluginName;
    std::vector<FactoryPreset> factoryPresets;
    std::vector<UserPreset> userPresets;
    int currentIndex = 0;
    bool modified = false;

private:
    using ListChange = UserPresetList::Change;

    void applyPreset (int index);
    juce::String captureToSave();
    juce::String factoryStateXml (int index) const;
    // A stored or outside state text as the plug-in writes it once it has restored it, with the
    // parameters it leaves out at their live values; nothing when it applies nothing.
    std::optional<juce::String> convertedStateXml (const juce::String& stateXml) const;
    // What a change of the user list did: whether the file took it, where the changed preset is
    // in the list shown (-1: a preset to remove was not there), and whether it was refused (then
    // the list shown is without it).
    struct Committed
    {
        juce::Result saved = juce::Result::ok();
        int position = -1;
        bool refused = false;
    };

    Committed appendUserPreset (const juce::String& name, const juce::String& state, bool numberUntilUnique);
    int totalPresets() const noexcept;

    void loadUserFile();
    Committed commitChange (ListChange change);
    int applyChange (std::vector<UserPreset>& list, ListChange& change) const;
    ListChange changeOfUserPreset (ListChange::Kind kind, int index) const;
    void showUserList (std::vector<UserPreset> list);

    // Changes that could not be written yet (a full disk, a read-only file, a folder that cannot
    // be made). They stay in the list shown and are written again with the next change.
    std::vector<ListChange> unsavedChanges;

    UserPresetFile storage;

    // Last, so that it stops looking before anything it reports to goes.
    ParameterChangeWatch changeWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
