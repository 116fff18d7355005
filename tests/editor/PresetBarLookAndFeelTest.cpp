// The two looks of the preset bar: the preset menu and the name prompt / delete confirmation.
#include "editor/PresetMenuLookAndFeel.h"
#include "editor/VelloranDialogLookAndFeel.h"
#include "ImageChecks.h"

#include <gtest/gtest.h>

namespace
{
// One colour check: a colour id, the ARGB value the look must give for it, and a label for failure
// messages.
struct ColourCase
{
    int id;
    juce::uint32 argb;
    const char* what;
};

// Passing true includes alpha in the text, so a colour that differs only in transparency still
// shows in the message.
juce::String hex (juce::Colour c) { return c.toDisplayString (true); }

// Checks three things for each id. The look sets the colour explicitly rather than inheriting it,
// the value matches, and the process-wide default look still returns a stock LookAndFeel_V4
// colour. That last check shows setting colours on this look does not change the default one.
void expectColours (juce::LookAndFeel& look, std::initializer_list<ColourCase> cases)
{
    // A fresh LookAndFeel_V4 gives the stock colour for each id, to compare the default look
    // against.
    const juce::LookAndFeel_V4 plain;

    for (const auto& c : cases)
    {
        EXPECT_TRUE (look.isColourSpecified (c.id)) << c.what;
        EXPECT_EQ (look.findColour (c.id), juce::Colour (c.argb))
            << c.what << " is " << hex (look.findColour (c.id)) << ", expected " << hex (juce::Colour (c.argb));

        // The framework's own look keeps its colour.
        EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().findColour (c.id), plain.findColour (c.id)) << c.what;
    }
}

// The image is cleared to transparent black, so any pixel the drawing call does not touch reads as
// 0x00000000.
juce::Image blank (int w, int h) { return { juce::Image::ARGB, w, h, true }; }

// Compares exactly, with no tolerance. The area is half-open, and an empty area gives true.
bool allPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
                return false;
    return true;
}
} // namespace

// Only the highlighted background takes the constructor's colour. The other menu colours are
// fixed.
TEST (PresetMenuLookAndFeel, SetsTheMenuColoursWithTheAccentForTheHighlightedRow)
{
    PresetMenuLookAndFeel look (juce::Colour (0xff7b3faa));
    expectColours (look, {
                             { juce::PopupMenu::backgroundColourId, 0xff0e0e0e, "background" },
                             { juce::PopupMenu::textColourId, 0xffffffff, "text" },
                             { juce::PopupMenu::highlightedBackgroundColourId, 0xff7b3faa, "highlighted background" },
                             { juce::PopupMenu::highlightedTextColourId, 0xffffffff, "highlighted text" },
                             { juce::PopupMenu::headerTextColourId, 0xff777777, "header text" },
                         });

    EXPECT_EQ (look.getPopupMenuBorderSize(), 1);
    // 13.0f is checked to within a few units in the last place.
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 13.0f);
    EXPECT_FALSE (look.getPopupMenuFont().isBold());
}

// Two different accents show that the row fill comes from the constructor argument and is not a
// fixed colour.
TEST (PresetMenuLookAndFeel, HighlightedRowIsFilledWithTheAccentGivenToTheConstructor)
{
    for (const auto accent : { juce::Colour (0xff7b3faa), juce::Colour (0xff20c040) })
    {
        PresetMenuLookAndFeel look (accent);
        auto image = blank (200, 24);
        {
            juce::Graphics g (image);
            // The flags are: not a separator, active, highlighted, not ticked, and no submenu.
            // Pixel (3, 3) lies near the corner, away from the item text.
            look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, true, false, false, "Crypt Slap", {}, nullptr,
                                    nullptr);
        }
        EXPECT_EQ (image.getPixelAt (3, 3), accent) << "highlighted row with accent " << hex (accent);
    }
}

