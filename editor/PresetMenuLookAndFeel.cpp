/*
 * Restyles the preset bar's popup menu. The constructor fills the colour table, and the drawing
 * overrides read those colours back through findColour or take the header's constants for the
 * frame, band, fonts and inset.
 */
#include "editor/PresetMenuLookAndFeel.h"

PresetMenuLookAndFeel::PresetMenuLookAndFeel (juce::Colour accent)
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff0e0e0e));
    setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    // The highlighted row is the one colour taken from the caller; every other entry here is
    // fixed.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xff777777));
}

PresetMenuLookAndFeel::~PresetMenuLookAndFeel() = default;

void PresetMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colour (kFrameColour));
    // A thickness-1 drawRect stays inside the given bounds, so the frame covers only the outermost
    // pixel ring, drawn over the fill.
    g.drawRect (0, 0, width, height, 1);
}

void PresetMenuLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                        const juce::String& sectionName)
{
    g.setColour (juce::Colour (kHeaderBandColour));
    g.fillRect (area);

    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.setFont (juce::Font (kHeaderFontHeight, juce::Font::bold));
    // The text starts kHeaderTextInset pixels in, and jmax keeps the width from going negative: a
    // 6-pixel-wide band gives 0. Names too long for the band end in an ellipsis.
    g.drawText (sectionName,
                area.getX() + kHeaderTextInset, area.getY(),
                juce::jmax (0, area.getWidth() - kHeaderTextInset), area.getHeight(),
                juce::Justification::centredLeft, true);
}

juce::Font PresetMenuLookAndFeel::getPopupMenuFont() { return juce::Font (kItemFontHeight, juce::Font::plain); }

// One pixel around the items: the width of the frame that the background draws.
int PresetMenuLookAndFeel::getPopupMenuBorderSize() { return 1; }
