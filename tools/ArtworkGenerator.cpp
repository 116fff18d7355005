// Draws the plug-in's ten images into the folder given as the only argument:
//   ArtworkGenerator <resources folder>        (cmake --build <dir> --target artwork)
// Everything is placed from editor/EditorLayout.h, the same tables the editor uses, and every
// label is a parameter's display name from plugin/ParameterInfo.h.
#include "editor/EditorLayout.h"
#include "editor/VuNeedle.h"
#include "plugin/ParameterInfo.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
#include <algorithm>

#include <jpeglib.h>

namespace
{
using namespace EditorLayout;
using juce::Colour;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::Point;
using juce::Rectangle;

// Angles across the file are in radians, measured clockwise from straight up. degrees() converts
// table values to radians, and polar() uses them.
constexpr float kPi = juce::MathConstants<float>::pi;

// Shapes are drawn at this many times the final size and averaged down, for clean edges.
constexpr int kSupersample = 4;
// The faceplate canvas is supersampled only twice per axis. At design size that makes a canvas
// with four times the pixels, where kSupersample would give sixteen.
constexpr int kBackgroundSupersample = 2;

namespace Palette
{
// Each Top/Bottom pair is the start and end of a vertical gradient. The panel pair spans the whole
// plate, and the lower pair spans only the knob section from lowerPanel().
const Colour panelTop { 0xff2b2c31 };
const Colour panelBottom { 0xff16171a };
const Colour lowerPanelTop { 0xff232428 };
const Colour lowerPanelBottom { 0xff121315 };
const Colour print { 0xffe6e0d2 };        // silkscreen labels
const Colour printDim { 0xff9d978b };     // scale marks and small legends
const Colour accent { 0xff7b3faa };
const Colour glow { 0xffc39bff };          // lit lamps and LEDs
// Each face colour is the centre of drawMeter's radial backlight, and its Edge partner is the
// colour the gradient reaches at the face's corner. The unlit pair replaces the lit pair when the
// lights are off.
const Colour faceLit { 0xfff3e2b3 };       // backlit meter face
const Colour faceLitEdge { 0xffc99a4e };
const Colour faceUnlit { 0xff6e695d };
const Colour faceUnlitEdge { 0xff47433b };
const Colour scaleInk { 0xff1c1a17 };
const Colour scaleRed { 0xffc0302a };
} // namespace Palette

//==============================================================================
// Fonts come from the DejaVu files themselves, so the artwork does not depend on font matching.
struct Fonts
{
    // These four faces are loaded once by fonts() and shared by every label, legend and logo in
    // all the images.
    juce::Typeface::Ptr sans, sansBold, serif, serifBold;

    // The file is read from a fixed system path. If it cannot be read, the program prints the
    // package hint and exits with status 1 rather than drawing with some other face.
    static juce::Typeface::Ptr load (const char* file)
    {
        const juce::File f (juce::String ("/usr/share/fonts/truetype/dejavu/") + file);
        juce::MemoryBlock data;
        if (! f.loadFileAsData (data))
        {
            std::fprintf (stderr, "missing font %s (install fonts-dejavu-core)\n", f.getFullPathName().toRawUTF8());
            std::exit (1);
        }
        // The typeface is built from the file's bytes in memory, so glyph shapes come only from
        // these files and no system font lookup takes part.
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    Fonts()
        : sans (load ("DejaVuSans.ttf")), sansBold (load ("DejaVuSans-Bold.ttf")),
          serif (load ("DejaVuSerif.ttf")), serifBold (load ("DejaVuSerif-Bold.ttf"))
    {
    }

    // The kerning argument is the framework's extra kerning factor, a share of the font height
    // added between letters. For example, 0.42 on the 17-pixel tagline spreads it widely.
    static juce::Font make (const juce::Typeface::Ptr& t, float height, float kerning = 0.0f)
    {
        juce::Font f (t);
        f.setHeight (height);
        f.setExtraKerningFactor (kerning);
        return f;
    }
};

// This is a function-local static, so the four font files are read on the first call, which comes
// from the first text drawn. Every later call returns the same object.
const Fonts& fonts()
{
    static const Fonts f;
    return f;
}

//==============================================================================
// Averages each factor x factor block of premultiplied pixels into one.
Image downsample (const Image& big, int factor)
{
    // Integer division drops any leftover rows or columns. renderSupersampled always passes a
    // canvas that is an exact multiple of factor, so nothing is lost there.
    const int w = big.getWidth() / factor, h = big.getHeight() / factor;
    Image small (Image::ARGB, w, h, true);
    const Image::BitmapData src (big, Image::BitmapData::readOnly);
    const Image::BitmapData dst (small, Image::BitmapData::writeOnly);
    // This is the number of source pixels behind each output pixel: 16 for kSupersample, 4 for the
    // background, 1 for the reflection layer.
    const int n = factor * factor;

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // The sums are int, so at most 16 × 255 per channel at factor 4, which stays far from
            // overflow.
            int a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < factor; ++dy)
            {
                // The pointer is to the first pixel of one row of the block. The inner loop steps
                // along the contiguous pixels of that row, which assumes the ARGB layout that big
                // was created with.
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (x * factor, y * factor + dy));
                for (int dx = 0; dx < factor; ++dx)
                {
                    a += p[dx].getAlpha();
                    r += p[dx].getRed();
                    g += p[dx].getGreen();
                    b += p[dx].getBlue();
                }
            }
            auto* out = reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y));
            // Adding n/2 before dividing rounds to the nearest value. With n = 16, a red sum of
            // 200 gives (200 + 8) / 16 = 13, where plain division would give 12. Because the
            // inputs are premultiplied, averaging keeps colour and alpha consistent along soft
            // edges.
            out->setARGB ((juce::uint8) ((a + n / 2) / n), (juce::uint8) ((r + n / 2) / n),
                          (juce::uint8) ((g + n / 2) / n), (juce::uint8) ((b + n / 2) / n));
        }
    }
    return small;
}

// Paints in final-size coordinates on a larger canvas and returns the averaged-down image.
Image renderSupersampled (int width, int height, int factor, const std::function<void (Graphics&)>& painter)
{
    // The canvas starts cleared to transparent, so anything the painter leaves untouched stays
    // transparent after downsampling.
    Image big (Image::ARGB, width * factor, height * factor, true);
    {
        // The Graphics lives in its own block, so it is gone before downsample reads the canvas
        // pixels.
        Graphics g (big);
        // The painter keeps working in final-size coordinates. With a 70-pixel cell and factor 4,
        // a point drawn at x = 35 lands at x = 140 on the 280-wide canvas.
        g.addTransform (juce::AffineTransform::scale ((float) factor));
        painter (g);
    }
    return downsample (big, factor);
}

// Screen y grows downward, so y is reduced by cos. Angle 0 points straight up, and π/2 gives
// (centre.x + radius, centre.y), which is to the right.
Point<float> polar (Point<float> centre, float radius, float angle)
{
    // angle in radians, clockwise from upright
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

float degrees (float d) { return d * kPi / 180.0f; }

// Text as a filled path, so it can take gradients, shadows and a slant.
Path textPath (const juce::Font& font, const juce::String& text)
{
    // The line is laid out at the origin with its baseline at y = 0, so the path sits mostly above
    // zero. Callers read its bounds and recentre it.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    Path p;
    glyphs.createPath (p);
    return p;
}

// Silkscreen print: light text with a faint dark bevel underneath.
void printText (Graphics& g, const juce::String& text, const juce::Font& font, Rectangle<float> box,
                juce::Justification just, Colour colour = Palette::print)
{
    // The dark copy is drawn 1.2 pixels lower first. The coloured text then covers it except along
    // the lower edges, where it shows as a bevel.
    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawText (text, box.translated (0.0f, 1.2f), just, false);
    g.setColour (colour);
    g.drawText (text, box, just, false);
}

float textWidth (const juce::Font& font, const juce::String& text) { return font.getStringWidthFloat (text); }

void fillWithShadow (Graphics& g, const Path& p, Colour shadow, Point<float> offset, float spread)
{
    // There are four passes, widest first, each at 22 percent alpha. A stroke of width grow × 2
    // extends the shape by grow on every side, so with spread 6 the halos reach 6, 4.5, 3 and 1.5
    // pixels out. The overlaps make the shadow darkest near the shape.
    for (int i = 4; i >= 1; --i)
    {
        const float grow = spread * (float) i / 4.0f;
        Path s (p);
        s.applyTransform (juce::AffineTransform::translation (offset));
        g.setColour (shadow.withMultipliedAlpha (0.22f));
        g.strokePath (s, juce::PathStrokeType (grow * 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // The offset shape itself is filled on every pass too, so its interior gets all four
        // layers under the real fill.
        g.fillPath (s);
    }
}

// The dark disc is 15 percent wider than the head and one pixel lower, which leaves a shadow rim
// mostly at the bottom.
void drawScrew (Graphics& g, Point<float> c, float r, float slotAngle)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (Rectangle<float> (r * 2.3f, r * 2.3f).withCentre (c.translated (0.0f, 1.0f)));
    g.setGradientFill (juce::ColourGradient (Colour (0xff9a9ca3), c.x - r, c.y - r, Colour (0xff3a3b40), c.x + r, c.y + r, false));
    g.fillEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c));
    Path slot;
    // The slot is built around the origin so that the rotation turns it in place. The translation
    // to c comes after the rotation in the transform.
    slot.addRectangle (-r * 0.8f, -r * 0.14f, r * 1.6f, r * 0.28f);
    slot.applyTransform (juce::AffineTransform::rotation (slotAngle).translated (c));
    g.setColour (Colour (0xff1a1b1e));
    g.fillPath (slot);
}

