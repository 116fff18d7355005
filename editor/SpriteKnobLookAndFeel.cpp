/*
 * Picks one cell of the sprite sheet from the slider position and draws it stretched over the
 * knob's bounds.
 */
#include "editor/SpriteKnobLookAndFeel.h"

SpriteKnobLookAndFeel::~SpriteKnobLookAndFeel() = default;

void SpriteKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float, float, juce::Slider&)
{
    if (! sheet.isValid())
        return;

    const int rows = numFrames / numColumns;
    const int cellW = sheet.getWidth() / numColumns;
    // With fewer frames than columns, rows would be 0; max avoids dividing by zero.
    const int cellH = sheet.getHeight() / std::max (rows, 1);

    // Nearest frame, halves to the even frame; positions outside 0..1 stop at the ends.
    const int frame = juce::jlimit (0, numFrames - 1, juce::roundToInt (static_cast<float> (numFrames - 1) * sliderPos));
    // With 25 frames in 5 columns, a position of 0.5 gives frame 12, which is column 2, row 2.
    const int column = frame % numColumns;
    const int row = frame / numColumns;

    g.drawImage (sheet, x, y, width, height, column * cellW, row * cellH, cellW, cellH, false);
}
