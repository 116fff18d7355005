#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset bar's popup menu, restyled to the editor's dark artwork: near-black background with a
// thin frame, section headers as dark bands, the accent colour for the highlighted row.
class PresetMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit PresetMenuLookAndFeel (juce::Colour accent);
    ~PresetMenuLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    static constexpr juce::uint32 kFrameColour = 0xff333333;
    static constexpr juce::uint32 kHeaderBandColour = 0xff1a1a1a;
    static constexpr float kHeaderFontHeight = 10.0f;
    static constexpr float kItemFontHeight = 13.0f;
    static constexpr int kHeaderTextInset = 10;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMenuLookAndFeel)
};
