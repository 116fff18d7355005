#include "plugin/StateRestore.h"

#include "io/PresetName.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
const juce::String kParamTag { "PARAM" };
const juce::Identifier kIdProperty { "id" };
const juce::Identifier kValueProperty { "value" };

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

// The value the parameter ends up holding when the parameter state finds `value` in the tree:
// none when it already holds it, otherwise the value goes in as a host's would (normalised,
// snapped, held, read back).
float heldAfterRestore (const juce::RangedAudioParameter& parameter, float current, float value)
{
    if (value == current)
        return current;

    const auto throughParameter = [&parameter] (float v) { return parameter.convertFrom0to1 (parameter.convertTo0to1 (v)); };
    return throughParameter (throughParameter (value));
}

// The value to write into the tree for `wanted`: one that the parameter state, finding it there,
// leaves as it is, so that it never writes the tree again. Reached at once for every value
// tried; the loop only guards against a range whose snapping drifts.
float settledValue (const juce::RangedAudioParameter& parameter, float current, float wanted)
{
    auto value = heldAfterRestore (parameter, current, wanted);
    for (int i = 0; i < 4; ++i)
    {
        const auto next = heldAfterRestore (parameter, current, value);
        if (next == value)
            break;
        value = next;
    }
    return value;
}

struct ParameterValue
{
    juce::RangedAudioParameter* parameter;
    float value;
};
} // namespace

bool StateRestore::readNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim().toStdString();
    const auto* p = trimmed.data();
    const auto* const end = p + trimmed.size();

    auto negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    const auto* const number = p;

    // The mantissa, and the power of ten of its first significant digit (its magnitude), which
    // tells a number too large for a double from one too small.
    int digits = 0, integerDigits = 0, leadingZeros = 0;
    auto significant = false;
    while (p < end && isDigit (*p))
    {
        significant = significant || *p != '0';
        integerDigits += significant ? 1 : 0;
        ++digits;
        ++p;
    }
    if (p < end && *p == '.')
    {
        ++p;
        while (p < end && isDigit (*p))
        {
            leadingZeros += significant || *p != '0' ? 0 : 1;
            significant = significant || *p != '0';
            ++digits;
            ++p;
        }
    }
    if (digits == 0 || digits > kMaxMantissaDigits)
        return false;

    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        auto negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-'))
            negativeExponent = *p++ == '-';
        if (p == end || ! isDigit (*p))
            return false;

        while (p < end && *p == '0')
            ++p;
        int exponentDigits = 0;
        for (; p < end && isDigit (*p); ++p)
        {
            if (++exponentDigits > kMaxExponentDigits)
                return false;
            exponent = exponent * 10 + (*p - '0');
        }
        exponent = negativeExponent ? -exponent : exponent;
    }

    if (p != end)
        return false;

    double value = 0.0;
    const auto [stop, error] = std::from_chars (number, end, value);
    if (stop != end)
        return false;

    if (error == std::errc::result_out_of_range)
    {
        const auto magnitude = exponent + (integerDigits > 0 ? integerDigits : -leadingZeros);
        if (magnitude > 0)
            return false; // above the largest double: not a finite number
        value = 0.0;      // below the smallest: zero, as the nearest double
    }
    else if (error != std::errc() || ! std::isfinite (value))
    {
        return false;
    }

    result = negative ? -value : value;
    return true;
}

bool StateRestore::restore (ParameterState& parameters, const juce::XmlElement& document)
{
    const auto tree = convert (parameters, document);
    if (! tree.has_value())
        return false;

    parameters.replaceWith (*tree);
    return true;
}

std::optional<juce::ValueTree> StateRestore::convert (ParameterState& parameters, const juce::XmlElement& document)
{
    const auto& type = parameters.type();
    if (document.getTagName() != type.toString())
        return std::nullopt;

    juce::ValueTree tree (type);

    if (document.hasAttribute (kCurrentPresetProperty))
        tree.setProperty (kCurrentPresetProperty, PresetName::cleaned (document.getStringAttribute (kCurrentPresetProperty)), nullptr);

    // The parameters the document names, in its order; a parameter named twice takes the last.
    std::vector<juce::String> order;
    std::map<juce::String, float> wanted;
    for (auto* element : document.getChildWithTagNameIterator (kParamTag))
    {
        const auto id = element->getStringAttribute (kIdProperty);
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        double number = 0.0;
        const auto& range = parameter->getNormalisableRange();
        const auto value = element->hasAttribute (kValueProperty) && readNumber (element->getStringAttribute (kValueProperty), number)
                               ? static_cast<float> (juce::jlimit<double> (range.start, range.end, number))
                               : parameter->convertFrom0to1 (parameter->getDefaultValue());

        if (wanted.find (id) == wanted.end())
            order.push_back (id);
        wanted[id] = value;
    }

    // Then every parameter the document leaves out, at its value now, in the order in which the
    // parameter state adds the elements it misses (by ID), as a state that has never been
    // restored holds them.
    std::vector<juce::String> missing;
    for (auto* processorParameter : parameters.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processorParameter);
        if (parameter != nullptr && parameters.getParameter (parameter->paramID) == parameter
            && wanted.find (parameter->paramID) == wanted.end())
        {
            missing.push_back (parameter->paramID);
            wanted[parameter->paramID] = parameters.getRawParameterValue (parameter->paramID)->load();
        }
    }
    std::sort (missing.begin(), missing.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
    order.insert (order.end(), missing.begin(), missing.end());

    for (const auto& id : order)
    {
        auto& parameter = *parameters.getParameter (id);
        const auto current = parameters.getRawParameterValue (id)->load();
        const auto value = settledValue (parameter, current, wanted[id]);

        // As the parameter state writes a value: a float, kept as a double.
        tree.appendChild (juce::ValueTree (kParamTag, { { kIdProperty, id }, { kValueProperty, static_cast<double> (value) } }), nullptr);
    }

    return tree;
}