//==============================================================================
// Knob geometry shared by the sheets and the marks printed around the knobs on the faceplate.
float knobAngleForPosition (float p) { return degrees (-kKnobSweepDegrees * 0.5f + kKnobSweepDegrees * p); }

// A soft round shadow under a control of radius r at c, light from above: `steps` rings, each
// `growth` of r wider than the last, dropped by `drop` of r.
void drawRoundShadow (Graphics& g, juce::Point<float> c, float r, int steps, float growth, float alpha, float drop)
{
    // Rings are drawn largest first at the same alpha. The centre is covered by all steps rings
    // and the outer band by only one, so darkness falls off outward. All rings are dropped by drop
    // × r to sit below the control.
    for (int i = steps; i >= 1; --i)
    {
        const float grow = r * (1.0f + growth * (float) i);
        g.setColour (juce::Colours::black.withAlpha (alpha));
        g.fillEllipse (Rectangle<float> (grow * 2.0f, grow * 2.0f).withCentre (c.translated (0.0f, r * drop)));
    }
}

// One knob: black knurled skirt, white cap, pointer at `angle`. The cell's whole area is `cell`.
void drawKnob (Graphics& g, Rectangle<float> cell, float angle)
{
    const auto c = cell.getCentre();
    // The knob takes 84 percent of half the cell. Its largest shadow ring has radius r × 1.21,
    // about 1.02 half-cells, so it would reach past the cell edge but for the clip in knobSheet.
    const float r = cell.getWidth() * 0.5f * 0.84f;

    // Soft shadow on the panel, light from above.
    drawRoundShadow (g, c, r, 6, 0.035f, 0.09f, 0.10f);

    // Skirt.
    g.setGradientFill (juce::ColourGradient (Colour (0xff4a4b51), c.x, c.y - r, Colour (0xff0d0d0f), c.x, c.y + r, false));
    g.fillEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c));

    // Knurling turns with the knob.
    const int ridges = 40;
    for (int i = 0; i < ridges; ++i)
    {
        // Each ridge angle adds the pointer angle, so the knurling pattern turns from frame to
        // frame along with the pointer instead of standing still.
        const float a = angle + 2.0f * kPi * (float) i / (float) ridges;
        const float lightness = 0.5f + 0.5f * -std::cos (a); // brighter at the top
        Path ridge;
        ridge.startNewSubPath (polar (c, r * 0.80f, a));
        ridge.lineTo (polar (c, r * 0.985f, a));
        g.setColour (Colour (0xffa0a2a8).withAlpha (0.10f + 0.30f * lightness));
        g.strokePath (ridge, juce::PathStrokeType (r * 0.035f));
    }
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    // This is a thin near-black outline at the skirt's outer edge, 2 percent of r wide.
    g.drawEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c), r * 0.02f);

    // Cap: off-white, lit from the top left, with a bevelled rim.
    const float cr = r * 0.74f;
    // A dark disc slightly larger than the cap and 2 percent of r lower shows as a shaded rim
    // around the cap's lower edge.
    g.setGradientFill (juce::ColourGradient (Colour (0xff5b5a57), c.x, c.y - cr, Colour (0xff0c0c0c), c.x, c.y + cr, false));
    g.fillEllipse (Rectangle<float> (cr * 2.08f, cr * 2.08f).withCentre (c.translated (0.0f, r * 0.02f)));
    // The diagonal gradient goes from near white at the upper left to grey at the lower right. The
    // stop at 0.55 holds the middle tone past the centre.
    juce::ColourGradient cap (Colour (0xfffdfcf7), c.x - cr * 0.6f, c.y - cr * 0.8f, Colour (0xffb8b4aa), c.x + cr * 0.6f, c.y + cr * 0.9f, false);
    cap.addColour (0.55, Colour (0xffe7e3d9));
    g.setGradientFill (cap);
    g.fillEllipse (Rectangle<float> (cr * 2.0f, cr * 2.0f).withCentre (c));
    // The radial gradient runs from clear at the centre to a faint dark tone at radius cr. The
    // ellipse filled with it reaches only 0.85 cr, so the darkening stops short of the rim and the
    // cap reads as a shallow dish.
    juce::ColourGradient dish (Colour (0x00ffffff), c.x, c.y, Colour (0x24000000), c.x + cr, c.y, true);
    g.setGradientFill (dish);
    g.fillEllipse (Rectangle<float> (cr * 1.7f, cr * 1.7f).withCentre (c));
    // The shine is a radial highlight of radius 0.7 cr centred up and to the left, filled into a
    // flat 1.4 × 0.9 cr ellipse at about the same spot.
    juce::ColourGradient shine (Colour (0x90ffffff), c.x - cr * 0.35f, c.y - cr * 0.55f, Colour (0x00ffffff), c.x - cr * 0.35f + cr * 0.7f, c.y - cr * 0.55f, true);
    g.setGradientFill (shine);
    g.fillEllipse (Rectangle<float> (cr * 1.4f, cr * 0.9f).withCentre (c.translated (-cr * 0.25f, -cr * 0.45f)));

    // Pointer: an engraved line on the cap, continued by a white line on the skirt.
    Path groove;
    // cr is 0.74 r, so the groove runs from 0.22 r to about 0.67 r, inside the cap. The white tip,
    // from 0.82 r to 0.965 r, lies on the skirt.
    groove.startNewSubPath (polar (c, cr * 0.30f, angle));
    groove.lineTo (polar (c, cr * 0.90f, angle));
    g.setColour (Colour (0xff202024));
    g.strokePath (groove, juce::PathStrokeType (r * 0.085f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    Path tip;
    tip.startNewSubPath (polar (c, r * 0.82f, angle));
    tip.lineTo (polar (c, r * 0.965f, angle));
    g.setColour (Colour (0xfff4f1e8));
    g.strokePath (tip, juce::PathStrokeType (r * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

Image knobSheet (const SheetSpec& sheet, const std::function<float (int)>& angleForFrame)
{
    // Frames fill the sheet left to right and then downward. Frame f sits at column f % numColumns
    // and row f / numColumns, so with 3 columns frame 7 is at column 1, row 2.
    const int rows = sheet.numFrames / sheet.numColumns;
    return renderSupersampled (sheet.cellSize * sheet.numColumns, sheet.cellSize * rows, kSupersample, [&] (Graphics& g) {
        for (int f = 0; f < sheet.numFrames; ++f)
        {
            const auto cell = Rectangle<int> ((f % sheet.numColumns) * sheet.cellSize, (f / sheet.numColumns) * sheet.cellSize,
                                              sheet.cellSize, sheet.cellSize)
                                  .toFloat();
            // Each frame is clipped to its own cell so its shadow rings cannot paint into
            // neighbouring frames. restoreState lifts the clip before the next cell.
            g.saveState();
            g.reduceClipRegion (cell.toNearestInt());
            drawKnob (g, cell, angleForFrame (f));
            g.restoreState();
        }
    });
}

//==============================================================================
// The drawn switches: a round push button with a ring light (small), and the power button.
void drawPushButton (Graphics& g, Rectangle<float> cell, bool on, bool power)
{
    const auto c = cell.getCentre();
    // The button takes 86 percent of half the cell. The bezel, ring and cap below are all sized
    // from r so they scale with the cell.
    const float r = cell.getWidth() * 0.5f * 0.86f;

    drawRoundShadow (g, c, r, 5, 0.04f, 0.10f, 0.08f);

    // Chrome bezel.
    g.setGradientFill (juce::ColourGradient (Colour (0xffd9dbe0), c.x, c.y - r, Colour (0xff3c3d42), c.x, c.y + r, false));
    // There are two discs with opposite gradients: the outer one is light at the top, the inner
    // one dark at the top. Together they leave a bevelled chrome ring 0.11 r wide.
    g.fillEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c));
    g.setGradientFill (juce::ColourGradient (Colour (0xff26272b), c.x, c.y - r, Colour (0xffa4a6ad), c.x, c.y + r, false));
    g.fillEllipse (Rectangle<float> (r * 1.78f, r * 1.78f).withCentre (c));

    // Light ring.
    const float lr = r * 0.80f;
    g.setColour (Colour (0xff0b0b0d));
    g.fillEllipse (Rectangle<float> (lr * 2.0f, lr * 2.0f).withCentre (c));
    // When lit, the ring is filled with a radial gradient from bright glow at the centre to faint
    // accent at radius lr. The stroke therefore shows the outer part of that gradient.
    if (on)
    {
        juce::ColourGradient halo (Palette::glow.withAlpha (0.95f), c.x, c.y, Palette::accent.withAlpha (0.35f), c.x + lr, c.y, true);
        g.setGradientFill (halo);
    }
    else
    {
        g.setColour (Colour (0xff2a2530));
    }
    g.drawEllipse (Rectangle<float> (lr * 1.80f, lr * 1.80f).withCentre (c), lr * 0.12f);

    // Cap.
    const float cr = lr * 0.74f;
    g.setGradientFill (juce::ColourGradient (on ? Colour (0xff3a3440) : Colour (0xff35363b), c.x, c.y - cr,
                                             Colour (0xff111114), c.x, c.y + cr, false));
    g.fillEllipse (Rectangle<float> (cr * 2.0f, cr * 2.0f).withCentre (c));
    // The highlight fades from translucent white at the cap's top edge to clear at its centre, on
    // an ellipse raised by 0.42 cr.
    juce::ColourGradient shine (Colour (0x50ffffff), c.x, c.y - cr, Colour (0x00ffffff), c.x, c.y, false);
    g.setGradientFill (shine);
    g.fillEllipse (Rectangle<float> (cr * 1.6f, cr * 1.0f).withCentre (c.translated (0.0f, -cr * 0.42f)));

    const Colour symbol = on ? Colour (0xfff1e6ff) : Colour (0xff6c6a72);
    if (power)
    {
        // The power symbol: a broken circle and a bar.
        Path ring;
        // The arc runs clockwise from 35° to 325° measured from upright. This leaves a 70° gap at
        // the top, where the bar passes through.
        ring.addCentredArc (c.x, c.y + cr * 0.05f, cr * 0.48f, cr * 0.48f, 0.0f, degrees (35.0f), degrees (325.0f), true);
        Path bar;
        bar.startNewSubPath (c.x, c.y - cr * 0.62f);
        bar.lineTo (c.x, c.y - cr * 0.08f);
        const juce::PathStrokeType stroke (cr * 0.13f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        if (on)
        {
            // When lit, three wider translucent strokes go under the symbol, at widths 0.40, 0.31
            // and 0.22 of cr. They stack into a glow that is brightest near the final 0.13 cr
            // line.
            for (int i = 3; i >= 1; --i)
            {
                g.setColour (Palette::glow.withAlpha (0.18f));
                const juce::PathStrokeType wide (cr * (0.13f + 0.09f * (float) i), juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
                g.strokePath (ring, wide);
                g.strokePath (bar, wide);
            }
        }
        g.setColour (symbol);
        g.strokePath (ring, stroke);
        g.strokePath (bar, stroke);
    }
    else
    {
        // A small lamp in the middle of the cap.
        const float dr = cr * 0.26f;
        if (on)
        {
            // The lamp gradient ends at 2.6 dr with zero alpha, and the ellipse has that same
            // radius. The glow fades out exactly at its edge, with the 0.35 stop giving a solid
            // glow core.
            juce::ColourGradient lamp (Colour (0xfffbf4ff), c.x, c.y, Palette::glow.withAlpha (0.0f), c.x + dr * 2.6f, c.y, true);
            lamp.addColour (0.35, Palette::glow);
            g.setGradientFill (lamp);
            g.fillEllipse (Rectangle<float> (dr * 5.2f, dr * 5.2f).withCentre (c));
        }
        else
        {
            // When off, the lamp is only its dark disc of radius dr with a faint light rim.
            g.setColour (Colour (0xff1d1b21));
            g.fillEllipse (Rectangle<float> (dr * 2.0f, dr * 2.0f).withCentre (c));
            g.setColour (Colour (0x30ffffff));
            g.drawEllipse (Rectangle<float> (dr * 2.0f, dr * 2.0f).withCentre (c), dr * 0.15f);
        }
    }
}

Image onOffSprite (int cell, bool onFirst, bool power)
{
    return renderSupersampled (cell * 2, cell, kSupersample, [&] (Graphics& g) {
        for (int half = 0; half < 2; ++half)
        {
            // The first half is on exactly when onFirst is true. The small sprite, with onFirst
            // false, is off then on; the power sprite, with onFirst true, is on then off.
            const bool on = (half == 0) == onFirst;
            g.saveState();
            // The clip keeps each button's shadow inside its own half of the sprite.
            g.reduceClipRegion (half * cell, 0, cell, cell);
            drawPushButton (g, Rectangle<int> (half * cell, 0, cell, cell).toFloat(), on, power);
            g.restoreState();
        }
    });
}

//==============================================================================
// The needle: upright, turning about the middle of its bottom edge. Its lower part is black so
// that it vanishes into the meter's pivot cover; above it is a slim black blade with a red tip.
Image needleImage()
{
    return renderSupersampled (kNeedleWidth, kNeedleHeight, kSupersample, [] (Graphics& g) {
        const float w = (float) kNeedleWidth, h = (float) kNeedleHeight;
        const float cx = w * 0.5f;

        // The blade is 3.8 pixels wide at the bottom edge, narrows to 1.1 pixels at y = 9, and
        // closes in a rounded point near y = 6.5. dx and dy shift the whole shape so the shadow
        // can reuse it.
        auto blade = [&] (float dx, float dy) {
            Path p;
            p.startNewSubPath (cx - 1.9f + dx, h + dy);
            p.lineTo (cx - 0.55f + dx, 9.0f + dy);
            p.quadraticTo (cx + dx, 6.5f + dy, cx + 0.55f + dx, 9.0f + dy);
            p.lineTo (cx + 1.9f + dx, h + dy);
            p.closeSubPath();
            return p;
        };

        // Soft shadow on the meter face, down and to the right.
        for (int i = 3; i >= 1; --i)
        {
            // The shadow is offset 3 pixels right and 2 down. Three strokes of width 3.6, 2.4 and
            // 1.2, each at 7 percent and each with a fill, darken toward the blade's outline.
            g.setColour (juce::Colours::black.withAlpha (0.07f));
            g.strokePath (blade (3.0f, 2.0f), juce::PathStrokeType ((float) i * 1.2f));
            g.fillPath (blade (3.0f, 2.0f));
        }

        const auto shape = blade (0.0f, 0.0f);
        // The gradient runs across the blade, light on the left and nearly black on the right.
        // Because it depends only on x, it stays the same along the whole length.
        juce::ColourGradient body (Colour (0xff4a4a4f), cx - 2.0f, 0.0f, Colour (0xff050506), cx + 2.0f, 0.0f, false);
        g.setGradientFill (body);
        g.fillPath (shape);

        // Red tip.
        g.saveState();
        // Only the top 48 pixels are left drawable, so refilling the same shape turns just that
        // part red. The restoreState below lifts the clip before the highlight is drawn.
        g.reduceClipRegion (0, 0, kNeedleWidth, 48);
        juce::ColourGradient tipFill (Colour (0xffe2493f), cx - 1.5f, 0.0f, Colour (0xff8f1d18), cx + 1.5f, 0.0f, false);
        g.setGradientFill (tipFill);
        g.fillPath (shape);
        g.restoreState();

        // A highlight down the left edge gives the blade its round section.
        Path edge;
        // The highlight follows the blade's left edge from 40 pixels above the bottom to near the
        // tip, as a half-pixel translucent white line.
        edge.startNewSubPath (cx - 1.2f, h - 40.0f);
        edge.lineTo (cx - 0.3f, 12.0f);
        g.setColour (Colour (0x55ffffff));
        g.strokePath (edge, juce::PathStrokeType (0.5f));
    });
}

//==============================================================================
// The meters.
struct Meter
{
    // This is the point the needle turns about. drawMeter centres the scale arc, the legends, the
    // backlight and the pivot cover on it.
    Point<float> pivot;
    Rectangle<float> face;  // the glass window
    Rectangle<float> bezel; // the frame around it
    // This is the single letter printed in the face's lower left corner.
    const char* legend;
};

Meter meterAt (DesignPoint pivot, const char* legend)
{
    const Point<float> p { pivot.x, pivot.y };
    // The face is 352 wide and centred on the pivot. Its top is fixed at y = 190 and its bottom is
    // 36 below the pivot, so a pivot at y = 400 gives a face 246 tall. The bezel adds 13 on every
    // side.
    const auto face = Rectangle<float> (p.x - 176.0f, 190.0f, 352.0f, p.y + 36.0f - 190.0f);
    return { p, face, face.expanded (13.0f), legend };
}

// Both meters share every dimension and differ only in pivot and legend.
std::array<Meter, 2> meters() { return { meterAt (kLeftNeedlePivot, "L"), meterAt (kRightNeedlePivot, "R") }; }

void drawMeter (Graphics& g, const Meter& m, bool lit)
{
    const auto& f = fonts();

    // Bezel: a dark frame with a bright top edge.
    Path bezel;
    // The bezel gets a soft shadow 5 pixels down. A near-black rim 3 pixels wider than the face is
    // then laid inside it, so the glass sits in a dark recess.
    bezel.addRoundedRectangle (m.bezel, 18.0f);
    fillWithShadow (g, bezel, juce::Colours::black, { 0.0f, 5.0f }, 6.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff55575e), 0.0f, m.bezel.getY(), Colour (0xff141518), 0.0f, m.bezel.getBottom(), false));
    g.fillPath (bezel);
    g.setColour (Colour (0xff0a0a0b));
    g.fillRoundedRectangle (m.face.expanded (3.0f), 13.0f);

    // Face.
    Path face;
    face.addRoundedRectangle (m.face, 10.0f);
    // The clip to the rounded face keeps everything up to the restoreState after the pivot cover
    // inside the glass, including the scale numbers and the cover.
    g.saveState();
    g.reduceClipRegion (face);
    const auto faceColour = lit ? Palette::faceLit : Palette::faceUnlit;
    const auto edgeColour = lit ? Palette::faceLitEdge : Palette::faceUnlitEdge;
    // The backlight is a radial gradient centred 120 above the pivot. Its radius reaches the
    // face's top left corner, where it arrives at the edge colour.
    juce::ColourGradient backlight (faceColour, m.pivot.x, m.pivot.y - 120.0f, edgeColour, m.face.getX(), m.face.getY(), true);
    g.setGradientFill (backlight);
    g.fillRect (m.face);
    // Inner shadow along the top of the window.
    g.setGradientFill (juce::ColourGradient (Colour (0x70000000), 0.0f, m.face.getY(), Colour (0x00000000), 0.0f, m.face.getY() + 26.0f, false));
    g.fillRect (m.face);

    // When unlit, the ink and red are swapped for dull tones so the scale looks unlit along with
    // the face.
    const auto ink = lit ? Palette::scaleInk : Colour (0xff2b2925);
    const auto red = lit ? Palette::scaleRed : Colour (0xff5a2c27);

    // The scale arc and the red zone above -6 dBFS.
    const float arcR = 132.0f;
    Path arc;
    // VuNeedle::dbToAngle gives the scale the same angles the needle uses, so each printed mark
    // lines up with where the needle points at that level.
    arc.addCentredArc (m.pivot.x, m.pivot.y, arcR, arcR, 0.0f, VuNeedle::dbToAngle (-26.0f), VuNeedle::dbToAngle (-6.0f), true);
    g.setColour (ink);
    g.strokePath (arc, juce::PathStrokeType (2.2f));
    Path redArc;
    // The red band sits on radius 136 and is 10 wide, so it spans 131 to 141 from -6 to -3 dB.
    // Butt caps keep it from running past those angles.
    redArc.addCentredArc (m.pivot.x, m.pivot.y, arcR + 4.0f, arcR + 4.0f, 0.0f, VuNeedle::dbToAngle (-6.0f), VuNeedle::dbToAngle (-3.0f), true);
    g.setColour (red);
    g.strokePath (redArc, juce::PathStrokeType (10.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Ticks every dB, long ones with numbers at the marked levels.
    const std::array<int, 6> marked { -26, -20, -15, -10, -6, -3 };
    // There is one tick for each whole dB from -26 to -3, which makes 24 ticks, six of them long.
    for (int dB = -26; dB <= -3; ++dB)
    {
        const bool major = std::find (marked.begin(), marked.end(), dB) != marked.end();
        const float a = VuNeedle::dbToAngle ((float) dB);
        Path tick;
        tick.startNewSubPath (polar (m.pivot, arcR, a));
        tick.lineTo (polar (m.pivot, arcR + (major ? 16.0f : 9.0f), a));
        // Tick colour switches to red only above -6, while the number colour below switches at -6
        // and up. So the -6 tick is ink and its number is red.
        g.setColour (dB > -6 ? red : ink);
        g.strokePath (tick, juce::PathStrokeType (major ? 2.6f : 1.6f));

        if (major)
        {
            const auto font = Fonts::make (f.sansBold, 19.0f);
            const auto text = juce::String (dB);
            // Each number is centred 32 pixels beyond the arc, past the 16-pixel long tick, in a
            // 60 × 22 box.
            const auto at = polar (m.pivot, arcR + 32.0f, a);
            g.setFont (font);
            g.setColour (dB >= -6 ? red : ink);
            g.drawText (text, Rectangle<float> (60.0f, 22.0f).withCentre (at), juce::Justification::centred, false);
        }
    }

    // Legends.
    g.setColour (ink);
    // The VU and dBFS legends are centred on the pivot, 74 and 48 pixels above it, inside the arc.
    g.setFont (Fonts::make (f.serifBold, 30.0f, 0.08f));
    g.drawText ("VU", Rectangle<float> (120.0f, 34.0f).withCentre ({ m.pivot.x, m.pivot.y - 74.0f }), juce::Justification::centred, false);
    g.setFont (Fonts::make (f.sans, 14.0f, 0.15f));
    g.drawText ("dBFS", Rectangle<float> (120.0f, 18.0f).withCentre ({ m.pivot.x, m.pivot.y - 48.0f }), juce::Justification::centred, false);
    g.setFont (Fonts::make (f.sansBold, 18.0f));
    g.drawText (m.legend, Rectangle<float> (30.0f, 22.0f).withCentre ({ m.face.getX() + 26.0f, m.face.getBottom() - 22.0f }), juce::Justification::centred, false);

    // The pivot cover: a black dome that hides the needle's foot.
    Path cover;
    // The arc runs from 9 o'clock over the top to 3 o'clock around a point 6 below the pivot. Its
    // top is therefore 34 above the pivot, where the cover gradient starts. closeSubPath adds the
    // flat bottom.
    cover.addCentredArc (m.pivot.x, m.pivot.y + 6.0f, 44.0f, 40.0f, 0.0f, -kPi * 0.5f, kPi * 0.5f, true);
    cover.closeSubPath();
    // The cover's shadow is cast upward onto the face, by an offset of 2 pixels up.
    fillWithShadow (g, cover, juce::Colours::black, { 0.0f, -2.0f }, 3.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff3d3e43), m.pivot.x, m.pivot.y - 34.0f, Colour (0xff08080a), m.pivot.x, m.pivot.y + 6.0f, false));
    g.fillPath (cover);
    // This restoreState ends the clip to the glass that began before the backlight.
    g.restoreState();

    // Dim the unlit face a little more at its edges, as unlit glass does.
    if (! lit)
    {
        // This extra vignette is clipped to the face again, since the earlier clip has already
        // been restored.
        g.saveState();
        g.reduceClipRegion (face);
        // It runs from clear 110 above the pivot to a translucent dark at the face's top left
        // corner.
        juce::ColourGradient vignette (Colour (0x00000000), m.pivot.x, m.pivot.y - 110.0f, Colour (0x55000000), m.face.getX(), m.face.getY(), true);
        g.setGradientFill (vignette);
        g.fillRect (m.face);
        g.restoreState();
    }
}

//==============================================================================
// Labels and marks around the controls.
Rectangle<float> toFloatRect (DesignRect r) { return Rectangle<int> (r.x, r.y, r.w, r.h).toFloat(); }

// The parameter whose name labels a knob or a switch.
const ParameterInfo* findParameter (const char* id) noexcept
{
    // This is a linear scan of kParameters by id. It returns nullptr when no entry matches.
    for (const auto& p : kParameters)
        if (juce::String (p.id) == id)
            return &p;
    return nullptr;
}

juce::String nameOf (const char* paramID)
{
    const auto* p = findParameter (paramID);
    // An unknown id gives an empty name, so the label is drawn with no text rather than failing.
    return p != nullptr ? juce::String (p->name) : juce::String();
}

void drawKnobSocket (Graphics& g, Rectangle<float> knob)
{
    const auto c = knob.getCentre();
    // The socket is 92 percent of the knob radius.
    const float r = knob.getWidth() * 0.5f * 0.92f;
    // The well is dark at the top and lighter at the bottom. The near-black disc at 95 percent of
    // its size then covers all but a thin rim that is brightest along the bottom.
    juce::ColourGradient well (Colour (0xff050506), c.x, c.y - r, Colour (0xff3a3b40), c.x, c.y + r, false);
    g.setGradientFill (well);
    g.fillEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c));
    g.setColour (Colour (0xff0a0a0c));
    g.fillEllipse (Rectangle<float> (r * 1.9f, r * 1.9f).withCentre (c));
}

