#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Watches one knob for a drag that is still going when the plug-in window closes. A drag begins
// the parameter's change gesture and only the release of the mouse ends it; the framework's
// slider does not end it when it is destroyed, so a window closed while a knob is held would
// leave the host with a gesture that never ends (and the parameter in its touched or recording
// state). The guard ends such a drag as a release would, while the knob's binding still
// listens: the binding then ends the gesture, and every begin the host saw gets its end.
class KnobDragGuard : private juce::Slider::Listener
{
public:
    explicit KnobDragGuard (juce::Slider& knob);
    ~KnobDragGuard() override;

    // Ends the drag that is going on, if any, as a release of the mouse would.
    void endDrag();

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { dragging = true; }
    void sliderDragEnded (juce::Slider*) override { dragging = false; }

    juce::Slider& slider;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobDragGuard)
};
