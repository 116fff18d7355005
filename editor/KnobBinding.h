#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

// Binds one knob to its parameter, in both directions, from the message thread alone.
//
// Parameter to knob: the window looks at the parameter's value from its own timer (follow) and
// turns the knob when the value has changed since the last look. A parameter changes on whichever
// thread sets it, the audio thread for the host's automation among them, and the new value in its
// atomic store is the whole hand-over: the binding registers with no listener list of the
// parameter, so the thread that changes a parameter never runs a line of the window's, never posts
// it a message and never waits for it. A value that is not finite (a host's glitch) leaves the
// knob where it is, as the sound keeps the last finite value.
//
// Knob to parameter: a turn of the knob tells the host exactly what it does: a drag begins the
// change gesture, sends each new value and ends the gesture; a double-click returns the knob to
// the parameter's default inside a gesture of its own. The knob takes the parameter's range, skew,
// steps and value texts, and after each value it sends it shows the value the parameter took.
class KnobBinding : private juce::Slider::Listener
{
public:
    KnobBinding (juce::RangedAudioParameter& parameter, juce::Slider& knob);
    ~KnobBinding() override;

    // Turns the knob to the parameter's value when that has changed since the last look.
    void follow();

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { parameter.beginChangeGesture(); }
    void sliderDragEnded (juce::Slider*) override { parameter.endChangeGesture(); }

    void turnKnobTo (float normalisedValue);

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    float shown = std::numeric_limits<float>::quiet_NaN(); // the parameter's normalised value at the last look
    bool turningKnob = false; // the knob is being turned to the parameter's value: no edit

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobBinding)
};
