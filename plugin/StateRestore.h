#pragma once

#include "plugin/ParameterState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Puts a state document into a parameter state: a host's saved state, a user preset, an
// imported preset, an A/B snapshot. Outside documents may say anything, so the new tree is made
// by this plug-in's own conversion, which takes only what the plug-in writes:
// - the root, named as the parameter state's type, letter for letter;
// - of the root's attributes only the one the plug-in writes there, the current preset's name,
//   as a preset name is taken in (PresetName: cleaned, and cut to its longest length); anything
//   else that came with the document is left behind, so a state saved afterwards is never larger
//   than what the plug-in writes itself;
// - the "id" and "value" of each "PARAM" element that names a parameter; nothing else.
// Each parameter's value is decided before the tree goes in, and the tree goes in whole, once:
// - no element: the parameter keeps its current value;
// - an element without a value, or with one that is not a finite number: the default;
// - a value outside the parameter's range: clamped to it;
// and written as the value the parameter will hold after its own snapping, the way the parameter
// state writes values itself. So the parameter state never has to change the tree afterwards, and
// a state saved right after the restore reads back to the same values, byte for byte.
class StateRestore
{
public:
    // The root property that names the preset loaded last.
    static constexpr const char* kCurrentPresetProperty = "currentPreset";

    // False, and nothing changes, when the document's root is not the parameter state's type.
    static bool restore (ParameterState& parameters, const juce::XmlElement& document);

    // The tree that `restore` would put in, as the parameters are now; nothing when the document's
    // root is not the parameter state's type. Changes nothing.
    static std::optional<juce::ValueTree> convert (ParameterState& parameters, const juce::XmlElement& document);

    // A parameter value's text as a number: optional blanks around an optional sign, at most
    // kMaxMantissaDigits digits with an optional decimal point, and an optional exponent of at
    // most kMaxExponentDigits significant digits; read exactly (correctly rounded). A number
    // too small for a double reads as zero. False for anything else and for a number too large
    // for a double.
    static bool readNumber (const juce::String& text, double& result);

    // Far more than any number the plug-in writes (at most 27 digits).
    static constexpr int kMaxMantissaDigits = 40;
    static constexpr int kMaxExponentDigits = 6;
};
