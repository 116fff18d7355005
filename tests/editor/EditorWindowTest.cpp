// The window: its size from the stored width, the knobs placed by the design-space mapping, the
// width written back on every resize once the window is open, and each knob bound to its parameter.
#include "EditorFixture.h"
#include "support/MessageLoopWaits.h"

namespace
{
// Expected bounds, in window pixels, of the knob bound to `paramID`.
struct KnobPlacement
{
    const char* paramID;
    juce::Rectangle<int> bounds;
};

// A settings file holding `storedWidth`, the window size it should open at, and a few hand-worked
// knob rectangles; an empty list leaves only the full-table check further down.
struct SizeCase
{
    int storedWidth;
    int width, height;
    std::vector<KnobPlacement> knobs;
};
} // namespace

class EditorWindowTest : public EditorFixture
{
};

TEST_F (EditorWindowTest, KnobsArePlacedByTheDesignSpaceMappingWithHalvesToEven)
{
    // The mapping scales design coordinates by width / 2000; input_gain's design rectangle (143,
    // 576, 114, 114) at 1500 gives 107.25, 432 and 85.5, so (107, 432, 86, 86).
    const std::vector<SizeCase> cases {
        { 1000, 1000, 500, {
            { "input_gain", { 72, 288, 57, 57 } },   // 71.5 -> 72
            { "tone", { 296, 288, 57, 57 } },        // 296.5 -> 296
            { "schtack", { 524, 288, 57, 57 } },     // 524.5 -> 524
            { "gate", { 68, 380, 35, 35 } },         // 68.5 -> 68
            { "hpf", { 68, 432, 35, 35 } },
            { "reverb_room", { 766, 386, 35, 35 } },
            { "grind_mode", { 420, 438, 35, 35 } },
        } },
        { 800, 800, 400, {
            { "input_gain", { 57, 230, 46, 46 } },
            { "gate", { 55, 304, 28, 28 } },
            { "ceiling", { 684, 352, 28, 28 } },
        } },
        { 1500, 1500, 750, {
            { "input_gain", { 107, 432, 86, 86 } },  // 85.5 -> 86
            { "gate", { 103, 570, 52, 52 } },        // 52.5 -> 52
            { "output_level", { 1296, 432, 86, 86 } },
        } },
        { 2000, 2000, 1000, {} }, // every knob exactly on its table rectangle, checked below
    };

    for (const auto& c : cases)
    {
        auto& ed = open (c.storedWidth);
        // The bounds start at the origin, so this checks both the size taken from the stored width
        // and that the window is not offset.
        ASSERT_EQ (ed.getBounds(), juce::Rectangle<int> (c.width, c.height)) << "stored width " << c.storedWidth;

        for (const auto& k : c.knobs)
            EXPECT_EQ (knob (k.paramID).getBounds(), k.bounds)
                << k.paramID << " at " << c.width << " x " << c.height << ": got " << knob (k.paramID).getBounds().toString();

        // Every knob in the layout table is compared with mapDesignRect, so knobs missing from the
        // hand-worked lists are still covered.
        for (size_t i = 0; i < EditorLayout::kKnobs.size(); ++i)
        {
            const auto& spec = EditorLayout::kKnobs[i];
            const auto expected = BrackenvoxAudioProcessorEditor::mapDesignRect ({ spec.x, spec.y, spec.w, spec.h }, c.width, c.height);
            EXPECT_EQ (ed.getKnobs()[i].slider->getBounds(), expected) << spec.paramID << " at " << c.width;
            // At 2000 x 1000 the scale is 1, so the mapping must give back the table rectangle
            // unchanged.
            if (c.width == 2000)
            {
                EXPECT_EQ (expected, juce::Rectangle<int> (spec.x, spec.y, spec.w, spec.h)) << spec.paramID;
            }
        }
        // Called inside the loop so that each case opens its own window from its own stored width.
        TearDown();
    }
}

TEST_F (EditorWindowTest, StoredWidthIsClampedIntoTheWindowLimitsWithHeightHalfTheWidth)
{
    struct Case
    {
        std::optional<int> stored;
        int width, height;
    };
    // Below 800 or at 0 or less the width rises to 800, and above 2000 it falls to 2000; the
    // height is width / 2 in integers, so 801 gives 400 and 1001 gives 500, and with no file the
    // window opens at 1000.
    const Case cases[] {
        { std::nullopt, 1000, 500 },
        { 640, 800, 400 },
        { 800, 800, 400 },
        { 801, 801, 400 },
        { 1001, 1001, 500 },
        { 2500, 2000, 1000 },
        { 0, 800, 400 },
        { -300, 800, 400 },
    };

    for (const auto& c : cases)
    {
        const auto label = c.stored.has_value() ? juce::String (*c.stored) : juce::String ("no file");
        auto& ed = open (c.stored);
        EXPECT_EQ (ed.getWidth(), c.width) << "stored " << label;
        EXPECT_EQ (ed.getHeight(), c.height) << "stored " << label;

        // Whatever the size, the window opens with every knob placed (also at 800 x 400, where
        // the constructor's setSize changes nothing).
        for (const auto& k : ed.getKnobs())
            EXPECT_FALSE (k.slider->getBounds().isEmpty()) << "stored " << label << ": a knob has no bounds";
        TearDown();
    }
}

