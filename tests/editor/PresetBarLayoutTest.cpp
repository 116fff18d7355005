// Where the bar sits in the editor, where its eleven zones and three separators fall at the
// editor's sizes, and which zone a point hits.
#include "PresetBarProbe.h"

using namespace presetbar_test;

namespace
{
// Turns a rectangle into its x, y, width and height text, so a failed comparison prints the whole
// rectangle.
juce::String describe (const juce::Rectangle<int>& r) { return r.toString(); }

// Index i names zones[i] and the zone numbered i + 1, so Prev is zone 1 and Export zone 11. This
// matches the 1-based numbers zoneAt returns.
const char* const kZoneNames[] = { "Prev", "List", "Next", "SlotA", "SlotB", "Save",
                                   "SaveAs", "Copy", "Delete", "Import", "Export" };
} // namespace

TEST (PresetBarBounds, FollowTheArtworkRectangleAtEveryEditorSize)
{
    struct Case
    {
        int width, height;
        // The bar's rectangle in editor coordinates.
        juce::Rectangle<int> expected;
    };

    // At 1000 x 500, 8.5 rounds to 8 and 6.5 to 6: ties go to the even neighbour.
    const Case cases[] = {
        { 800, 400, { 7, 5, 787, 21 } },
        { 1000, 500, { 8, 6, 984, 26 } },
        { 1500, 750, { 13, 10, 1476, 39 } },
        { 2000, 1000, { 17, 13, 1968, 52 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetBar::boundsInEditor (c.width, c.height), c.expected)
            << "editor " << c.width << " x " << c.height << " gave "
            << describe (PresetBar::boundsInEditor (c.width, c.height));
}

// Each bar size is what boundsInEditor gives for the 2000 x 1000, 1000 x 500 and 800 x 400
// editors. In every size, Prev and Next are squares as wide as the bar is tall, and Export ends
// one right pad short of the bar's width, e.g. 936 + 44 = 980 = 984 - 4.
TEST_F (PresetBarTest, ZonesAndSeparatorsAtTheEditorsBarSizes)
{
    struct Case
    {
        int width, height;
        // The pair is the zone's left edge and width. Top and height are not stored because every
        // zone spans the full bar height from y 0.
        std::array<std::pair<int, int>, PresetBar::kNumZones> xAndWidth; // in zone order
        // Each separator sits at the midpoint, rounded down, of one of three wide gaps:
        // Next|SlotA, SlotB|Save and Delete|Import. For example, Next ends at 742 and SlotA starts
        // at 1345, and (742 + 1345) / 2 = 1043.5 gives 1043.
        std::array<int, 3> separators;
    };

    // pad 8, gap 5, bigGap 18, list 620.
    const Case cases[] = {
        { 1968, 52,
          { { { 8, 52 }, { 65, 620 }, { 690, 52 }, { 1345, 36 }, { 1386, 36 }, { 1440, 68 },
              { 1513, 92 }, { 1610, 68 }, { 1683, 78 }, { 1779, 88 }, { 1872, 88 } } },
          { 1043, 1431, 1770 } },
        // pad 4, gap 2 (2.5 rounds to 2), bigGap 9, list 310
        { 984, 26,
          { { { 4, 26 }, { 32, 310 }, { 344, 26 }, { 675, 18 }, { 695, 18 }, { 722, 34 },
              { 758, 46 }, { 806, 34 }, { 842, 39 }, { 890, 44 }, { 936, 44 } } },
          { 522, 717, 885 } },
        // pad 3, gap 2, bigGap 7, list 248
        { 787, 21,
          { { { 3, 21 }, { 26, 248 }, { 276, 21 }, { 540, 14 }, { 556, 14 }, { 577, 27 },
              { 606, 37 }, { 645, 27 }, { 674, 31 }, { 712, 35 }, { 749, 35 } } },
          { 418, 573, 708 } },
    };

    for (const auto& c : cases)
    {
        bar->setSize (c.width, c.height);
        // The rectangles come back in zone order, in the bar's own coordinates.
        const auto zones = PresetBarProbe::zones (*bar);

        for (size_t i = 0; i < zones.size(); ++i)
        {
            const juce::Rectangle<int> expected { c.xAndWidth[i].first, 0, c.xAndWidth[i].second, c.height };
            EXPECT_EQ (zones[i], expected) << kZoneNames[i] << " of a " << c.width << " x " << c.height
                                           << " bar is " << describe (zones[i]) << ", expected " << describe (expected);
        }

        // std::array equality compares all three positions in order.
        EXPECT_EQ (PresetBarProbe::separators (*bar), c.separators)
            << "separators of a " << c.width << " x " << c.height << " bar";
    }
}

// At height 8, the left pad, right pad and every zone width are each expected to stay at least one
// pixel, however small the width.
TEST_F (PresetBarTest, NarrowBarsKeepEveryPaddingGapAndWidthAtLeastOnePixel)
{
    for (const auto width : { 10, 60, 100, 196 })
    {
        bar->setSize (width, 8);
        const auto z = PresetBarProbe::zones (*bar);

        EXPECT_EQ (z[0].getX(), 1) << "left pad of a " << width << "-pixel bar";
        // getRight is one past the last pixel, so width - 1 means exactly one pixel of right pad.
        EXPECT_EQ (z[10].getRight(), width - 1) << "right pad of a " << width << "-pixel bar";

        for (size_t i = 0; i < z.size(); ++i)
            EXPECT_GE (z[i].getWidth(), 1) << kZoneNames[i] << " of a " << width << "-pixel bar";

        // The spaces between neighbours: prev|list|next on the left, the eight buttons on the right.
        for (size_t i : { 0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u })
            EXPECT_GE (z[i + 1].getX() - z[i].getRight(), 1)
                << "space between " << kZoneNames[i] << " and " << kZoneNames[i + 1] << " of a " << width << "-pixel bar";
    }
}

// Rectangles are half-open. The zone holds x from its left edge up to, but not including, x +
// width, so 59 is Prev's last pixel and 60 is already gap. A point in no rectangle gives None, and
// that includes rows y = -1 and y = 52.
TEST (PresetBarZoneAt, FindsTheFirstZoneWhoseRectangleHoldsThePoint)
{
    // The zones of a 1968 x 52 bar.
    const std::array<juce::Rectangle<int>, 11> r { {
        { 8, 0, 52, 52 }, { 65, 0, 620, 52 }, { 690, 0, 52, 52 }, { 1345, 0, 36, 52 },
        { 1386, 0, 36, 52 }, { 1440, 0, 68, 52 }, { 1513, 0, 92, 52 }, { 1610, 0, 68, 52 },
        { 1683, 0, 78, 52 }, { 1779, 0, 88, 52 }, { 1872, 0, 88, 52 },
    } };

    // Passes the rectangles in zone order, so the result numbers them from 1.
    const auto at = [&r] (int x, int y)
    { return zoneAt ({ x, y }, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10]); };

    struct Case
    {
        int x, y, zone;
        const char* what;
    };

    const Case cases[] = {
        { 8, 0, PresetBar::Prev, "top-left corner of prev" },
        { 59, 51, PresetBar::Prev, "bottom-right pixel of prev" },
        { 60, 10, PresetBar::None, "just right of prev: the gap" },
        { 7, 10, PresetBar::None, "left pad" },
        { 65, 26, PresetBar::List, "left edge of the name box" },
        { 684, 26, PresetBar::List, "right pixel of the name box" },
        { 685, 26, PresetBar::None, "gap after the name box" },
        { 741, 26, PresetBar::Next, "right pixel of next" },
        { 1000, 26, PresetBar::None, "open space between next and A" },
        { 1345, 26, PresetBar::SlotA, "left edge of A" },
        { 1421, 26, PresetBar::SlotB, "right pixel of B" },
        { 1440, 26, PresetBar::Save, "left edge of SAVE" },
        { 1604, 26, PresetBar::SaveAs, "right pixel of SAVE AS" },
        { 1610, 26, PresetBar::Copy, "left edge of COPY" },
        { 1760, 26, PresetBar::Delete, "right pixel of DELETE" },
        { 1779, 26, PresetBar::Import, "left edge of IMPORT" },
        { 1959, 51, PresetBar::Export, "bottom-right pixel of EXPORT" },
        { 1960, 26, PresetBar::None, "right pad" },
        { 100, 52, PresetBar::None, "one row below the bar" },
        { 100, -1, PresetBar::None, "one row above the bar" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (at (c.x, c.y), c.zone) << c.what << " (" << c.x << ", " << c.y << ")";

    // Overlapping rectangles: the lower zone number wins.
    const juce::Rectangle<int> all { 0, 0, 100, 100 }, none;
    // A default Rectangle is empty and never holds a point. all is passed third, fourth and last,
    // and the expected 3 is the third argument's 1-based position.
    EXPECT_EQ (zoneAt ({ 5, 5 }, none, none, all, all, none, none, none, none, none, none, all), 3);
}

// At this size Next covers x 690 to 741, so x 700 lands on it.
TEST_F (PresetBarTest, APressLaysOutTheZonesBeforeLookingUpTheOneUnderTheMouse)
{
    // A bar that has never been painted or hovered.
    PresetBar fresh (*manager, juce::Colour (kAccent));
    fresh.setSize (1968, 52);

    const auto before = manager->currentIndex;
    fresh.mouseDown (mouseAt (fresh, { 700, 20 }));
    // The modulo covers wrap-around, so a press on the last preset is expected to go back to index
    // 0.
    EXPECT_EQ (manager->currentIndex, (before + 1) % numPresets())
        << "a press lays the zones out first and then finds the next arrow under it";
}
