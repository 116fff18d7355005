#include "presets/ParameterChangeWatch.h"

#include <cmath>

namespace
{
// A NaN that the host sent stays the same NaN; it is no change at every look.
bool differs (float a, float b) noexcept
{
    return a != b && ! (std::isnan (a) && std::isnan (b));
}
} // namespace

ParameterChangeWatch::ParameterChangeWatch (ParameterState& stateToWatch, std::function<void()> callback)
    : state (stateToWatch), onChange (std::move (callback))
{
    const auto count = static_cast<size_t> (state.numParameters());
    seen.resize (count);
    now.resize (count);
    replaced.resize (count);
    acceptCurrentValues();
    startTimerHz (kLooksPerSecond);
}

ParameterChangeWatch::~ParameterChangeWatch()
{
    stopTimer();
}

void ParameterChangeWatch::timerCallback()
{
    look();
}

bool ParameterChangeWatch::readValues (std::uint32_t& replacements)
{
    // The ended count first: when the begun count read after it is the same number, no
    // replacement was under way at that moment, and none began until the values were read.
    const auto ended = state.replacementsEnded();
    replacements = state.replacementsBegun();
    if (replacements != ended)
        return false;

    for (size_t i = 0; i < now.size(); ++i)
    {
        now[i] = state.value (static_cast<int> (i));
        replaced[i] = state.valueAfterReplacement (static_cast<int> (i));
    }

    return state.replacementsBegun() == replacements;
}

void ParameterChangeWatch::acceptCurrentValues()
{
    std::uint32_t replacements = 0;
    compareWithReplaced = ! readValues (replacements);
    seenReplacements = replacements;
    seen = now;
}

void ParameterChangeWatch::look()
{
    std::uint32_t replacements = 0;
    if (! readValues (replacements))
        return;

    // Since the last look a replacement has put in values of its own: what counts is what
    // changed after it.
    if (compareWithReplaced || replacements != seenReplacements)
        seen = replaced;

    compareWithReplaced = false;
    seenReplacements = replacements;

    bool changed = false;
    for (size_t i = 0; i < seen.size(); ++i)
        changed = changed || differs (seen[i], now[i]);

    seen = now;
    if (changed)
        onChange();
}