// The frame colour 0xff333333 covers the outermost pixel on all four sides. The 48 x 38 inside is
// the menu background colour 0xff0e0e0e.
TEST (PresetMenuLookAndFeel, BackgroundIsDarkWithAOnePixelFrame)
{
    PresetMenuLookAndFeel look (juce::Colour (0xff7b3faa));
    auto image = blank (50, 40);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 50, 40);
    }

    const juce::Colour frame (0xff333333), fill (0xff0e0e0e);
    EXPECT_TRUE (allPixels (image, { 0, 0, 50, 1 }, frame)) << "top edge";
    EXPECT_TRUE (allPixels (image, { 0, 39, 50, 1 }, frame)) << "bottom edge";
    EXPECT_TRUE (allPixels (image, { 0, 0, 1, 40 }, frame)) << "left edge";
    EXPECT_TRUE (allPixels (image, { 49, 0, 1, 40 }, frame)) << "right edge";
    EXPECT_TRUE (allPixels (image, { 1, 1, 48, 38 }, fill)) << "inside";
}

TEST (PresetMenuLookAndFeel, SectionHeaderIsADarkBandWithGreyTextInsetTenPixels)
{
    PresetMenuLookAndFeel look (juce::Colour (0xff7b3faa));
    const juce::Colour band (0xff1a1a1a);

    auto image = blank (220, 22);
    {
        juce::Graphics g (image);
        look.drawPopupMenuSectionHeader (g, { 0, 0, 200, 22 }, "FACTORY PRESETS");
    }
    EXPECT_TRUE (allPixels (image, { 0, 0, 10, 22 }, band)) << "nothing is drawn in the 10-pixel inset";
    EXPECT_TRUE (allPixels (image, { 200, 0, 20, 22 }, juce::Colours::transparentBlack)) << "the band covers its area only";
    // The value brightest returns for the text area must lie above 0x40 and at or below 0x77. The
    // first bound shows text was drawn. The second shows it is never brighter than the grey header
    // colour.
    const auto text = brightest (image, { 10, 0, 190, 22 });
    EXPECT_GT (text, 0x40) << "header text is drawn";
    EXPECT_LE (text, 0x77) << "header text is grey 0xff777777";

    // An area 8 pixels wide is narrower than the 10-pixel text inset, so the band is expected to
    // have no text at all.
    auto narrow = blank (8, 22);
    {
        juce::Graphics g (narrow);
        look.drawPopupMenuSectionHeader (g, { 0, 0, 8, 22 }, "USER PRESETS");
    }
    EXPECT_TRUE (allPixels (narrow, { 0, 0, 8, 22 }, band)) << "a band narrower than 10 pixels shows no text";
}

// The alert window, its buttons, text field, caret and labels each get a fixed colour. This look
// takes no accent.
TEST (VelloranDialogLookAndFeel, SetsTheDialogColours)
{
    VelloranDialogLookAndFeel look;
    expectColours (look, {
                             { juce::AlertWindow::backgroundColourId, 0xff000000, "window background" },
                             { juce::AlertWindow::textColourId, 0xffffffff, "window text" },
                             { juce::AlertWindow::outlineColourId, 0xff333333, "window outline" },
                             { juce::TextButton::buttonColourId, 0xff1a1a1a, "button" },
                             { juce::TextButton::buttonOnColourId, 0xff2a2a2a, "button on" },
                             { juce::TextButton::textColourOffId, 0xffffffff, "button text off" },
                             { juce::TextButton::textColourOnId, 0xffffffff, "button text on" },
                             { juce::TextEditor::backgroundColourId, 0xff111111, "field background" },
                             { juce::TextEditor::textColourId, 0xffffffff, "field text" },
                             { juce::TextEditor::outlineColourId, 0xff444444, "field outline" },
                             { juce::TextEditor::focusedOutlineColourId, 0xff888888, "focused field outline" },
                             { juce::TextEditor::highlightColourId, 0xff333333, "selection" },
                             { juce::TextEditor::highlightedTextColourId, 0xffffffff, "selected text" },
                             { juce::CaretComponent::caretColourId, 0xffffffff, "caret" },
                             { juce::Label::textColourId, 0xffcccccc, "label text" },
                         });
}
