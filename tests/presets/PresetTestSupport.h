#pragma once

#include "plugin/PluginProcessor.h"
#include "presets/FactoryPresets.h"
#include "io/FileLock.h"
#include "presets/PresetManager.h"
#include "support/MessageLoopWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

// The names of the files in a folder, sorted and joined by ", ", leaving out the lock files that
// stay beside a preset file once it has been read or written (like the folder itself).
inline juce::String filesBesideTheLocks (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (! file.getFileName().endsWith (".lock"))
            names.add (file.getFileName());
    names.sort (false);
    return names.joinIntoString (", ");
}

// Whether the lock on a file is held, by this process or any other: a new try to take it is refused.
inline bool lockHeldByAnyone (const juce::File& lockedFile)
{
    FileLock probe;
    SystemError error;
    if (probe.open (lockedFile, false))
        return false;
    return probe.takeBefore (0.0, error) == FileLock::Outcome::busy;
}

// Counts the change messages a preset manager delivers.
struct ChangeCounter final : juce::ChangeListener
{
    explicit ChangeCounter (PresetManager& m) : manager (m) { manager.addChangeListener (this); }
    ~ChangeCounter() override { manager.removeChangeListener (this); }

    // Delivers what is pending and returns how many callbacks arrived since the last call.
    int take()
    {
        manager.dispatchPendingMessages();
        return std::exchange (count, 0);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    PresetManager& manager;
    int count = 0;
};

// Lets messages arrive until the manager marks its preset modified, however busy the machine is;
// false when it never does.
inline bool waitUntilModified (PresetManager& manager)
{
    const auto end = juce::Time::getMillisecondCounter() + 30000;
    while (! manager.modified && juce::Time::getMillisecondCounter() < end)
        TestEnvironment::pumpMessages (20);
    return manager.modified;
}

// A processor's parameter state, the user preset file in the temporary home folder (removed
// before each test), and managers made the way the editor makes them.
class PresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        presetFolder().setReadOnly (false, true);
        presetFolder().deleteRecursively();
        presetFolder().deleteFile();
    }

    static juce::File presetFolder() { return TestEnvironment::configFolder().getChildFile ("VelloranAudio"); }
    static juce::File presetFile() { return presetFolder().getChildFile ("Brackenvox-presets.xml"); }

    static void writePresetFile (const juce::String& text)
    {
        presetFolder().createDirectory();
        ASSERT_TRUE (presetFile().replaceWithText (text));
    }

    std::unique_ptr<PresetManager> makeManager()
    {
        auto manager = std::make_unique<PresetManager> (state, "Brackenvox");
        FactoryPresets::registerAll (*manager);
        return manager;
    }

    float raw (Param p) const { return state.getRawParameterValue (paramId (p))->load(); }

    void setPlain (Param p, float value)
    {
        auto* parameter = state.getParameter (paramId (p));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The parameter state writes the parameters' values into its tree on a timer of its own, and
    // a value changed there is what marks a preset modified: true once the tree holds them all.
    bool treeHoldsEveryValue() const
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                const auto& id = ranged->getParameterID();
                const auto inTree = state.state.getChildWithProperty ("id", id).getProperty ("value");
                if (inTree.isVoid() || static_cast<float> (static_cast<double> (inTree)) != state.getRawParameterValue (id)->load())
                    return false;
            }
        return true;
    }

    juce::String currentPresetProperty() const
    {
        return state.state.getProperty (PresetManager::kCurrentPresetProperty).toString();
    }

    static constexpr int kNumFactory = FactoryPresets::kNumPresets;

    BrackenvoxAudioProcessor processor;
    ParameterState& state = processor.apvts;
};
