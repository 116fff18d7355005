#include "engine/StateRestore.h"

#include <cmath>

namespace
{
const juce::Identifier kIdProperty { "id" };
const juce::Identifier kValueProperty { "value" };

// Calls visit (parameter, element) for every element of the tree that the parameter state will
// read a value from: any child whose "id" names one of its parameters. When an ID appears more
// than once the framework reads each in turn and keeps the last.
template <typename Visit>
void forEachParameterElement (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& tree, Visit&& visit)
{
    for (auto child : tree)
        if (auto* parameter = parameters.getParameter (child.getProperty (kIdProperty).toString()))
            visit (*parameter, child);
}

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// A value as the document holds it: text when it was read from XML, a number when it was set
// in code.
bool readValue (const juce::var& value, double& number)
{
    if (value.isString())
        return StateRestore::readNumber (value.toString(), number);

    if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
    {
        number = static_cast<double> (value);
        return std::isfinite (number);
    }

    return false;
}
} // namespace

bool StateRestore::readNumber (const juce::String& text, double& result)
{
    auto p = text.getCharPointer();
    const auto skipBlanks = [&p] { while (juce::CharacterFunctions::isWhitespace (*p)) ++p; };

    skipBlanks();
    const auto start = p;

    if (*p == '+' || *p == '-')
        ++p;

    int mantissaDigits = 0;
    while (isDigit (*p)) { ++p; ++mantissaDigits; }
    if (*p == '.')
    {
        ++p;
        while (isDigit (*p)) { ++p; ++mantissaDigits; }
    }
    if (mantissaDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (! isDigit (*p))
            return false;

        // The framework's reader keeps the exponent in an int: more than a few significant
        // digits overflow it. Any exponent this long is out of range anyway.
        while (*p == '0')
            ++p;
        int exponentDigits = 0;
        while (isDigit (*p)) { ++p; ++exponentDigits; }
        if (exponentDigits > 6)
            return false;
    }

    skipBlanks();
    if (! p.isEmpty())
        return false;

    // The same reading the framework gives the text.
    const auto value = juce::CharacterFunctions::getDoubleValue (start);
    if (! std::isfinite (value))
        return false;

    result = value;
    return true;
}

void StateRestore::replaceState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree newState)
{
    forEachParameterElement (parameters, newState, [] (juce::RangedAudioParameter& parameter, juce::ValueTree& element)
    {
        const auto* value = element.getPropertyPointer (kValueProperty);
        if (value == nullptr)
            return;

        double number = 0.0;
        if (! readValue (*value, number))
        {
            element.removeProperty (kValueProperty, nullptr);
            return;
        }

        const auto& range = parameter.getNormalisableRange();
        if (number < range.start || number > range.end)
            element.setProperty (kValueProperty, juce::jlimit<double> (range.start, range.end, number), nullptr);
    });

    parameters.replaceState (newState);

    forEachParameterElement (parameters, parameters.state, [&parameters] (juce::RangedAudioParameter& parameter, juce::ValueTree& element)
    {
        element.setProperty (kValueProperty, parameters.getRawParameterValue (parameter.paramID)->load(), nullptr);
    });
}
