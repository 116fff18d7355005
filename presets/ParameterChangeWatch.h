#pragma once

#include "plugin/ParameterState.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

// Tells the preset manager, on the message thread, that the user or the host has changed a
// parameter: twenty times a second it compares the parameters' values with the ones it saw last.
//
// A parameter changes on whichever thread sets it: the message thread for a knob or a preset,
// the audio thread for the host's automation, any thread for a state the host restores. Each
// of them stores the new value in the parameter's own atomic value, and that store is the whole
// hand-over: nothing of this class runs on another thread, and it registers with no listener
// list, so nothing is ever added to or taken from a list that another thread may be walking, and
// the audio thread never runs a line of ours. A value is compared with the one seen at the last
// look, as the parameter state compares it with its tree when it writes it there: a value set to
// what it already was, or changed and set back between two looks, is no change.
//
// Values that come with a whole new state (ParameterState::replaceWith: the host's restore, a
// user preset, an A/B snapshot) are not reported: a look that finds that a replacement has ended
// since the last one compares with the values that the replacement left, so only what changed
// after it counts (what changed before it, it has overwritten). A look while a replacement is
// under way waits for the next.
class ParameterChangeWatch : private juce::Timer
{
public:
    ParameterChangeWatch (ParameterState& state, std::function<void()> onChange);
    ~ParameterChangeWatch() override;

    // Compares now (the timer does it twenty times a second) and calls onChange when a value
    // differs from the last look's.
    void look();

    // The values as they are now are the ones to compare with: whatever changed before is not
    // reported. For what the manager applies itself and for the values a preset is saved with.
    void acceptCurrentValues();

    static constexpr int kLooksPerSecond = 20;

private:
    void timerCallback() override;

    // The values now and those the last replacement left, read while no replacement is under
    // way. False when one was under way or began meanwhile.
    bool readValues (std::uint32_t& replacements);

    ParameterState& state;
    std::function<void()> onChange;
    std::vector<float> seen, now, replaced;
    std::uint32_t seenReplacements = 0;
    bool compareWithReplaced = false; // a replacement went on while the values were accepted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangeWatch)
};
