// The three drawn switches and the documentation link: mapped rectangles, edge pixels, the toggle
// on a click, the sprite half shown, and the background that follows the power switch.
#include "EditorFixture.h"

namespace
{
// One expected layout per window size: the three button rectangles and the documentation hotspot,
// in editor pixels.
struct MappedCase
{
    int width, height;
    juce::Rectangle<int> knee, deEsser, power, docs;
};

const MappedCase kMappedCases[] {
    { 1000, 500, { 190, 442, 36, 36 }, { 304, 398, 36, 36 }, { 830, 122, 56, 56 }, { 144, 186, 68, 16 } },
    { 800, 400, { 152, 353, 29, 29 }, { 244, 318, 29, 29 }, { 664, 98, 44, 44 }, { 116, 149, 54, 13 } },
    { 2000, 1000, { 380, 883, 72, 72 }, { 609, 796, 72, 72 }, { 1660, 244, 111, 111 }, { 289, 373, 136, 32 } },
};

// Same order as getButtons, so index i names the same switch in both.
const Param kButtonParams[] { CompKnee, DeEsser, Power };

// Maps a button's design bounds to the editor's current size with the editor's static
// mapDesignRect.
juce::Rectangle<int> mappedButton (const BrackenvoxAudioProcessorEditor& ed, size_t i)
{
    return BrackenvoxAudioProcessorEditor::mapDesignRect (ed.getButtons()[i].designBounds, ed.getWidth(), ed.getHeight());
}

// Mean colour of a rectangle's middle, to tell which sprite half or background is drawn.
juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> area)
{
    // Channel sums are kept as doubles and divided by the pixel count.
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
            ++n;
        }
    return juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
}
} // namespace

// An empty subclass that gives TEST_F its own fixture name on top of EditorFixture.
class DrawnButtonsTest : public EditorFixture
{
};

TEST_F (DrawnButtonsTest, ButtonsAndDocumentationLinkMapWithHalvesToEven)
{
    for (const auto& c : kMappedCases)
    {
        // open writes the width to the settings file first, so the editor comes up at that width.
        auto& ed = open (c.width);
        ASSERT_EQ (ed.getWidth(), c.width);
        ASSERT_EQ (ed.getButtons().size(), 3u);
        EXPECT_EQ (ed.getButtons()[0].paramID, "comp_knee");
        EXPECT_EQ (ed.getButtons()[1].paramID, "de_esser");
        EXPECT_EQ (ed.getButtons()[2].paramID, "power");
        EXPECT_EQ (mappedButton (ed, 0), c.knee) << "knee at " << c.width;
        EXPECT_EQ (mappedButton (ed, 1), c.deEsser) << "de-esser at " << c.width;
        EXPECT_EQ (mappedButton (ed, 2), c.power) << "power at " << c.width;
        EXPECT_EQ (BrackenvoxAudioProcessorEditor::mapDesignRect (BrackenvoxAudioProcessorEditor::kDocsHotspot, c.width, c.height), c.docs)
            << "documentation hotspot at " << c.width;
        // Tearing down inside the loop destroys the editor, then the processor, and deletes the
        // settings file, so the next open starts afresh.
        TearDown();
    }
}

TEST_F (DrawnButtonsTest, APressOnTheFirstPixelTogglesAndOnePastTheEdgeDoesNot)
{
    for (const int width : { 1000, 800 })
    {
        auto& ed = open (width);
        for (size_t i = 0; i < 3; ++i)
        {
            const auto r = mappedButton (ed, i);
            const Param p = kButtonParams[i];
            const auto name = juce::String (paramId (p)) + " at " + juce::String (width);

            struct Probe
            {
                juce::Point<int> at;
                bool inside;
            };
            // The first and last pixels inside must toggle. The column at x + w, the row at y + h,
            // and the pixels just left of and above the rectangle must not, so the hit area has an
            // exclusive right and bottom edge.
            const Probe probes[] {
                { r.getTopLeft(), true },
                { { r.getRight() - 1, r.getBottom() - 1 }, true },
                { { r.getRight(), r.getCentreY() }, false },  // column x + w
                { { r.getCentreX(), r.getBottom() }, false }, // row y + h
                { { r.getX() - 1, r.getCentreY() }, false },
                { { r.getCentreX(), r.getY() - 1 }, false },
            };

            for (const auto& probe : probes)
            {
                // The value is read before each press, so the test detects a toggle rather than a
                // particular state.
                const float before = rawValue (p);
                ed.mouseDown (pressAt (probe.at));
                const bool toggled = rawValue (p) != before;
                EXPECT_EQ (toggled, probe.inside) << name << " press at " << probe.at.toString().toStdString();
                // A second press restores the switch, so each probe starts from the same value.
                if (toggled)
                    ed.mouseDown (pressAt (probe.at)); // put it back
            }
        }
        TearDown();
    }
}

