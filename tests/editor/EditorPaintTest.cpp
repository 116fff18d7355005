// The editor's face: the layers it paints, compared pixel for pixel with the plain recipe of
// stretching each whole-window layer in every paint (which the editor avoids by scaling its
// layers once per size), and snapshots of the whole window for people to look at.
#include "EditorFixture.h"

namespace
{
// The plain recipe: background stretched over the window (or the dark fill), both needles,
// the glass at half opacity stretched over the window, then the three buttons.
void referencePaint (juce::Graphics& g, const BrackenvoxAudioProcessorEditor& ed, BrackenvoxAudioProcessor& proc)
{
    const int W = ed.getWidth(), H = ed.getHeight();

    const bool power = proc.apvts.getRawParameterValue ("power")->load() > 0.5f;
    const auto bounds = juce::Rectangle<int> (W, H).toFloat();
    const auto background = resourceImage (power ? "brackenvoxbackgroundon_jpg" : "brackenvoxbackgroundoff_jpg");
    g.drawImage (background, bounds, juce::RectanglePlacement::stretchToFit, false);

    const auto needle = resourceImage ("vumeterneedle3D_png");
    const float w = (float) W, h = (float) H;
    const float s = w / 2000.0f;
    auto drawNeedle = [&] (float px, float py, float angle) {
        const float iw = (float) needle.getWidth(), ih = (float) needle.getHeight();
        g.drawImageTransformed (needle, juce::AffineTransform::scale (s).translated (iw * s * (-0.5f) + px, py - ih * s).rotated (angle, px, py), false);
    };
    drawNeedle (796.0f * w / 2000.0f, 382.0f * h / 1000.0f, ed.getNeedleAngleLeft());
    drawNeedle (w * 1210.0f / 2000.0f, 382.0f * h / 1000.0f, ed.getNeedleAngleRight());

    g.setOpacity (0.5f);
    g.drawImage (resourceImage ("reflectionslayer_png"), bounds, juce::RectanglePlacement::stretchToFit, false);
    g.setOpacity (1.0f);

    for (const auto& b : ed.getButtons())
    {
        const auto sprite = resourceImage (b.kind ? "onoff222x111_png" : "onoff144x72_png");
        const bool on = proc.apvts.getRawParameterValue (b.paramID)->load() > 0.5f;
        const int half = sprite.getWidth() / 2;
        const int sx = b.kind ? (on ? 0 : half) : (on ? half : 0);
        const auto r = BrackenvoxAudioProcessorEditor::mapDesignRect (b.designBounds, W, H);
        g.drawImage (sprite, r.getX(), r.getY(), r.getWidth(), r.getHeight(), sx, 0, half, sprite.getHeight(), false);
    }
}

// The editor's size plus an offset, painted by `painter` through a context moved by the offset
// and scaled by `scale`.
template <typename Painter>
juce::Image render (const BrackenvoxAudioProcessorEditor& ed, juce::Point<int> origin, float scale, Painter&& painter)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) ed.getWidth() * scale) + origin.x,
                       juce::roundToInt ((float) ed.getHeight() * scale) + origin.y, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setOrigin (origin);
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
    return image;
}

juce::Image referencePaint (const BrackenvoxAudioProcessorEditor& ed, BrackenvoxAudioProcessor& proc, juce::Point<int> origin, float scale = 1.0f)
{
    return render (ed, origin, scale, [&] (juce::Graphics& g) { referencePaint (g, ed, proc); });
}

juce::Image editorPaint (BrackenvoxAudioProcessorEditor& ed, juce::Point<int> origin, float scale = 1.0f)
{
    return render (ed, origin, scale, [&] (juce::Graphics& g) { ed.paint (g); });
}

// The start-of-frame marker of an embedded JPEG (0xc0 baseline, 0xc2 progressive), found by
// walking its marker segments; 0 when there is none.
int jpegFrameMarker (const char* resourceName)
{
    int size = 0;
    const auto* data = reinterpret_cast<const juce::uint8*> (BinaryData::getNamedResource (resourceName, size));
    if (data == nullptr || size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return 0;

    for (int i = 2; i + 3 < size && data[i] == 0xff; i += 2 + (data[i + 2] << 8) + data[i + 3])
    {
        const int marker = data[i + 1];
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return marker;
    }
    return 0;
}

} // namespace

class EditorPaintTest : public EditorFixture
{
};

