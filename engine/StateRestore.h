#pragma once

#include "engine/ParameterState.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Puts a state document into a parameter state: a host's saved state, a user preset, an
// imported preset, an A/B snapshot. Outside documents may say anything, so the new tree is made
// by this plug-in's own conversion, which takes only what the plug-in writes:
// - the root, named as the parameter state's type, letter for letter;
// - the root's own attributes as plain text (the current preset's name among them), cleaned of
//   characters that XML cannot carry; never binary data, and no name that the framework would
//   take for anything else;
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
    // False, and nothing changes, when the document's root is not the parameter state's type.
    static bool restore (ParameterState& parameters, const juce::XmlElement& document);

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
