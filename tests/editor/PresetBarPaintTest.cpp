// What the bar draws: the name box (kind tag, fitted name, modified dot), hover and active
// decorations, separators, and a snapshot of the whole bar for a look by eye.
#include "PresetBarProbe.h"
#include "ImageChecks.h"

using namespace presetbar_test;

namespace
{
// Calls paint directly into a transparent image of the bar's size, so only what the bar itself
// draws appears. No window or parent is involved.
juce::Image render (PresetBar& bar)
{
    juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
    juce::Graphics g (image);
    bar.paint (g);
    return image;
}

// The colour that c at this alpha makes over the bar's black background. Each channel comes out at
// about alpha times c's channel.
juce::Colour overBlack (juce::Colour c, float alpha) { return juce::Colours::black.overlaidWith (c.withAlpha (alpha)); }

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 3)
{
    // Only red, green and blue are compared, each within tolerance, which absorbs small
    // anti-aliasing and blending differences. Alpha is ignored.
    const auto actual = image.getPixelAt (x, y);
    const auto close = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= tolerance; };

    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (false)
                                         << ", expected " << expected.toDisplayString (false);
}

const juce::Colour kAccentColour (kAccent);
} // namespace

//==============================================================================
TEST (PresetBarNameFitting, KeepsFittingNamesWholeAndCutsLongOnesWithAnEllipsis)
{
    const juce::Font font (22.88f, juce::Font::bold);
    const auto width = [&font] (const juce::String& s) { return font.getStringWidthFloat (s); };

    struct Case
    {
        juce::String name;
        float room;
        juce::String expected; // empty: check the longest-prefix rule instead
        const char* what;
    };

    const juce::String longName ("Midnight Cathedral Choir Of Doom");
    // The last three cases show two rules. A name is never cut below its first 3 characters, and
    // the ellipsis is added whenever the name does not fit, even to names of 3 or fewer
    // characters.
    const Case cases[] = {
        { "Crypt Slap", 400.0f, "Crypt Slap", "a name with room to spare is drawn whole" },
        { "Crypt Slap", width ("Crypt Slap"), "Crypt Slap", "a name exactly as wide as the room fits" },
        { longName, 200.0f, {}, "a long name is cut to its longest prefix that fits with the ellipsis" },
        { longName, 5.0f, "Mid...", "never fewer than the first 3 characters" },
        { "Abc", 5.0f, "Abc...", "a 3-character name that does not fit is not cut but still ends in the ellipsis" },
        { "Ab", 5.0f, "Ab...", "a 2-character name that does not fit still gets the ellipsis" },
        { "Abcd", -20.0f, "Abc...", "no room at all" },
    };

    for (const auto& c : cases)
    {
        const auto fitted = PresetBar::fitName (c.name, font, c.room);

        if (c.expected.isNotEmpty())
        {
            EXPECT_EQ (fitted, c.expected) << c.what;
            continue;
        }

        // Without a fixed expected text, four things are checked. The result ends in "...", what
        // comes before the ellipsis is a prefix of the name, the whole result fits the room, and
        // one more character plus the ellipsis would not fit.
        ASSERT_TRUE (fitted.endsWith ("...")) << c.what << ": got \"" << fitted << "\"";
        const auto prefix = fitted.dropLastCharacters (3);
        EXPECT_TRUE (c.name.startsWith (prefix)) << c.what;
        EXPECT_LE (width (fitted), c.room) << c.what << ": \"" << fitted << "\" is too wide";
        EXPECT_GT (width (c.name.substring (0, prefix.length() + 1) + "..."), c.room)
            << c.what << ": one more character would still have fitted after \"" << prefix << "\"";
    }
}