TEST_F (EditorPaintTest, PaintGivesExactlyThePixelsOfStretchingEveryLayerInEveryPaint)
{
    struct Case
    {
        int width;
        bool power;
        float meterL, meterR;
        juce::Point<int> origin;
    };
    const Case cases[] {
        { 1000, true, 0.2f, 0.4f, {} },
        { 1000, false, 0.2f, 0.4f, { 7, 3 } },
        { 800, true, 1.0f, 0.05f, {} },
        { 1001, true, 0.1f, 0.1f, { 1, 0 } },
        { 1500, false, 0.0f, 0.0f, {} },
        { 2000, true, 0.3f, 0.6f, {} },
    };

    for (const auto& c : cases)
    {
        auto& ed = open (c.width);
        setPower (c.power);
        parameter (CompKnee).setValueNotifyingHost (1.0f);
        processor->meterLeft = c.meterL;
        processor->meterRight = c.meterR;
        for (int i = 0; i < 12; ++i)
            ed.timerCallback();

        // Three times: the first paint at a size stretches the originals, the second scales the
        // layers, the third reuses them.
        for (int pass = 0; pass < 3; ++pass)
            EXPECT_EQ (countDifferentPixels (editorPaint (ed, c.origin), referencePaint (ed, *processor, c.origin)), 0)
                << "at " << c.width << (c.power ? " power on" : " power off") << ", paint " << pass + 1;

        // The other background at the same size, then a new size.
        setPower (! c.power);
        EXPECT_EQ (countDifferentPixels (editorPaint (ed, c.origin), referencePaint (ed, *processor, c.origin)), 0)
            << "at " << c.width << " after switching power";
        ed.setSize (1200, 600);
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ (countDifferentPixels (editorPaint (ed, {}), referencePaint (ed, *processor, {})), 0)
                << "after resizing from " << c.width << " to 1200, paint " << pass + 1;
        TearDown();
    }
}

TEST_F (EditorPaintTest, WhileTheSizeKeepsChangingEachStepStretchesAndTheLayersAreScaledOnceItHolds)
{
    auto& ed = open (1000);
    processor->meterLeft = 0.25f;
    processor->meterRight = 0.15f;
    for (int i = 0; i < 12; ++i)
        ed.timerCallback();

    // A drag of the window's corner from 1000 to 2000 pixels and back: one paint per step.
    std::vector<int> widths;
    for (int w = 1000; w <= 2000; w += 125)
        widths.push_back (w);
    for (int w = 1875; w >= 1000; w -= 125)
        widths.push_back (w);

    for (const auto width : widths)
    {
        ed.setSize (width, width / 2);
        const auto painted = editorPaint (ed, {});
        EXPECT_FALSE (ed.layersScaledToWindow()) << "a step to " << width << " pixels scaled the layers";
        EXPECT_EQ (countDifferentPixels (painted, referencePaint (ed, *processor, {})), 0) << "the step to " << width;
    }

    // The size holds: the next paint scales the layers, with the same pixels, and keeps them.
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto painted = editorPaint (ed, {});
        EXPECT_TRUE (ed.layersScaledToWindow()) << "paint " << pass + 2 << " at one size";
        EXPECT_EQ (countDifferentPixels (painted, referencePaint (ed, *processor, {})), 0) << "paint " << pass + 2 << " at one size";
    }

    // Back and forth between two other sizes: every paint is at a new size again.
    for (const auto width : { 1200, 1100, 1200 })
    {
        ed.setSize (width, width / 2);
        editorPaint (ed, {});
        EXPECT_FALSE (ed.layersScaledToWindow()) << "back to " << width;
    }

    // Layers kept for a size serve again when the window returns to it.
    ed.setSize (1000, 500);
    editorPaint (ed, {});
    EXPECT_TRUE (ed.layersScaledToWindow()) << "the layers of 1000 x 500 were dropped";
}

TEST_F (EditorPaintTest, OnAScaledDisplayTheOriginalLayersAreStretchedOntoIt)
{
    auto& ed = open (1000);
    processor->meterLeft = 0.3f;
    for (int i = 0; i < 10; ++i)
        ed.timerCallback();

    // A display with 1.5 or 2 device pixels per window pixel: the layers scaled for the window's
    // own size would be the wrong pixels, so the originals go straight onto the display.
    for (const float scale : { 2.0f, 1.5f })
        EXPECT_EQ (countDifferentPixels (editorPaint (ed, {}, scale), referencePaint (ed, *processor, {}, scale)), 0)
            << "at display scale " << scale;
}

