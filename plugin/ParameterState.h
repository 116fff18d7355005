#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The processor's parameter state, and the only ways in to its tree that the plug-in's own code
// takes. A host saves the state from whichever thread it likes (autosave and undo snapshots run
// on worker threads), and saving writes the parameters' values into the tree on that thread,
// while the message thread restores states, loads presets and recalls snapshots. The tree itself
// is not made for two threads: only the framework's copyState and replaceState are safe against
// each other, under the parameter state's lock. So every read and write of ours is one of them:
// - a read takes a copy of the tree under the lock;
// - a write makes the whole new tree first and puts it in with one replacement.
// Nothing of ours listens to the tree: whoever saves the state would call it on the saving thread.
//
// The framework's own replaceState is not offered here: every replacement goes through
// replaceWith, which counts it and keeps the values it left, so that the preset manager can tell
// the values that come with a whole new state (the host's restore, a user preset, an A/B
// snapshot) from a change that the user or the host made to a parameter.
class ParameterState final : public juce::AudioProcessorValueTreeState
{
public:
    ParameterState (juce::AudioProcessor& processor, const juce::Identifier& type, ParameterLayout layout);
    ~ParameterState() override;

    // The tree's type, the name of the root element of every state document ("Brackenvox").
    const juce::Identifier& type() const noexcept { return stateType; }

    // A property of the root as the state holds it now; void when there is none.
    juce::var rootProperty (const juce::Identifier& name);

    // Sets a property of the root (the current preset's name) and nothing else: the new tree
    // holds the values that the parameters hold, so no parameter changes and the host hears of
    // no edit. A parameter that another thread changes in the same moment takes the value it had
    // before that change.
    void setRootProperty (const juce::Identifier& name, const juce::var& value);

    // Makes a finished tree the state, in one step: every parameter takes its value from it.
    // One replacement at a time, from whichever thread.
    void replaceWith (const juce::ValueTree& tree);

    // How many replacements have begun and how many have ended so far. Both only grow; while they
    // differ, a replacement is changing the parameters' values. The begun one counts up before a
    // replacement touches any value, the ended one after it has set them all.
    std::uint32_t replacementsBegun() const noexcept { return begun.load(); }
    std::uint32_t replacementsEnded() const noexcept { return ended.load(); }

    // The parameters' raw values in the processor's order: as they are now, and as the last
    // replacement left them (as they were at construction before the first).
    int numParameters() const noexcept { return static_cast<int> (values.size()); }
    float value (int index) const noexcept { return values[static_cast<size_t> (index)]->load(); }
    float valueAfterReplacement (int index) const noexcept { return afterReplacement[static_cast<size_t> (index)].load(); }

private:
    using juce::AudioProcessorValueTreeState::replaceState;

    const juce::Identifier stateType;
    std::vector<std::atomic<float>*> values;
    std::unique_ptr<std::atomic<float>[]> afterReplacement;
    std::atomic<std::uint32_t> begun { 0 }, ended { 0 };
    std::mutex replacing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterState)
};
