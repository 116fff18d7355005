#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A whole-window image layer (a background or the glass), stretched to one window size once and
// kept in pieces that draw 1:1. Drawn at an integer position, the pieces give exactly the pixels
// of stretching the original over the window, at a fraction of the cost:
// - only the part that is not fully transparent is kept;
// - an opaque layer keeps its fully opaque core as an RGB image, which the renderer copies
//   without blending, and only its edges, where the stretch leaves partly covered pixels, as ARGB.
class ScaledLayer
{
public:
    ScaledLayer() = default;
    ScaledLayer (const juce::Image& source, int width, int height, bool splitOpaqueCore);

    bool matches (int width, int height) const noexcept { return width == layerWidth && height == layerHeight; }
    void draw (juce::Graphics& g) const;

private:
    struct Piece
    {
        juce::Image image;
        juce::Point<int> position;
    };

    std::vector<Piece> pieces;
    int layerWidth = -1, layerHeight = -1;
};