TEST_F (EditorPaintTest, AllImagesDecodeWithTheirSizesAndFormats)
{
    struct Case
    {
        const char* name;
        int width, height;
        bool alpha;
    };
    const Case cases[] {
        { "brackenvoxbackgroundon_jpg", 2000, 1000, false },
        { "brackenvoxbackgroundoff_jpg", 2000, 1000, false },
        { "reflectionslayer_png", 2000, 1000, true },
        { "whiteknobs570_png", 570, 570, true },
        { "whiteknobssmall_png", 350, 350, true },
        { "whiteknobssmall4waysprite280x70_png", 280, 70, true },
        { "whiteknobssmall3waysprite210x70_png", 210, 70, true },
        { "onoff144x72_png", 144, 72, true },
        { "onoff222x111_png", 222, 111, true },
        { "vumeterneedle3D_png", 27, 155, true },
    };
    for (const auto& c : cases)
    {
        const auto image = resourceImage (c.name);
        ASSERT_TRUE (image.isValid()) << c.name << " did not decode";
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
        EXPECT_EQ (image.hasAlphaChannel(), c.alpha) << c.name;
    }

    // The two backgrounds are progressive JPEGs.
    for (const char* name : { "brackenvoxbackgroundon_jpg", "brackenvoxbackgroundoff_jpg" })
        EXPECT_EQ (jpegFrameMarker (name), 0xc2) << name << " is not a progressive JPEG (0xc0 is baseline)";

    // The needle stands upright on the middle of its bottom edge.
    const auto needle = resourceImage ("vumeterneedle3D_png");
    EXPECT_GT (needle.getPixelAt (13, 154).getAlpha(), 200) << "the needle's foot is at the middle of the bottom edge";
    EXPECT_GT (needle.getPixelAt (13, 20).getAlpha(), 200) << "the needle stands upright";
    EXPECT_EQ (needle.getPixelAt (0, 20).getAlpha(), 0);
    // The switch sprites keep their frame order: the small one off | on, the power one on | off.
    // A lit frame glows, so its middle is brighter than the unlit one's.
    auto brightness = [] (const juce::Image& sprite, bool leftHalf) {
        const int half = sprite.getWidth() / 2;
        const auto area = juce::Rectangle<int> (leftHalf ? 0 : half, 0, half, sprite.getHeight()).reduced (half / 3);
        float sum = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += sprite.getPixelAt (x, y).getBrightness();
        return sum / (float) (area.getWidth() * area.getHeight());
    };
    const auto small = resourceImage ("onoff144x72_png");
    const auto power = resourceImage ("onoff222x111_png");
    EXPECT_GT (brightness (small, false), brightness (small, true) + 0.05f) << "on-off-144x72.png: the right frame is the lit one";
    EXPECT_GT (brightness (power, true), brightness (power, false) + 0.05f) << "on-off-222x111.png: the left frame is the lit one";

    // The glass layer is mostly transparent.
    const auto glass = resourceImage ("reflectionslayer_png");
    EXPECT_EQ (glass.getPixelAt (100, 800).getAlpha(), 0);
    EXPECT_EQ (glass.getPixelAt (1800, 300).getAlpha(), 0);
}

// Renders the whole window (knobs and preset bar included) at 1000 x 500 and 2000 x 1000 with
// power on and off into PNG files next to the test program, so anyone can look at the window
// without a host.
TEST_F (EditorPaintTest, SnapshotsOfTheWindowAreWrittenToTheBuildFolder)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("editor-snapshots");
    folder.createDirectory();

    for (const int width : { 1000, 2000 })
    {
        for (const bool power : { true, false })
        {
            auto& ed = open (width);
            setPower (power);
            processor->meterLeft = 0.19f;
            processor->meterRight = 0.13f;
            for (int i = 0; i < 60; ++i)
                ed.timerCallback();

            const auto snapshot = ed.createComponentSnapshot (ed.getLocalBounds(), true, 1.0f);
            ASSERT_EQ (snapshot.getWidth(), width);
            const auto file = folder.getChildFile ("editor-" + juce::String (width) + "x" + juce::String (width / 2)
                                                   + (power ? "-power-on.png" : "-power-off.png"));
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
            juce::PNGImageFormat png;
            EXPECT_TRUE (png.writeImageToStream (snapshot, out)) << file.getFullPathName();
            TearDown();
        }
    }
}