//==============================================================================
TEST_F (PresetBarTest, NameBoxOfAFactoryPresetAtTheLargestSize)
{
    // The fixture opens on this factory preset with nothing changed yet.
    ASSERT_EQ (manager->currentPresetName(), "The Dead Rock");
    ASSERT_FALSE (manager->modified);

    const auto l = PresetBarProbe::nameBox (*bar);

    // The box spans the List zone, 65 to 685, with an inset of round(0.18 x 52 = 9.36) = 9 at top
    // and bottom. That leaves 52 - 18 = 34 of height.
    EXPECT_EQ (l.box, juce::Rectangle<int> (65, 9, 620, 34));
    EXPECT_EQ (l.tag, "FACTORY");
    // 13.52 is 0.26 x 52. The tag's width is the tag text width, rounded, plus 2.
    EXPECT_FLOAT_EQ (l.tagFont.getHeight(), 13.52f);
    EXPECT_FALSE (l.tagFont.isBold());
    EXPECT_EQ (l.tagWidth, juce::roundToInt (l.tagFont.getStringWidthFloat ("FACTORY")) + 2);

    // The dot starts 13 pixels (0.25 x 52) past the tag. Its 4.68 size is 0.09 x 52.
    EXPECT_FLOAT_EQ (l.tagDot.getX(), float (65 + l.tagWidth + 13));
    EXPECT_FLOAT_EQ (l.tagDot.getY(), 22.88f);
    EXPECT_FLOAT_EQ (l.tagDot.getWidth(), 4.68f);
    EXPECT_FLOAT_EQ (l.tagDot.getHeight(), 4.68f);

    EXPECT_FLOAT_EQ (l.nameFont.getHeight(), 22.88f);
    EXPECT_TRUE (l.nameFont.isBold());
    EXPECT_EQ (l.nameArea.getX(), 65 + l.tagWidth + 13 + 8) << "the name starts round(8.32) right of the tag dot";
    // 685 is the box's right edge, 65 + 620.
    EXPECT_EQ (l.nameArea.getWidth(), 685 - l.nameArea.getX() - 4) << "without the modified mark, only 4 pixels stay free";
    EXPECT_EQ (l.nameArea.getHeight(), 52);
    EXPECT_EQ (l.name, "The Dead Rock");
    EXPECT_EQ (l.markSpace, 0);
    EXPECT_FALSE (l.showModifiedDot);
}

TEST_F (PresetBarTest, ModifiedPresetReservesRoomForTheDotAtTheRightEndOfTheBox)
{
    // The modified flag is awaited by pumping rather than read straight after the change.
    setParam (processor->apvts, "gate", 0.9f);
    ASSERT_TRUE (pumpUntil ([this] { return manager->modified; })) << "a knob turn marks the preset modified";

    const auto l = PresetBarProbe::nameBox (*bar);
    // Both 13.52 and the rounded 14 come from 0.26 x 52.
    EXPECT_EQ (l.markSpace, 14) << "round(13.52)";
    EXPECT_EQ (l.nameArea.getWidth(), 685 - l.nameArea.getX() - 14 - 4);
    ASSERT_TRUE (l.showModifiedDot);
    // The dot starts at 685 - 14 = 671. Its diameter 6.76 is 0.13 x 52, so 22.62 + 3.38 puts its
    // centre at y 26, the bar's mid-height. Pixel (674, 25) falls inside it.
    EXPECT_FLOAT_EQ (l.modifiedDot.getX(), 671.0f);
    EXPECT_FLOAT_EQ (l.modifiedDot.getY(), 22.62f);
    EXPECT_FLOAT_EQ (l.modifiedDot.getWidth(), 6.76f);

    const auto image = render (*bar);
    EXPECT_TRUE (pixelIs (image, 674, 25, kAccentColour)) << "the modified dot is drawn in the accent";
}

TEST_F (PresetBarTest, KindTagAndNameFollowTheCurrentPreset)
{
    // A saved-as-new preset becomes current and is shown as USER. Loading index 4 switches back to
    // a factory preset.
    manager->saveAsNew ("My Lead");
    auto l = PresetBarProbe::nameBox (*bar);
    EXPECT_EQ (l.tag, "USER");
    EXPECT_EQ (l.name, "My Lead");

    manager->loadPreset (4);
    l = PresetBarProbe::nameBox (*bar);
    EXPECT_EQ (l.tag, "FACTORY");
    EXPECT_EQ (l.name, "Crypt Slap");

    manager->saveAsNew ("An Extraordinarily Long User Preset Name That Runs Past The Box Edge");
    l = PresetBarProbe::nameBox (*bar);
    EXPECT_TRUE (l.name.endsWith ("...")) << l.name;
    // The cut name must fit the name area as laid out, and the mark space is included in that
    // layout.
    EXPECT_LE (l.nameFont.getStringWidthFloat (l.name), float (l.nameArea.getWidth()));
}

TEST_F (PresetBarTest, WithoutACurrentPresetTheBoxShowsUserAndTwoDashesWithTheModifiedDot)
{
    // The state the test expects: tag USER, the name replaced by "--", and the modified dot shown.
    openWithoutCurrentPreset();
    ASSERT_TRUE (manager->modified) << "a failed lookup marks the state modified";

    const auto l = PresetBarProbe::nameBox (*bar);
    EXPECT_EQ (l.tag, "USER");
    EXPECT_EQ (l.name, "--");
    EXPECT_TRUE (l.showModifiedDot);
}