void drawTickRing (Graphics& g, Rectangle<float> knob, int ticks)
{
    const auto c = knob.getCentre();
    // The marks start 4 pixels outside the knob's edge.
    const float r0 = knob.getWidth() * 0.5f + 4.0f;
    for (int i = 0; i < ticks; ++i)
    {
        // Long marks go at both ends and in the middle. With 11 ticks these are indices 0, 5 and
        // 10, at positions 0, 0.5 and 1 of the sweep.
        const bool major = i == 0 || i == ticks - 1 || i == ticks / 2;
        const float a = knobAngleForPosition ((float) i / (float) (ticks - 1));
        Path t;
        t.startNewSubPath (polar (c, r0, a));
        t.lineTo (polar (c, r0 + (major ? 9.0f : 5.5f), a));
        g.setColour (major ? Palette::print : Palette::printDim);
        g.strokePath (t, juce::PathStrokeType (major ? 2.4f : 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// The position marks of a selector, each printed where its frame's pointer points.
template <size_t N>
void drawSelectorMarks (Graphics& g, Rectangle<float> knob, const std::array<float, N>& angles, const ParameterInfo& param)
{
    // The marks share their start radius with drawTickRing, so selectors and knobs print their
    // marks at the same distance from the knob.
    const auto c = knob.getCentre();
    const float r0 = knob.getWidth() * 0.5f + 4.0f;
    const auto font = Fonts::make (fonts().sansBold, 15.0f, 0.04f);

    for (size_t i = 0; i < N; ++i)
    {
        const float a = degrees (angles[i]);
        Path t;
        t.startNewSubPath (polar (c, r0, a));
        t.lineTo (polar (c, r0 + 7.0f, a));
        g.setColour (Palette::print);
        g.strokePath (t, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // Choice i is printed at angle i, so the choices list and the angle table must be in the
        // same order and at least N long.
        const juce::String text (param.choices[i]);
        const float tw = textWidth (font, text), th = 15.0f;
        // This is half the label's extent measured along the pointer's direction. At 0° it is half
        // the 15-pixel height, 7.5. At 90°, with a 40-pixel word, it is 20, which keeps the near
        // edge of the label 11 pixels beyond the ring in every direction.
        const float extent = std::abs (std::sin (a)) * tw * 0.5f + std::abs (std::cos (a)) * th * 0.5f;
        const auto at = polar (c, r0 + 11.0f + extent, a);
        printText (g, text, font, Rectangle<float> (tw + 4.0f, th + 4.0f).withCentre (at), juce::Justification::centred, Palette::print);
    }
}

// Above is used for big knobs, Below for selectors, the de-esser switch and the power button, and
// Right for the rest.
enum class LabelSide { Above, Below, Right };

// The side of each control its name is printed on; everything else follows from the tables.
LabelSide labelSide (const char* paramID, bool isButton, int look)
{
    // The de-esser switch sits alone under the tone knob, with its column's seam close on the right.
    if (isButton)
        return juce::String (paramID) == paramId (DeEsser) ? LabelSide::Below : LabelSide::Right;
    // Selectors print their position names around the top of the knob, so their own name goes
    // underneath.
    if (look == ThreeWaySwitch || look == FourWaySwitch)
        return LabelSide::Below;
    if (look == BigKnob)
        return LabelSide::Above;
    return LabelSide::Right;
}

void drawLabel (Graphics& g, const juce::String& name, Rectangle<float> control, LabelSide side, bool big)
{
    const auto& f = fonts();
    // Big knobs and the power button get 23-pixel names; all others get 18-pixel names.
    const auto font = Fonts::make (f.sansBold, big ? 23.0f : 18.0f, 0.03f);

    switch (side)
    {
        case LabelSide::Above:
            // The box is 220 wide and centred on the control, and its bottom edge is 22 pixels
            // above the control's top.
            printText (g, name, font, Rectangle<float> (control.getCentreX() - 110.0f, control.getY() - 48.0f, 220.0f, 26.0f),
                       juce::Justification::centred);
            break;
        case LabelSide::Below:
            printText (g, name, font, Rectangle<float> (control.getCentreX() - 100.0f, control.getBottom() + 8.0f, 200.0f, 22.0f),
                       juce::Justification::centred);
            break;
        case LabelSide::Right:
        {
            // One line when it fits in the column, else one word per line.
            const float maxWidth = 92.0f;
            // The text starts 14 pixels right of the control and is left-aligned there.
            const float x = control.getRight() + 14.0f;
            // A name wider than 92 pixels is split only if it has a space. A single long word
            // stays on one line. The split happens at the first space, so A B C prints as A over B
            // C.
            if (textWidth (font, name) <= maxWidth || ! name.containsChar (' '))
            {
                printText (g, name, font, Rectangle<float> (x, control.getCentreY() - 11.0f, 160.0f, 22.0f),
                           juce::Justification::centredLeft);
            }
            else
            {
                const auto first = name.upToFirstOccurrenceOf (" ", false, false);
                const auto second = name.fromFirstOccurrenceOf (" ", false, false);
                // The two 21-pixel lines meet at the control's centre line, the first just above
                // it and the second just below.
                printText (g, first, font, Rectangle<float> (x, control.getCentreY() - 21.0f, 160.0f, 21.0f), juce::Justification::centredLeft);
                printText (g, second, font, Rectangle<float> (x, control.getCentreY() + 0.0f, 160.0f, 21.0f), juce::Justification::centredLeft);
            }
            break;
        }
    }
}

//==============================================================================
// The faceplate. Lit and unlit share everything but the lights: the meter backlight, the logo's
// glow and the pilot lamp.
constexpr float kUpperBottom = 478.0f; // the seam between the meter section and the knob section

// The panel's top is 14 below the seam at 478, so it starts at 492 and is 498 tall, ending at 990.
// It runs from x = 22 to 1978.
Rectangle<float> lowerPanel() { return { 22.0f, kUpperBottom + 14.0f, 1956.0f, 1000.0f - kUpperBottom - 24.0f }; }

// Column seams of the knob section: halfway between neighbouring big knobs.
std::vector<float> columnSeams()
{
    // Centres of the big knobs are sorted so that neighbours in x are adjacent. n big knobs give n
    // - 1 seams, each the rounded midpoint of a pair, and fewer than two big knobs give none.
    std::vector<float> seams;
    std::vector<float> centres;
    for (const auto& k : kKnobs)
        if (k.look == BigKnob)
            centres.push_back ((float) k.x + (float) k.w * 0.5f);
    std::sort (centres.begin(), centres.end());
    for (size_t i = 1; i < centres.size(); ++i)
        seams.push_back (std::round ((centres[i - 1] + centres[i]) * 0.5f));
    return seams;
}

Image brushedTexture (int width, int height)
{
    Image tex (Image::ARGB, width, height, true);
    // A fixed seed makes the grain identical on every run and in both backgrounds.
    juce::Random rng (0x5eed);
    const Image::BitmapData data (tex, Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        // Each row starts from its own random level, so neighbouring rows differ and the grain
        // reads as horizontal streaks.
        float v = rng.nextFloat() - 0.5f;
        for (int x = 0; x < width; ++x)
        {
            // Each pixel keeps 97 percent of the last value plus a small random step. This slowly
            // wandering value is what stretches the streaks along x.
            v = v * 0.97f + (rng.nextFloat() - 0.5f) * 0.16f; // streaks along x
            const float grain = (rng.nextFloat() - 0.5f) * 0.6f;
            const float s = v * 1.6f + grain * 0.4f;
            // The alpha is the size of s scaled by 26 and limited to 255. With s = 0.5, alpha is
            // 13: a faint white pixel, since s is positive. A negative s gives black at the same
            // alpha.
            const auto alpha = (juce::uint8) juce::jlimit (0, 255, (int) std::abs (s * 26.0f));
            auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            // For premultiplied white the colour channels equal the alpha, and for black they are
            // zero. Either way, each pixel stays a valid premultiplied value.
            const juce::uint8 c = s > 0.0f ? alpha : 0; // premultiplied: white or black grain
            p->setARGB (alpha, c, c, c);
        }
    }
    return tex;
}

void drawLogo (Graphics& g, bool lit)
{
    const auto& f = fonts();
    // The logo, tagline and rule are all centred on the horizontal centre of the documentation
    // hotspot.
    const float centreX = (float) kDocsHotspot.centreX();

    // Product logo.
    auto logoFont = Fonts::make (f.sansBold, 72.0f, 0.06f);
    auto logo = textPath (logoFont, "BRACKENVOX");
    const float targetWidth = 440.0f;
    auto lb = logo.getBounds();
    // The logo is scaled so its bounds are exactly 440 wide whatever the font's natural width. It
    // is moved to centre on (centreX, 252) after being centred on the origin.
    const float scale = targetWidth / lb.getWidth();
    logo.applyTransform (juce::AffineTransform::translation (-lb.getCentreX(), -lb.getCentreY())
                             .scaled (scale)
                             .translated (centreX, 252.0f));
    // The bounds are read again after the transform, because the chrome gradient and the tagline
    // position use the logo's final place.
    lb = logo.getBounds();

    if (lit)
    {
        // When lit, six strokes from 30 down to 5 pixels wide, each at 7 percent accent, build a
        // glow that is densest close to the letters.
        for (int i = 6; i >= 1; --i)
        {
            g.setColour (Palette::accent.withAlpha (0.07f));
            g.strokePath (logo, juce::PathStrokeType ((float) i * 5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
    fillWithShadow (g, logo, juce::Colours::black, { 0.0f, 4.0f }, 3.0f);
    // Two close stops at 0.48 and 0.52 make a sudden step from light to darker grey halfway down
    // the letters, a chrome-like horizon.
    juce::ColourGradient chrome (Colour (0xfffafaf7), 0.0f, lb.getY(), Colour (0xff8e9097), 0.0f, lb.getBottom(), false);
    chrome.addColour (0.48, Colour (0xffd8d9dd));
    chrome.addColour (0.52, Colour (0xffa3a5ac));
    g.setGradientFill (chrome);
    g.fillPath (logo);

    // Tagline and a thin accent rule.
    const auto tagFont = Fonts::make (f.sans, 17.0f, 0.42f);
    // The tagline box is 480 wide, centred on the logo, and starts 14 pixels below the logo's
    // bottom.
    printText (g, "STEREO VOCAL PROCESSOR", tagFont, Rectangle<float> (centreX - 240.0f, lb.getBottom() + 14.0f, 480.0f, 22.0f),
               juce::Justification::centred, Palette::printDim);
    const float ruleY = (float) kDocsHotspot.y - 14.0f;
    g.setGradientFill (juce::ColourGradient (Palette::accent.withAlpha (0.0f), centreX - 200.0f, ruleY,
                                             Palette::accent.withAlpha (0.0f), centreX + 200.0f, ruleY, false));
    // The rule fades from clear at both ends to full colour at its middle. It is 400 wide and 1.5
    // tall, sitting 14 pixels above the hotspot.
    juce::ColourGradient rule (Palette::accent.withAlpha (0.0f), centreX - 200.0f, ruleY, Palette::accent.withAlpha (0.0f), centreX + 200.0f, ruleY, false);
    rule.addColour (0.5, lit ? Palette::glow.withAlpha (0.9f) : Palette::accent.withAlpha (0.8f));
    g.setGradientFill (rule);
    g.fillRect (Rectangle<float> (centreX - 200.0f, ruleY, 400.0f, 1.5f));

    // The maker's logo fills the documentation hotspot: a small mark and the name, slanted.
    const auto spot = toFloatRect (kDocsHotspot);
    Path mark;
    // The mark is 62 percent of the hotspot height. Its centre is placed so that its left edge
    // falls one pixel inside the hotspot.
    const float m = spot.getHeight() * 0.62f;
    const auto mc = Point<float> (spot.getX() + m * 0.5f + 1.0f, spot.getCentreY());
    mark.addTriangle (mc.x - m * 0.5f, mc.y - m * 0.45f, mc.x + m * 0.5f, mc.y - m * 0.45f, mc.x, mc.y + m * 0.5f);
    Path inner;
    inner.addTriangle (mc.x - m * 0.22f, mc.y - m * 0.45f, mc.x + m * 0.22f, mc.y - m * 0.45f, mc.x, mc.y + m * 0.05f);
    // With even-odd filling, the inner triangle inside the outer one becomes a hole. Both share
    // the same top line, so the mark shows a notch cut down from its top edge.
    mark.setUsingNonZeroWinding (false);
    mark.addPath (inner);
    g.setColour (lit ? Palette::glow : Palette::accent.brighter (0.3f));
    g.fillPath (mark);

    auto maker = textPath (Fonts::make (f.serifBold, 20.0f, 0.02f), "Velloran Audio");
    // The negative horizontal shear slants the lettering to the right.
    maker.applyTransform (juce::AffineTransform::shear (-0.18f, 0.0f));
    const auto mb = maker.getBounds();
    const auto area = spot.withTrimmedLeft (m + 8.0f).reduced (0.0f, 6.0f);
    // Taking the smaller of the two ratios fits the slanted text inside the area both ways while
    // keeping its proportions. The area is the hotspot minus the mark and an 8-pixel gap, trimmed
    // 6 pixels top and bottom.
    const float ms = std::min (area.getWidth() / mb.getWidth(), area.getHeight() / mb.getHeight());
    maker.applyTransform (juce::AffineTransform::translation (-mb.getCentreX(), -mb.getCentreY())
                              .scaled (ms)
                              .translated (area.getCentre()));
    fillWithShadow (g, maker, juce::Colours::black, { 0.0f, 1.5f }, 1.0f);
    g.setColour (Palette::print);
    g.fillPath (maker);
}

void drawPowerSection (Graphics& g, bool lit)
{
    // The third entry of kButtons is the control this section is built around. Its rectangle
    // places the plate, the lamp and the label.
    const auto& spec = kButtons[2];
    const auto r = toFloatRect (spec.rect());
    const auto c = r.getCentre();

    // Recessed ring plate behind the power button.
    const float pr = r.getWidth() * 0.5f + 18.0f;
    // The plate reaches 18 pixels beyond the button. It is dark at the top and lighter at the
    // bottom, with a near-black disc at 95 percent inside, so it reads as a recess.
    juce::ColourGradient plate (Colour (0xff0b0b0d), c.x, c.y - pr, Colour (0xff3b3c41), c.x, c.y + pr, false);
    g.setGradientFill (plate);
    g.fillEllipse (Rectangle<float> (pr * 2.0f, pr * 2.0f).withCentre (c));
    g.setColour (Colour (0xff141517));
    g.fillEllipse (Rectangle<float> (pr * 1.9f, pr * 1.9f).withCentre (c));

    // Pilot lamp above the button.
    const auto lamp = Point<float> (c.x, r.getY() - 40.0f);
    g.setColour (juce::Colours::black);
    g.fillEllipse (Rectangle<float> (26.0f, 26.0f).withCentre (lamp));
    if (lit)
    {
        // The halo's radius of 40 matches the 80-pixel ellipse, so the glow fades to nothing
        // exactly at its edge.
        juce::ColourGradient halo (Palette::glow.withAlpha (0.55f), lamp.x, lamp.y, Palette::glow.withAlpha (0.0f), lamp.x + 40.0f, lamp.y, true);
        g.setGradientFill (halo);
        g.fillEllipse (Rectangle<float> (80.0f, 80.0f).withCentre (lamp));
        juce::ColourGradient jewel (Colour (0xffffffff), lamp.x - 3.0f, lamp.y - 3.0f, Palette::accent, lamp.x + 9.0f, lamp.y + 9.0f, true);
        jewel.addColour (0.4, Palette::glow);
        g.setGradientFill (jewel);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (Colour (0xff4a3f57), lamp.x - 3.0f, lamp.y - 3.0f, Colour (0xff17131c), lamp.x + 9.0f, lamp.y + 9.0f, true));
    }
    // The 18-pixel jewel is filled with whichever gradient the branch above set, lit or unlit.
    g.fillEllipse (Rectangle<float> (18.0f, 18.0f).withCentre (lamp));

    // The rectangle is enlarged by 18 so the name is placed below the plate rather than below the
    // button itself.
    drawLabel (g, nameOf (spec.paramID), r.expanded (18.0f), LabelSide::Below, true);
}

Image background (bool lit)
{
    // The texture is built once, at design size, and shared by the lit and unlit backgrounds.
    // Drawn through the 2× transform, it covers the whole plate.
    static const Image texture = brushedTexture (kDesignWidth, kDesignHeight);

    // lit is captured by value, so each background paints its own lit or unlit variant.
    return renderSupersampled (kDesignWidth, kDesignHeight, kBackgroundSupersample, [lit] (Graphics& g) {
        const float W = (float) kDesignWidth, H = (float) kDesignHeight;

        // Anodised plate with brushed grain.
        g.setGradientFill (juce::ColourGradient (Palette::panelTop, 0.0f, 0.0f, Palette::panelBottom, 0.0f, H, false));
        g.fillAll();
        g.drawImageAt (texture, 0, 0);

        // Outer frame bevel.
        g.setColour (Colour (0x40ffffff));
        g.drawRect (Rectangle<float> (2.0f, 2.0f, W - 4.0f, H - 4.0f), 1.5f);
        g.setColour (Colour (0xc0000000));
        g.drawRect (Rectangle<float> (0.0f, 0.0f, W, H), 2.0f);

        // The preset bar's strip: a dark recess the bar covers.
        const auto bar = toFloatRect (kPresetBarArea);
        // The recess is 3 pixels larger than the bar's area, and a faint light line just below it
        // forms its lower lip.
        g.setColour (Colour (0xff0c0c0e));
        g.fillRoundedRectangle (bar.expanded (3.0f), 6.0f);
        g.setColour (Colour (0x30ffffff));
        g.drawHorizontalLine ((int) bar.getBottom() + 3, bar.getX(), bar.getRight());

        // Knob section: a slightly darker inset panel with column seams.
        const auto lower = lowerPanel();
        Path lowerPath;
        lowerPath.addRoundedRectangle (lower, 10.0f);
        g.setGradientFill (juce::ColourGradient (Palette::lowerPanelTop, 0.0f, lower.getY(), Palette::lowerPanelBottom, 0.0f, lower.getBottom(), false));
        g.fillPath (lowerPath);
        g.setOpacity (0.6f);
        g.drawImageAt (texture, 0, 0);
        g.setOpacity (1.0f);
        g.setColour (Colour (0xa0000000));
        g.strokePath (lowerPath, juce::PathStrokeType (2.0f));
        g.setColour (Colour (0x28ffffff));
        g.drawHorizontalLine ((int) lower.getBottom() + 1, lower.getX() + 8.0f, lower.getRight() - 8.0f);
        // Each seam is a 1.5-pixel dark line with a 1-pixel light line just to its right. It runs
        // from 22 below the panel's top to 22 above its bottom.
        for (float seam : columnSeams())
        {
            g.setColour (Colour (0x90000000));
            g.fillRect (Rectangle<float> (seam - 1.0f, lower.getY() + 22.0f, 1.5f, lower.getHeight() - 44.0f));
            g.setColour (Colour (0x1cffffff));
            g.fillRect (Rectangle<float> (seam + 0.5f, lower.getY() + 22.0f, 1.0f, lower.getHeight() - 44.0f));
        }

        // Screws in the corners of the plate.
        for (auto p : { Point<float> (40.0f, 98.0f), Point<float> (W - 40.0f, 98.0f), Point<float> (42.0f, H - 30.0f), Point<float> (W - 42.0f, H - 30.0f) })
            drawScrew (g, p, 9.0f, 0.4f + p.x * 0.001f);

        // The order sets what covers what: the plate first, then the logo, meters, power section,
        // knob sockets and switch sockets, each painted over the layers before it.
        drawLogo (g, lit);

        for (const auto& m : meters())
            drawMeter (g, m, lit);

        drawPowerSection (g, lit);

        // Knobs: socket, marks and name.
        for (const auto& k : kKnobs)
        {
            const auto r = toFloatRect (k.rect());
            drawKnobSocket (g, r);
            const auto* param = findParameter (k.paramID);
            // Selectors get one printed mark per position at their frames' own angles. Every other
            // knob gets 11 evenly spread ticks across the sweep.
            if (k.look == ThreeWaySwitch)
                drawSelectorMarks (g, r, kThreeWayAngles, *param);
            else if (k.look == FourWaySwitch)
                drawSelectorMarks (g, r, kFourWayAngles, *param);
            else
                drawTickRing (g, r, 11);
            // Only big knobs get the larger font.
            drawLabel (g, nameOf (k.paramID), r, labelSide (k.paramID, false, k.look), k.look == BigKnob);
        }

        // The two small switches: a socket and the name below.
        for (const auto& b : kButtons)
        {
            // Only entries whose kind is zero get a socket and a name here.
            if (b.kind)
                continue;
            const auto r = toFloatRect (b.rect());
            drawKnobSocket (g, r);
            // -1 matches no look, and with isButton true labelSide decides by the parameter id
            // alone.
            drawLabel (g, nameOf (b.paramID), r, labelSide (b.paramID, true, -1), false);
        }
    });
}

Image reflectionLayer()
{
    // This is drawn at factor 1, with no supersampling. The layer stays transparent everywhere
    // except on the two meter faces.
    return renderSupersampled (kDesignWidth, kDesignHeight, 1, [] (Graphics& g) {
        for (const auto& m : meters())
        {
            Path face;
            face.addRoundedRectangle (m.face, 10.0f);
            g.saveState();
            // Every highlight below is clipped to the rounded glass, so nothing spills onto the
            // bezel.
            g.reduceClipRegion (face);

            // A broad diagonal sheen across the upper left of the glass.
            Path sheen;
            const auto f = m.face;
            sheen.startNewSubPath (f.getX(), f.getY());
            sheen.lineTo (f.getX() + f.getWidth() * 0.62f, f.getY());
            // The curve bows in toward the upper left, so the sheen covers a triangle-like region
            // from the top edge to 78 percent of the way down the left edge.
            sheen.quadraticTo (f.getX() + f.getWidth() * 0.35f, f.getY() + f.getHeight() * 0.35f, f.getX(), f.getY() + f.getHeight() * 0.78f);
            sheen.closeSubPath();
            juce::ColourGradient light (Colour (0x88ffffff), f.getX(), f.getY(), Colour (0x00ffffff), f.getX() + f.getWidth() * 0.45f, f.getY() + f.getHeight() * 0.5f, false);
            g.setGradientFill (light);
            g.fillPath (sheen);

            // A thin bright streak and a soft glint on the lower right.
            Path streak;
            streak.startNewSubPath (f.getX() + f.getWidth() * 0.70f, f.getY());
            streak.lineTo (f.getX() + f.getWidth() * 0.78f, f.getY());
            // The streak slants down to the left, from 70 to 78 percent across the top to 14 to 22
            // percent across the bottom.
            streak.lineTo (f.getX() + f.getWidth() * 0.22f, f.getBottom());
            streak.lineTo (f.getX() + f.getWidth() * 0.14f, f.getBottom());
            streak.closeSubPath();
            g.setColour (Colour (0x1cffffff));
            g.fillPath (streak);

            // The glint's gradient and its ellipse share a centre 40 left of and 30 above the
            // face's lower right corner. The clip cuts away the part outside the glass.
            juce::ColourGradient glint (Colour (0x50ffffff), f.getRight() - 40.0f, f.getBottom() - 30.0f, Colour (0x00ffffff), f.getRight() + 40.0f, f.getBottom() + 30.0f, true);
            g.setGradientFill (glint);
            g.fillEllipse (Rectangle<float> (160.0f, 90.0f).withCentre ({ f.getRight() - 40.0f, f.getBottom() - 30.0f }));

            // The top edge of the glass catches the light.
            g.setGradientFill (juce::ColourGradient (Colour (0x70ffffff), 0.0f, f.getY(), Colour (0x00ffffff), 0.0f, f.getY() + 6.0f, false));
            // A 6-pixel band along the top of the glass fades from translucent white to clear.
            g.fillRect (f.withHeight (6.0f));
            g.restoreState();
        }
    });
}

//==============================================================================
// The backgrounds are progressive JPEGs, which the framework's own writer cannot make: written
// here with libjpeg, with the framework's settings (float DCT, optimised Huffman tables, 72 dpi)
// plus the standard progressive scan script.
bool writeProgressiveJpeg (juce::OutputStream& out, const Image& image, int quality)
{
    // The image is converted to RGB, so alpha is dropped and the encoder receives three channels.
    const Image rgb = image.convertedToFormat (Image::RGB);
    const Image::BitmapData pixels (rgb, Image::BitmapData::readOnly);

    jpeg_compress_struct jpeg {};
    jpeg_error_mgr errors {};
    // The standard error manager is used, so libjpeg reports and handles its own errors.
    jpeg.err = jpeg_std_error (&errors);
    jpeg_create_compress (&jpeg);

    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    // libjpeg allocates and grows this buffer itself. Its pointer and size are valid once
    // compression is finished, and it is released with free() below.
    jpeg_mem_dest (&jpeg, &encoded, &encodedSize);

    jpeg.image_width = static_cast<JDIMENSION> (rgb.getWidth());
    jpeg.image_height = static_cast<JDIMENSION> (rgb.getHeight());
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads the colour space and component count set just above, so it must come
    // after them. The fields after it override those defaults.
    jpeg_set_defaults (&jpeg);
    jpeg.write_JFIF_header = TRUE;
    jpeg.density_unit = 1;
    jpeg.X_density = 72;
    jpeg.Y_density = 72;
    jpeg.dct_method = JDCT_FLOAT;
    jpeg.optimize_coding = TRUE;
    // The last argument forces baseline-compatible quantisation tables, with values limited to 8
    // bits.
    jpeg_set_quality (&jpeg, quality, TRUE);
    // This replaces the single sequential scan with libjpeg's standard progressive scan sequence.
    // It comes after the quality settings so the scans match the final component setup.
    jpeg_simple_progression (&jpeg);

    jpeg_start_compress (&jpeg, TRUE);
    // A single row buffer is reused for every scanline. Red, green and blue are copied into
    // libjpeg's interleaved order whatever the framework's byte order in memory.
    std::vector<JSAMPLE> row (static_cast<size_t> (rgb.getWidth()) * 3);
    while (jpeg.next_scanline < jpeg.image_height)
    {
        const int y = static_cast<int> (jpeg.next_scanline);
        for (int x = 0; x < rgb.getWidth(); ++x)
        {
            const auto* pixel = reinterpret_cast<const juce::PixelRGB*> (pixels.getPixelPointer (x, y));
            const auto i = static_cast<size_t> (x) * 3;
            row[i] = pixel->getRed();
            row[i + 1] = pixel->getGreen();
            row[i + 2] = pixel->getBlue();
        }
        JSAMPROW rows[] { row.data() };
        // One scanline is passed per call, and next_scanline advances by one, ending the loop
        // after the last row.
        jpeg_write_scanlines (&jpeg, rows, 1);
    }
    // Compression must finish before encoded and encodedSize hold the whole file.
    jpeg_finish_compress (&jpeg);
    jpeg_destroy_compress (&jpeg);

    // The result reports only whether the bytes reached the output stream.
    const bool written = out.write (encoded, encodedSize);
    std::free (encoded);
    return written;
}

bool writeImage (const juce::File& folder, const char* name, const Image& image)
{
    const auto file = folder.getChildFile (name);
    // The old file is removed first, because the framework's file output stream writes after any
    // existing content instead of replacing it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;

    // The name's extension chooses the format: .jpg files become progressive JPEGs at quality 93,
    // and every other name becomes a PNG with its alpha kept.
    if (file.hasFileExtension ("jpg"))
        return writeProgressiveJpeg (out, image, 93);

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    // A wrong argument count exits with status 2, which keeps it apart from status 1 for images
    // that failed to write.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }

    // A relative folder is resolved against the working directory. The directory is created if
    // needed, and a failure to create it shows up as failed writes.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    const auto continuous = [] (const SheetSpec& s) {
        // For a sheet of N frames, frame f gets position f / (N - 1). The first frame is at the
        // sweep's left end, the last at its right end, and with 101 frames frame 50 points
        // straight up.
        return [s] (int f) { return knobAngleForPosition ((float) f / (float) (s.numFrames - 1)); };
    };

    // Each entry defers drawing until the loop calls it, so each image is rendered, written and
    // released before the next one starts.
    const std::vector<std::pair<const char*, std::function<Image()>>> images {
        { "brackenvox-background-on.jpg", [] { return background (true); } },
        { "brackenvox-background-off.jpg", [] { return background (false); } },
        { "reflections-layer.png", [] { return reflectionLayer(); } },
        { "white-knobs-570.png", [&] { return knobSheet (kSheets[BigKnob], continuous (kSheets[BigKnob])); } },
        { "white-knobs-small.png", [&] { return knobSheet (kSheets[SmallKnob], continuous (kSheets[SmallKnob])); } },
        { "white-knobs-small-4way-sprite-280x70.png",
          [] { return knobSheet (kSheets[FourWaySwitch], [] (int f) { return degrees (kFourWayAngles[(size_t) f]); }); } },
        { "white-knobs-small-3way-sprite-210x70.png",
          [] { return knobSheet (kSheets[ThreeWaySwitch], [] (int f) { return degrees (kThreeWayAngles[(size_t) f]); }); } },
        { "on-off-144x72.png", [] { return onOffSprite (kOnOffSmallCell, false, false); } },
        { "on-off-222x111.png", [] { return onOffSprite (kOnOffPowerCell, true, true); } },
        { "vu-meter-needle-3D.png", [] { return needleImage(); } },
    };

    int failures = 0;
    for (const auto& [name, make] : images)
    {
        const auto image = make();
        const bool ok = writeImage (folder, name, image);
        // Every image reports its result and size, so a failure shows by name while the others are
        // still written.
        std::printf ("%s %s (%d x %d)\n", ok ? "wrote" : "FAILED", name, image.getWidth(), image.getHeight());
        failures += ok ? 0 : 1;
    }
    // The exit status is 1 if any single image failed and 0 only when all ten were written.
    return failures == 0 ? 0 : 1;
}
