#pragma once

#include "editor/EditorLayout.h"
#include "editor/ScaledLayer.h"
#include "editor/SpriteKnobLookAndFeel.h"
#include "editor/VuNeedle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class BrackenvoxAudioProcessor;
class PresetManager;
class PresetBar;

// The plug-in's window: bitmap artwork drawn for a 2000 x 1000 design space and scaled to the
// window, 21 sprite knobs, three drawn on/off switches, two VU needles, the documentation link and
// the preset bar.
class BrackenvoxAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public juce::Timer
{
public:
    explicit BrackenvoxAudioProcessorEditor (BrackenvoxAudioProcessor& p);
    ~BrackenvoxAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The maker's logo on the artwork; a click on it opens the documentation page.
    static const juce::Rectangle<int> kDocsHotspot;
    // The maker's documentation page, on the web address the build gives the maker.
    static constexpr const char* kDocumentationUrl = JucePlugin_ManufacturerWebsite "/documentation";
    // The accent colour, handed to the preset bar and its menu.
    static constexpr juce::uint32 kAccentColour = 0xff7b3faa;

    // A design-space rectangle on a window of the given size: position and size scaled
    // separately, each rounded to the nearest pixel with halves to the even neighbour.
    static juce::Rectangle<int> mapDesignRect (juce::Rectangle<int> design, int width, int height) noexcept;

    float getNeedleAngleLeft() const noexcept { return needleAngleL; }
    float getNeedleAngleRight() const noexcept { return needleAngleR; }

    struct KnobControl
    {
        std::unique_ptr<juce::Slider> slider;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
        juce::Rectangle<int> designBounds;
    };

    struct ButtonControl
    {
        juce::String paramID;
        juce::Rectangle<int> designBounds;
        bool kind = false; // false: small on/off sprite; true: power sprite
    };

    const std::vector<KnobControl>& getKnobs() const noexcept { return knobs; }
    const std::vector<ButtonControl>& getButtons() const noexcept { return buttons; }

private:
    void buildKnobs();
    void buildButtons();
    void setupPresets();
    void drawButton (juce::Graphics& g, const ButtonControl& button) const;
    void drawNeedle (juce::Graphics& g, float px, float py, float angle) const;
    bool isPowerOn() const;

    // Paint's whole-window layers, stretched once per window size instead of in every paint.
    const ScaledLayer& scaledLayer (ScaledLayer& layer, const juce::Image& source, bool opaque) const;

    BrackenvoxAudioProcessor& audioProcessor;

    SpriteKnobLookAndFeel bigKnobLook;
    SpriteKnobLookAndFeel smallKnobLook;
    SpriteKnobLookAndFeel threeWayKnobLook;
    SpriteKnobLookAndFeel fourWayKnobLook;

    std::vector<KnobControl> knobs;
    std::vector<ButtonControl> buttons;

    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<PresetBar> presetBar;

    juce::Image bgOn;
    juce::Image bgOff;
    juce::Image reflections;
    juce::Image needle;
    juce::Image onOff144;
    juce::Image onOff222;

    bool sizeReady = false;
    float needleAngleL = 0.0f;
    float needleAngleR = 0.0f;

    mutable ScaledLayer scaledBgOn, scaledBgOff, scaledReflections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrackenvoxAudioProcessorEditor)
};