TEST_F (PresetBarTest, NameBoxScalesWithASmallBar)
{
    // List zone of a 787 x 21 bar: x 26, width 248, as in the layout test.
    bar->setSize (787, 21);
    const auto l = PresetBarProbe::nameBox (*bar);

    // inset round(3.78) = 4 at top and bottom
    EXPECT_EQ (l.box, juce::Rectangle<int> (26, 4, 248, 13));
    EXPECT_FLOAT_EQ (l.nameFont.getHeight(), 0.44f * 21.0f);
    // 3.36 is 0.16 x 21. At 52 pixels the same factor gives round(8.32) = 8.
    EXPECT_EQ (l.nameArea.getX() - int (l.tagDot.getX()), 3) << "round(3.36)";
}

//==============================================================================
TEST_F (PresetBarTest, IdleBarDrawsBoxSeparatorsArrowsAndGreyCaptions)
{
    const auto image = render (*bar);

    EXPECT_TRUE (pixelIs (image, 1000, 2, juce::Colours::black)) << "background";
    // (683, 12) is inside the box near its right end, away from the name text. (65, 20) lies on
    // the box's left column, which is the outline.
    EXPECT_TRUE (pixelIs (image, 683, 12, juce::Colour (0xff121212))) << "name box fill";
    EXPECT_TRUE (pixelIs (image, 65, 20, juce::Colour (0xff333333))) << "name box outline";
    EXPECT_TRUE (pixelIs (image, 65, 5, juce::Colours::black)) << "above the name box";

    for (auto x : { 1043, 1431, 1770 })
    {
        EXPECT_TRUE (pixelIs (image, x, 26, juce::Colour (0xff2a2a2a))) << "separator at x " << x;
        EXPECT_TRUE (pixelIs (image, x, 3, juce::Colours::black)) << "separators stop at 15 % of the height";
    }

    // (35, 26) is near the centre of Prev, 8 to 59.
    EXPECT_TRUE (pixelIs (image, 35, 26, juce::Colour (0xff707070))) << "previous arrow";
    EXPECT_TRUE (pixelIs (image, 9, 1, juce::Colours::black)) << "no fill behind an arrow that is not hovered";
    EXPECT_TRUE (pixelIs (image, 1441, 5, juce::Colours::black)) << "no fill behind a button that is not hovered";
    // SAVE's caption lies within the box rows 9 to 42. Its brightest value must stay between 0xa0
    // and 0xaa.
    EXPECT_LE (brightest (image, { 1440, 9, 68, 34 }), 0xaa) << "SAVE caption is grey";
    EXPECT_GE (brightest (image, { 1440, 9, 68, 34 }), 0xa0);
}

