#include "editor/KnobDragGuard.h"

KnobDragGuard::KnobDragGuard (juce::Slider& knob) : slider (knob)
{
    slider.addListener (this);
}

KnobDragGuard::~KnobDragGuard()
{
    endDrag();
    slider.removeListener (this);
}

void KnobDragGuard::endDrag()
{
    if (! dragging)
        return;

    // The slider ends its drag on a release, wherever the mouse is; its listeners, the
    // binding among them, hear the end of the drag.
    const auto now = juce::Time::getCurrentTime();
    slider.mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f,
                      0.0f, &slider, &slider, now, {}, now, 1, false });

    dragging = false;
}
