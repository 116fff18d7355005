#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset bar's name prompt and delete confirmation: black alert windows with white text,
// dark buttons and a dark text field. Only colours change; the base draws everything.
class VelloranDialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelloranDialogLookAndFeel();
    ~VelloranDialogLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelloranDialogLookAndFeel)
};
