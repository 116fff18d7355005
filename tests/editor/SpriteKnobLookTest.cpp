// The sprite look picks the frame nearest to the knob's position (halves to the even frame),
// stops at the first and last frame, and scales the whole cell into the knob's area. The test
// sheets have one distinct colour per cell, so the drawn colour names the frame.
#include "editor/SpriteKnobLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::Colour frameColour (int frame) { return juce::Colour ((juce::uint8) (10 * frame + 5), (juce::uint8) (200 - 7 * frame), (juce::uint8) (frame * 3), (juce::uint8) 255); }

// A sheet of cells, frame f filled with frameColour (f); pixels past the last whole cell are white.
juce::Image testSheet (int numFrames, int numColumns, int cellW, int cellH, int extraRight = 0, int extraBottom = 0)
{
    const int rows = std::max (numFrames / numColumns, 1);
    juce::Image sheet (juce::Image::ARGB, numColumns * cellW + extraRight, rows * cellH + extraBottom, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colours::white);
    for (int f = 0; f < numFrames; ++f)
    {
        g.setColour (frameColour (f));
        g.fillRect ((f % numColumns) * cellW, (f / numColumns) * cellH, cellW, cellH);
    }
    return sheet;
}

// What the look draws for a knob whose area is `area` inside a transparent image of the given size.
juce::Image drawKnob (SpriteKnobLookAndFeel& look, int width, int height, juce::Rectangle<int> area, float position)
{
    juce::Image target (juce::Image::ARGB, width, height, true);
    juce::Graphics g (target);
    juce::Slider slider;
    look.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), position, 0.0f, 1.0f, slider);
    return target;
}

juce::Image drawKnob (SpriteKnobLookAndFeel& look, int width, int height, float position)
{
    return drawKnob (look, width, height, { width, height }, position);
}

// Which frame the look draws at a position: the colour in the middle of a 20 x 20 knob.
int drawnFrame (SpriteKnobLookAndFeel& look, float position, int numFrames)
{
    const auto c = drawKnob (look, 20, 20, position).getPixelAt (10, 10);
    for (int f = 0; f < numFrames; ++f)
        if (c == frameColour (f))
            return f;
    return -1;
}

// A float position whose single-precision product with (numFrames - 1) is exactly `product`.
float positionGiving (float product, int numFrames)
{
    const float steps = (float) (numFrames - 1);
    float p = product / steps;
    for (int i = 0; i < 8 && steps * p != product; ++i)
        p = std::nextafter (p, steps * p < product ? 2.0f : -2.0f);
    EXPECT_EQ (steps * p, product) << "no float position gives exactly " << product;
    return p;
}
} // namespace

TEST (SpriteKnobLook, PicksTheNearestFrameWithHalvesToEvenAndStopsAtTheEnds)
{
    struct Case
    {
        int numFrames, numColumns;
        float position;
        int frame;
        const char* what;
    };
    const Case cases[] {
        { 25, 5, 0.0f, 0, "position 0: top-left cell" },
        { 25, 5, 1.0f, 24, "position 1: bottom-right cell" },
        { 25, 5, 0.5f, 12, "position 0.5: the centre cell" },
        { 25, 5, -0.25f, 0, "below 0" },
        { 25, 5, 1.75f, 24, "above 1" },
        { 25, 5, positionGiving (0.5f, 25), 0, "24p = 0.5" },
        { 25, 5, positionGiving (1.5f, 25), 2, "24p = 1.5" },
        { 25, 5, positionGiving (2.5f, 25), 2, "24p = 2.5" },
        { 25, 5, positionGiving (23.5f, 25), 24, "24p = 23.5" },
        { 25, 5, std::nextafter (positionGiving (0.5f, 25), 1.0f), 1, "just above 24p = 0.5" },
        { 3, 3, 0.5f, 1, "room switch M" },
        { 3, 3, 0.25f, 0, "2p = 0.5" },
        { 3, 3, 0.75f, 2, "2p = 1.5" },
        { 4, 4, 1.0f / 3.0f, 1, "grind mode TUBE" },
        { 4, 4, 2.0f / 3.0f, 2, "grind mode AMP" },
        { 4, 4, 0.5f, 2, "3p = 1.5" },
        { 4, 4, 1.0f, 3, "grind mode BROKEN" },
    };

    for (const auto& c : cases)
    {
        SpriteKnobLookAndFeel look;
        look.sheet = testSheet (c.numFrames, c.numColumns, 8, 8);
        look.numFrames = c.numFrames;
        look.numColumns = c.numColumns;
        EXPECT_EQ (drawnFrame (look, c.position, c.numFrames), c.frame)
            << c.what << " (" << c.numFrames << " frames, position " << c.position << ")";
    }
}

TEST (SpriteKnobLook, CellsAreWholeDivisionsOfTheSheetAndLeftoverPixelsAreNeverDrawn)
{
    // 4 pixels left over at the right and 3 at the bottom: cells stay 10 x 10.
    SpriteKnobLookAndFeel look;
    look.sheet = testSheet (25, 5, 10, 10, 4, 3);

    const auto target = drawKnob (look, 10, 10, 1.0f);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ (target.getPixelAt (x, y), frameColour (24)) << "pixel " << x << "," << y << " is not the last cell";
}

TEST (SpriteKnobLook, FewerFramesThanColumnsUseTheWholeSheetHeight)
{
    SpriteKnobLookAndFeel look;
    look.numFrames = 3;
    look.numColumns = 5; // rows = 0: the cell is the whole sheet height
    look.sheet = testSheet (3, 5, 6, 12);
    EXPECT_EQ (drawnFrame (look, 1.0f, 3), 2);

    const auto target = drawKnob (look, 6, 12, 0.0f);
    EXPECT_EQ (target.getPixelAt (3, 11), frameColour (0)) << "the bottom of the cell is the bottom of the sheet";
}

TEST (SpriteKnobLook, TheCellIsStretchedOverTheWholeKnobAreaAndNothingOutside)
{
    SpriteKnobLookAndFeel look;
    look.sheet = testSheet (25, 5, 8, 8);

    const auto target = drawKnob (look, 40, 30, { 5, 4, 30, 18 }, 0.5f); // not square: stretched
    EXPECT_EQ (target.getPixelAt (6, 5), frameColour (12));
    EXPECT_EQ (target.getPixelAt (33, 20), frameColour (12));
    EXPECT_EQ (target.getPixelAt (4, 10).getAlpha(), 0) << "left of the area";
    EXPECT_EQ (target.getPixelAt (36, 10).getAlpha(), 0) << "right of the area";
    EXPECT_EQ (target.getPixelAt (20, 23).getAlpha(), 0) << "below the area";
}

TEST (SpriteKnobLook, WithoutASheetNothingIsDrawn)
{
    SpriteKnobLookAndFeel look;
    EXPECT_EQ (look.numFrames, 25);
    EXPECT_EQ (look.numColumns, 5);
    const auto target = drawKnob (look, 20, 20, 0.5f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (target.getPixelAt (x, y).getAlpha(), 0);
}
