#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The first direct child of a component that is of the given type (the preset bar in the
// window), or nullptr when it has none.
template <typename Child>
Child* childOfType (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* wanted = dynamic_cast<Child*> (child))
            return wanted;
    return nullptr;
}
