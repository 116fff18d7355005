#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

// The brightest channel value inside an area of an image: the colour of a caption where its
// strokes cover whole pixels.
inline int brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            best = std::max ({ best, int (c.getRed()), int (c.getGreen()), int (c.getBlue()) });
        }
    return best;
}
