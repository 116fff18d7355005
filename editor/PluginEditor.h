#pragma once

#include "editor/EditorLayout.h"
#include "editor/KnobBinding.h"
#include "editor/KnobDragGuard.h"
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
        std::unique_ptr<KnobBinding> binding;
        juce::Rectangle<int> designBounds;
        std::unique_ptr<KnobDragGuard> dragGuard; // destroyed first: a drag still going ends while the binding hears it
    };

    struct ButtonControl
    {
        juce::String paramID;
        juce::Rectangle<int> designBounds;
        bool kind = false; // false: small on/off sprite; true: power sprite
    };

    // Whether the whole-window layers are kept scaled for the window's current size. While the
    // size keeps changing they are not: each paint at a new size stretches the originals.
    bool layersScaledToWindow() const noexcept;

    const std::vector<KnobControl>& getKnobs() const noexcept { return knobs; }
    const std::vector<ButtonControl>& getButtons() const noexcept { return buttons; }

private:
    void buildKnobs();
    void buildButtons();
    void setupPresets();
    void followParameters();
    void drawButton (juce::Graphics& g, const ButtonControl& button) const;
    void drawNeedle (juce::Graphics& g, float px, float py, float angle) const;
    bool isPowerOn() const;

    // Paint draws a whole-window layer (a background or the glass) scaled once per window size
    // instead of stretching it in every paint. Scaling costs more than one stretch, so a layer is
    // scaled only on the second paint in a row at one size: while the host drags the window's
    // corner, every step is painted at a new size by stretching the originals, and the layers
    // are scaled once the size has held. Draws the layer and returns true, or returns false
    // when the original is to be stretched.
    bool drawScaledLayer (juce::Graphics& g, ScaledLayer& layer, const juce::Image& source, bool opaque, bool sizeHeld);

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

    ScaledLayer scaledBgOn, scaledBgOff, scaledReflections;
    juce::Point<int> lastPaintedSize; // width and height of the latest paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrackenvoxAudioProcessorEditor)
};
