#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws a rotary knob as one frame of a sprite sheet. The frames are cells of one size, laid out
// row by row from the top left; the knob's position picks the frame.
class SpriteKnobLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SpriteKnobLookAndFeel() = default;
    ~SpriteKnobLookAndFeel() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Image sheet;
    int numFrames = 25;
    int numColumns = 5;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpriteKnobLookAndFeel)
};