TEST_F (PresetBarTest, HoveringAButtonHighlightsItUntilTheMouseLeaves)
{
    // x 1470 falls inside SAVE, 1440 to 1507.
    bar->mouseMove (mouseAt (*bar, { 1470, 20 }));
    EXPECT_EQ (PresetBarProbe::hover (*bar), PresetBar::Save);
    EXPECT_TRUE (bar->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    auto image = render (*bar);
    const auto fill = overBlack (kAccentColour, 0.12f);
    EXPECT_TRUE (pixelIs (image, 1441, 5, fill)) << "accent at alpha 0.12";
    // Hover also draws 0xff444444 lines along the button's top row, y 0, and bottom row, y 51.
    EXPECT_TRUE (pixelIs (image, 1441, 0, juce::Colour (0xff444444))) << "top line";
    EXPECT_TRUE (pixelIs (image, 1507, 51, juce::Colour (0xff444444))) << "bottom line";
    EXPECT_GE (brightest (image, { 1440, 9, 68, 34 }), 0xf0) << "caption turns white";
    EXPECT_TRUE (pixelIs (image, 1514, 5, juce::Colours::black)) << "SAVE AS stays plain";

    bar->mouseMove (mouseAt (*bar, { 1000, 20 }));
    EXPECT_EQ (PresetBarProbe::hover (*bar), PresetBar::None);
    EXPECT_TRUE (bar->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    bar->mouseMove (mouseAt (*bar, { 1470, 20 }));
    // The last move was over SAVE, so clearing the hover here comes from the exit alone.
    bar->mouseExit (mouseAt (*bar, { 1470, 60 }));
    EXPECT_EQ (PresetBarProbe::hover (*bar), PresetBar::None);
    EXPECT_TRUE (bar->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
    image = render (*bar);
    EXPECT_TRUE (pixelIs (image, 1441, 5, juce::Colours::black)) << "leaving the bar clears the highlight";
    EXPECT_TRUE (pixelIs (image, 1441, 0, juce::Colours::black));
}

TEST_F (PresetBarTest, HoveringTheNameBoxAndAnArrowLightensThem)
{
    // x 300 is inside the name box. x 20, below, is inside Prev.
    bar->mouseMove (mouseAt (*bar, { 300, 20 }));
    EXPECT_TRUE (pixelIs (render (*bar), 683, 12, juce::Colour (0xff181818))) << "hovered name box";

    bar->mouseMove (mouseAt (*bar, { 20, 20 }));
    const auto image = render (*bar);
    EXPECT_TRUE (pixelIs (image, 9, 1, overBlack (kAccentColour, 0.1f))) << "accent at alpha 0.1 behind the arrow";
    EXPECT_TRUE (pixelIs (image, 35, 26, juce::Colours::white)) << "hovered arrow is white";
    EXPECT_TRUE (pixelIs (image, 683, 12, juce::Colour (0xff121212))) << "name box back to its idle fill";
}

TEST_F (PresetBarTest, ActiveSnapshotButtonShowsAnAccentBandAndNoHoverDecoration)
{
    // A is active and hovered at once. The test expects only the active look: a band inset 18 %
    // (9.36 pixels), so rows 10 and 42 are inside and row 5 is not, and no hover line at row 0.
    bar->handleZoneClick (PresetBar::SlotA);
    bar->mouseMove (mouseAt (*bar, { 1350, 20 })); // hover A as well

    const auto image = render (*bar);
    EXPECT_TRUE (pixelIs (image, 1346, 10, overBlack (kAccentColour, 0.85f))) << "band inside the 18 % insets";
    EXPECT_TRUE (pixelIs (image, 1346, 42, overBlack (kAccentColour, 0.85f)));
    EXPECT_TRUE (pixelIs (image, 1346, 5, juce::Colours::black)) << "above the band";
    EXPECT_TRUE (pixelIs (image, 1346, 0, juce::Colours::black)) << "no hover line on the active button";
    EXPECT_GE (brightest (image, { 1345, 9, 36, 34 }), 0xf0) << "white caption";

    // B has neither active nor hover, so it keeps the black background and grey caption.
    EXPECT_TRUE (pixelIs (image, 1387, 10, juce::Colours::black)) << "B is drawn normally";
    EXPECT_LE (brightest (image, { 1386, 9, 36, 34 }), 0xaa);
}

TEST_F (PresetBarTest, AnotherAccentColourReachesTheBarAndItsMenu)
{
    // The bar is rebuilt with a green accent. Both the hover fill and the menu look's highlighted
    // row must use it.
    closeWindow();
    const juce::Colour green (0xff20c040);
    openWindow (green);

    bar->mouseMove (mouseAt (*bar, { 1470, 20 }));
    EXPECT_TRUE (pixelIs (render (*bar), 1441, 5, overBlack (green, 0.12f)));
    EXPECT_EQ (PresetBarProbe::menuLook (*bar).findColour (juce::PopupMenu::highlightedBackgroundColourId), green);
}

//==============================================================================
TEST_F (PresetBarTest, SnapshotWithHoveredButtonActiveSlotAndModifiedLongName)
{
    // A long name and a parameter change give a modified, cut name. A is made active and SAVE AS
    // (1513 to 1604) is hovered, so one image shows every decoration together.
    manager->saveAsNew ("Midnight Cathedral Choir With Far Too Many Words In Its Name For The Box");
    setParam (processor->apvts, "saturation", 0.2f);
    ASSERT_TRUE (pumpUntil ([this] { return manager->modified; }));

    bar->handleZoneClick (PresetBar::SlotA);
    bar->mouseMove (mouseAt (*bar, { 1550, 20 })); // SAVE AS

    const auto image = render (*bar);
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getSiblingFile ("PresetBarSnapshot.png");
    // JUCE's FileOutputStream appends to an existing file. Deleting first keeps an old snapshot
    // from being written into.
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    EXPECT_TRUE (pixelIs (image, 1514, 5, overBlack (kAccentColour, 0.12f))) << "SAVE AS hovered";
    EXPECT_TRUE (pixelIs (image, 1346, 10, overBlack (kAccentColour, 0.85f))) << "A active";
    EXPECT_TRUE (pixelIs (image, 674, 25, kAccentColour)) << "modified dot";
    EXPECT_TRUE (PresetBarProbe::nameBox (*bar).name.endsWith ("..."));
}