TEST_F (DrawnButtonsTest, AClickTogglesASecondRestoresAndAnyMouseButtonCounts)
{
    auto& ed = open (1000);
    for (size_t i = 0; i < 3; ++i)
    {
        const Param p = kButtonParams[i];
        const auto centre = mappedButton (ed, i).getCentre();
        const float initial = rawValue (p);

        ed.mouseDown (pressAt (centre));
        EXPECT_EQ (rawValue (p), 1.0f - initial) << paramId (p) << ": first click";
        // A right-button press toggles as well, returning the switch to where the first click
        // found it.
        ed.mouseDown (pressAt (centre, juce::ModifierKeys::rightButtonModifier));
        EXPECT_EQ (rawValue (p), initial) << paramId (p) << ": a right click toggles back";
    }

    // A click on the empty artwork, or on the other buttons' spots, changes no switch.
    const float knee = rawValue (CompKnee), deEsser = rawValue (DeEsser), power = rawValue (Power);
    // Points on the artwork away from all three buttons, at the top middle and the bottom left.
    ed.mouseDown (pressAt ({ 500, 20 }));
    ed.mouseDown (pressAt ({ 10, 490 }));
    EXPECT_EQ (rawValue (CompKnee), knee);
    EXPECT_EQ (rawValue (DeEsser), deEsser);
    EXPECT_EQ (rawValue (Power), power);
}

TEST_F (DrawnButtonsTest, TheCursorIsAHandOverButtonsAndTheLinkOnly)
{
    auto& ed = open (1000);
    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor);
    const juce::MouseCursor arrow (juce::MouseCursor::NormalCursor);

    const auto docs = BrackenvoxAudioProcessorEditor::mapDesignRect (BrackenvoxAudioProcessorEditor::kDocsHotspot, 1000, 500);
    // The hotspot's top-left pixel is inside it; the column at its right edge, checked next, is
    // outside.
    ed.mouseMove (pressAt (docs.getTopLeft()));
    EXPECT_TRUE (ed.getMouseCursor() == hand) << "over the documentation link";
    ed.mouseMove (pressAt ({ docs.getRight(), docs.getY() }));
    EXPECT_TRUE (ed.getMouseCursor() == arrow) << "one pixel right of the link";

    for (size_t i = 0; i < 3; ++i)
    {
        ed.mouseMove (pressAt (mappedButton (ed, i).getCentre()));
        EXPECT_TRUE (ed.getMouseCursor() == hand) << "over button " << i;
        // Moving back to the artwork between buttons shows the cursor returns to the arrow each
        // time.
        ed.mouseMove (pressAt ({ 500, 20 }));
        EXPECT_TRUE (ed.getMouseCursor() == arrow) << "back on the artwork after button " << i;
    }
}

TEST_F (DrawnButtonsTest, SpritesShowTheirOnAndOffHalvesAndPowerSwapsTheBackground)
{
    auto& ed = open (2000);

    // At 2000 x 1000 each button is its sprite half drawn pixel for pixel over the background.
    struct HalfCase
    {
        size_t button;
        bool on;
        const char* sprite;
        bool leftHalf;
    };
    // Knee and de-esser show the left half when off and the right half when on, while power shows
    // the left half when on.
    const HalfCase halves[] {
        { 0, false, "onoff144x72_png", true },   { 0, true, "onoff144x72_png", false },
        { 1, false, "onoff144x72_png", true },   { 1, true, "onoff144x72_png", false },
        { 2, true, "onoff222x111_png", true },   { 2, false, "onoff222x111_png", false },
    };

    for (const auto& h : halves)
    {
        const Param p = kButtonParams[h.button];
        // The value is set through the host path, as a user change would be.
        parameter (p).setValueNotifyingHost (h.on ? 1.0f : 0.0f);
        const auto area = mappedButton (ed, h.button);
        // Painted without children, so only the editor's own drawing is compared.
        const auto drawn = renderEditor (false).getClippedImage (area);

        const auto sprite = resourceImage (h.sprite);
        // The background follows the current power state, which the power rows change.
        const auto background = resourceImage (rawValue (Power) > 0.5f ? "brackenvoxbackgroundon_jpg" : "brackenvoxbackgroundoff_jpg");
        ASSERT_TRUE (sprite.isValid() && background.isValid());
        // The expected pixels are the background, shifted so the button area lands at the origin,
        // with the chosen sprite half scaled into the area.
        juce::Image expected (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics g (expected);
            g.drawImageAt (background, -area.getX(), -area.getY());
            const int half = sprite.getWidth() / 2;
            g.drawImage (sprite, 0, 0, area.getWidth(), area.getHeight(), h.leftHalf ? 0 : half, 0, half, sprite.getHeight());
        }
        // Zero differing pixels: the drawn button must match the composed image exactly.
        EXPECT_EQ (countDifferentPixels (drawn, expected), 0)
            << paramId (p) << (h.on ? " on" : " off") << " should show the " << (h.leftHalf ? "left" : "right") << " half";
    }
    setPower (true);

    // Power off shows the unlit face: the meter windows go dark.
    const juce::Rectangle<int> meterWindow (700, 230, 40, 40);
    // Lit and unlit renders are compared over the same 40-pixel-square meter window.
    setPower (true);
    const auto lit = averageColour (renderEditor (false), meterWindow);
    setPower (false);
    const auto unlit = averageColour (renderEditor (false), meterWindow);
    // The lit face must be brighter by more than 0.15 on the zero-to-one brightness scale.
    EXPECT_GT (lit.getBrightness(), unlit.getBrightness() + 0.15f) << "power off should show the unlit background";
}

TEST (DocumentationLink, IsASecurePageOfTheMakerAtDocumentation)
{
    EXPECT_STREQ (BrackenvoxAudioProcessorEditor::kDocumentationUrl, "https://velloran-audio.example/documentation");
}
