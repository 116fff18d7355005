/*
 * Keeps one slider and one ranged parameter in step. The constructor gives the slider the
 * parameter's text conversions, default value and a double copy of its range, then turns the knob
 * to the current value before it starts listening. follow compares the parameter's normalised
 * value with `shown` and turns the knob only on a change. turnKnobTo raises turningKnob, so the
 * slider's synchronous callback does not send the value back to the host.
 */
#include "editor/KnobBinding.h"

#include <cmath>
#include <limits>

namespace
{
// The knob's own range: the parameter's, with the same skew, steps and snapping, in doubles.
juce::NormalisableRange<double> knobRange (const juce::NormalisableRange<float>& parameterRange)
{
    // Each callback writes the ends it is handed into its own copy of the float range before
    // converting, so the mapping keeps the parameter's skew, steps and snapping; mutable lets it
    // write that copy.
    auto from0To1 = [range = parameterRange] (double start, double end, double normalised) mutable
    {
        range.start = static_cast<float> (start);
        range.end = static_cast<float> (end);
        return static_cast<double> (range.convertFrom0to1 (static_cast<float> (normalised)));
    };

    auto to0To1 = [range = parameterRange] (double start, double end, double value) mutable
    {
        range.start = static_cast<float> (start);
        range.end = static_cast<float> (end);
        return static_cast<double> (range.convertTo0to1 (static_cast<float> (value)));
    };

    auto snap = [range = parameterRange] (double start, double end, double value) mutable
    {
        range.start = static_cast<float> (start);
        range.end = static_cast<float> (end);
        return static_cast<double> (range.snapToLegalValue (static_cast<float> (value)));
    };

    juce::NormalisableRange<double> knob { static_cast<double> (parameterRange.start), static_cast<double> (parameterRange.end),
                                           std::move (from0To1), std::move (to0To1), std::move (snap) };
    knob.interval = static_cast<double> (parameterRange.interval);
    knob.skew = static_cast<double> (parameterRange.skew);
    knob.symmetricSkew = parameterRange.symmetricSkew;
    return knob;
}
} // namespace

KnobBinding::KnobBinding (juce::RangedAudioParameter& parameterToBind, juce::Slider& knob)
    : parameter (parameterToBind), slider (knob)
{
    auto& p = parameter;
    // Text goes through the normalised value: getValueForText gives 0 to 1, and convertFrom0to1
    // maps that onto the knob's scale.
    slider.valueFromTextFunction = [&p] (const juce::String& text) { return static_cast<double> (p.convertFrom0to1 (p.getValueForText (text))); };
    slider.textFromValueFunction = [&p] (double value) { return p.getText (p.convertTo0to1 (static_cast<float> (value)), 0); };
    slider.setDoubleClickReturnValue (true, static_cast<double> (parameter.convertFrom0to1 (parameter.getDefaultValue())));
    slider.setNormalisableRange (knobRange (parameter.getNormalisableRange()));

    // Runs before addListener, so turning the knob to the starting value sends nothing to the
    // host.
    follow();
    slider.addListener (this);
}

KnobBinding::~KnobBinding()
{
    slider.removeListener (this);
}

void KnobBinding::follow()
{
    const float value = parameter.getValue();
    // `shown` starts as NaN, which equals no value, so the first look turns the knob unless the
    // value itself is not finite.
    if (value == shown || ! std::isfinite (value))
        return;

    shown = value;
    turnKnobTo (value);
}

void KnobBinding::turnKnobTo (float normalisedValue)
{
    const juce::ScopedValueSetter<bool> turning (turningKnob, true);
    // The synchronous notification reaches sliderValueChanged before this returns, while
    // turningKnob is still true.
    slider.setValue (static_cast<double> (parameter.convertFrom0to1 (normalisedValue)), juce::sendNotificationSync);
}

void KnobBinding::sliderValueChanged (juce::Slider*)
{
    if (turningKnob)
        return;

    const float value = parameter.convertTo0to1 (static_cast<float> (slider.getValue()));
    // A value the parameter already holds is not sent again.
    if (parameter.getValue() == value)
        return;

    parameter.setValueNotifyingHost (value);

    // The knob shows the value it sent as the parameter takes it, snapped to its steps.
    shown = parameter.getValue();
    turnKnobTo (value);
}
