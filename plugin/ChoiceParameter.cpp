#include "plugin/ChoiceParameter.h"

#include <atomic>
#include <cmath>

namespace
{
// The framework's choice keeps its index, and its own setValue, private; the setValue can only be
// reached by the virtual call that lands in the override below. An explicit instantiation may name
// a private member (access is not checked there): this one hands out the address of the stored
// index, so that a finite value is stored exactly as the framework's setValue stores it.
using StoredIndex = std::atomic<float> juce::AudioParameterChoice::*;
StoredIndex storedIndex() noexcept;

template <StoredIndex member>
struct StoredIndexAccess
{
    friend StoredIndex storedIndex() noexcept { return member; }
};

template struct StoredIndexAccess<&juce::AudioParameterChoice::value>;
} // namespace

void ChoiceParameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    // What the framework's choice does with a value.
    this->*storedIndex() = convertFrom0to1 (newValue);
    valueChanged (getIndex());
}
