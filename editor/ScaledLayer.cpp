#include "editor/ScaledLayer.h"

namespace
{
using Pixels = juce::Image::BitmapData;

juce::uint8 alphaAt (const Pixels& pixels, int x, int y) noexcept
{
    return reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha();
}

// The smallest rectangle holding every pixel that is not fully transparent.
juce::Rectangle<int> visibleArea (const Pixels& pixels)
{
    int left = pixels.width, right = -1, top = pixels.height, bottom = -1;

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (alphaAt (pixels, x, y) != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

bool columnIsOpaque (const Pixels& pixels, int x, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        if (alphaAt (pixels, x, y) != 255)
            return false;
    return true;
}

bool rowIsOpaque (const Pixels& pixels, int y, juce::Rectangle<int> area)
{
    for (int x = area.getX(); x < area.getRight(); ++x)
        if (alphaAt (pixels, x, y) != 255)
            return false;
    return true;
}

// The area left after trimming every edge row and column that holds a pixel not fully opaque.
juce::Rectangle<int> opaqueCore (const Pixels& pixels, juce::Rectangle<int> area)
{
    while (! area.isEmpty() && ! rowIsOpaque (pixels, area.getY(), area))
        area.removeFromTop (1);
    while (! area.isEmpty() && ! rowIsOpaque (pixels, area.getBottom() - 1, area))
        area.removeFromBottom (1);
    while (! area.isEmpty() && ! columnIsOpaque (pixels, area.getX(), area))
        area.removeFromLeft (1);
    while (! area.isEmpty() && ! columnIsOpaque (pixels, area.getRight() - 1, area))
        area.removeFromRight (1);
    return area;
}
} // namespace

ScaledLayer::ScaledLayer (const juce::Image& source, int width, int height, bool splitOpaqueCore)
    : layerWidth (width), layerHeight (height)
{
    if (! source.isValid() || width <= 0 || height <= 0)
        return;

    juce::Image stretched (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (stretched);
        g.drawImage (source, juce::Rectangle<int> (width, height).toFloat(), juce::RectanglePlacement::stretchToFit, false);
    }

    auto visible = juce::Rectangle<int>();
    auto core = juce::Rectangle<int>();
    {
        const Pixels pixels (stretched, Pixels::readOnly);
        visible = visibleArea (pixels);

        // The renderer blends the first pixel of each row of an image at a slightly different
        // opacity than the rest when it draws translucently, so a piece starts one fully
        // transparent column early: that first pixel then changes nothing.
        if (visible.getX() > 0)
            visible.setLeft (visible.getX() - 1);

        if (splitOpaqueCore)
            core = opaqueCore (pixels, visible);
    }

    if (visible.isEmpty())
        return;

    if (core.isEmpty())
    {
        pieces.push_back ({ stretched.getClippedImage (visible), visible.getPosition() });
        return;
    }

    pieces.push_back ({ stretched.getClippedImage (core).convertedToFormat (juce::Image::RGB), core.getPosition() });

    const juce::Rectangle<int> edges[] {
        visible.withBottom (core.getY()),                                    // above the core
        visible.withTop (core.getBottom()),                                  // below it
        core.withLeft (visible.getX()).withRight (core.getX()),              // left of it
        core.withLeft (core.getRight()).withRight (visible.getRight()),      // right of it
    };

    for (const auto& edge : edges)
        if (! edge.isEmpty())
            pieces.push_back ({ stretched.getClippedImage (edge), edge.getPosition() });
}

void ScaledLayer::draw (juce::Graphics& g) const
{
    for (const auto& piece : pieces)
        g.drawImageAt (piece.image, piece.position.x, piece.position.y);
}