TEST_F (EditorWindowTest, OpeningTheWindowWritesNothingAndEveryLaterResizeStoresTheWidth)
{
    for (const auto stored : { std::optional<int>(), std::optional<int> (640), std::optional<int> (2500), std::optional<int> (1200) })
    {
        const auto label = stored.has_value() ? juce::String (*stored) : juce::String ("no file");
        auto& ed = open (stored);
        // storedWidth() must still equal what the case put there, including nullopt for no file,
        // so building the window only reads the setting.
        EXPECT_EQ (storedWidth(), stored) << "opening the window changed the settings file (stored " << label << ")";

        // The first resize must store 1400 even when the stored value had been clamped to 800 or
        // 2000 on opening.
        ed.setSize (1400, 700);
        EXPECT_EQ (storedWidth(), std::optional<int> (1400)) << "the first resize after opening (stored " << label << ")";

        ed.setSize (900, 450);
        EXPECT_EQ (storedWidth(), std::optional<int> (900)) << "a later resize (stored " << label << ")";
        // The knobs are placed again on each resize: at 900 the scale is 0.45, so input_gain's
        // design x of 143 maps to 64.35.
        EXPECT_EQ (knob ("input_gain").getBounds(), BrackenvoxAudioProcessorEditor::mapDesignRect ({ 143, 576, 114, 114 }, 900, 450));
        TearDown();
    }
}

TEST_F (EditorWindowTest, TheWindowKeepsTwoToOneWithinItsLimits)
{
    auto& ed = open();
    auto* constrainer = ed.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 800);
    EXPECT_EQ (constrainer->getMinimumHeight(), 400);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1000);
    // A ratio of 2.0 with these limits keeps every reachable size at exactly twice as wide as it
    // is high.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 2.0);
    EXPECT_TRUE (ed.isResizable());
}

TEST_F (EditorWindowTest, EveryKnobIsBoundToItsOwnParameter)
{
    auto& ed = open();
    // One knob for each row of the layout table, which the loops below walk by index.
    ASSERT_EQ (ed.getKnobs().size(), 21u);

    // Give every parameter a different position, then read each knob back.
    for (size_t i = 0; i < EditorLayout::kKnobs.size(); ++i)
    {
        auto* param = processor->apvts.getParameter (EditorLayout::kKnobs[i].paramID);
        ASSERT_NE (param, nullptr) << EditorLayout::kKnobs[i].paramID;
        // Values (i + 1) / 23 run from 1/23 to 21/23, so every parameter gets a different position
        // and none lands on either end of its range.
        param->setValueNotifyingHost ((float) (i + 1) / 23.0f);
    }
    ed.timerCallback(); // the knobs follow their parameters at the window's next look

    for (size_t i = 0; i < EditorLayout::kKnobs.size(); ++i)
    {
        const auto& spec = EditorLayout::kKnobs[i];
        auto* param = processor->apvts.getParameter (spec.paramID);
        const auto& slider = *ed.getKnobs()[i].slider;
        // The slider holds the plain value, so the parameter's 0..1 value is converted before the
        // comparison.
        EXPECT_NEAR (slider.getValue(), param->convertFrom0to1 (param->getValue()), 1e-6) << spec.paramID;
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag) << spec.paramID;
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox) << spec.paramID;
        EXPECT_EQ (ed.getKnobs()[i].designBounds, juce::Rectangle<int> (spec.x, spec.y, spec.w, spec.h)) << spec.paramID;
    }
}

TEST_F (EditorWindowTest, KnobsUseTheSpriteLookOfTheirRow)
{
    auto& ed = open();
    for (size_t i = 0; i < EditorLayout::kKnobs.size(); ++i)
    {
        const auto& spec = EditorLayout::kKnobs[i];
        auto* look = dynamic_cast<SpriteKnobLookAndFeel*> (&ed.getKnobs()[i].slider->getLookAndFeel());
        ASSERT_NE (look, nullptr) << spec.paramID << " has no sprite look";
        const auto& sheet = EditorLayout::kSheets[(size_t) spec.look];
        EXPECT_EQ (look->numFrames, sheet.numFrames) << spec.paramID;
        EXPECT_EQ (look->numColumns, sheet.numColumns) << spec.paramID;
        ASSERT_TRUE (look->sheet.isValid()) << spec.paramID << ": sheet did not decode";
        // A cell is the sheet's width divided by its columns, so a sheet 280 wide in 4 columns
        // gives 70-pixel cells, which must equal the knob's design width.
        EXPECT_EQ (look->sheet.getWidth() / sheet.numColumns, spec.w) << spec.paramID << ": cell is not the knob's design size";
        // The rows are frames / columns, and max(1, …) keeps the divisor at least 1 when a sheet
        // has fewer frames than columns.
        EXPECT_EQ (look->sheet.getHeight() / std::max (1, sheet.numFrames / sheet.numColumns), spec.h) << spec.paramID;
    }
}

TEST_F (EditorWindowTest, ClosingTheWindowLeavesTheProcessorRunningAndCanReopen)
{
    open (1000);
    // Only the editor is destroyed; the processor and the stored width of 1000 stay for the second
    // window.
    editor.reset();
    editor = std::make_unique<BrackenvoxAudioProcessorEditor> (*processor);
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_TRUE (editor->isTimerRunning()) << "the needle timer runs from the end of construction";
}
