#include "editor/PluginEditor.h"

#include "plugin/ParameterDefaults.h"
#include "plugin/PluginProcessor.h"

#include "editor/PresetBar.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"

#include "BinaryData.h"

namespace
{
// The window's limits: 800 x 400 to 2000 x 1000, always twice as wide as high.
constexpr int kMinWidth = 800;
constexpr int kMinHeight = 400;
constexpr int kMaxWidth = EditorLayout::kDesignWidth;
constexpr int kMaxHeight = EditorLayout::kDesignHeight;
constexpr double kAspectRatio = 2.0;

constexpr int kTimerHz = 30;

// Smaller moves than this leave the window alone.
constexpr float kNeedleRepaintThreshold = 0.0001f;

constexpr float kReflectionOpacity = 0.5f;
constexpr juce::uint32 kFallbackBackground = 0xff0a0a0a;

// The embedded images, decoded through the framework's image cache so that every open window
// shares one decoded copy.
#define BRACKENVOX_IMAGE(name) juce::ImageCache::getFromMemory (BinaryData::name, BinaryData::name##Size)

juce::Rectangle<int> toRectangle (EditorLayout::DesignRect r) noexcept { return { r.x, r.y, r.w, r.h }; }
} // namespace

const juce::Rectangle<int> BrackenvoxAudioProcessorEditor::kDocsHotspot = toRectangle (EditorLayout::kDocsHotspot);

juce::Rectangle<int> BrackenvoxAudioProcessorEditor::mapDesignRect (juce::Rectangle<int> design, int width, int height) noexcept
{
    return EditorLayout::mapToWindow ({ design.getX(), design.getY(), design.getWidth(), design.getHeight() }, width, height);
}

//==============================================================================
BrackenvoxAudioProcessorEditor::BrackenvoxAudioProcessorEditor (BrackenvoxAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    setResizable (true, true);
    setResizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);

    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (kAspectRatio);

    bgOn = BRACKENVOX_IMAGE (brackenvoxbackgroundon_jpg);
    bgOff = BRACKENVOX_IMAGE (brackenvoxbackgroundoff_jpg);
    reflections = BRACKENVOX_IMAGE (reflectionslayer_png);
    needle = BRACKENVOX_IMAGE (vumeterneedle3D_png);
    onOff144 = BRACKENVOX_IMAGE (onoff144x72_png);
    onOff222 = BRACKENVOX_IMAGE (onoff222x111_png);

    const std::array<std::pair<SpriteKnobLookAndFeel*, juce::Image>, EditorLayout::kNumKnobLooks> sheets { {
        { &bigKnobLook, BRACKENVOX_IMAGE (whiteknobs570_png) },
        { &smallKnobLook, BRACKENVOX_IMAGE (whiteknobssmall_png) },
        { &threeWayKnobLook, BRACKENVOX_IMAGE (whiteknobssmall3waysprite210x70_png) },
        { &fourWayKnobLook, BRACKENVOX_IMAGE (whiteknobssmall4waysprite280x70_png) },
    } };

    for (size_t i = 0; i < sheets.size(); ++i)
    {
        auto& look = *sheets[i].first;
        look.sheet = sheets[i].second;
        look.numFrames = EditorLayout::kSheets[i].numFrames;
        look.numColumns = EditorLayout::kSheets[i].numColumns;
    }

    buildKnobs();
    buildButtons();
    setupPresets();
    followParameters(); // the values that the first preset brought

    int width = std::min (audioProcessor.settingsStore.getWindowWidth(), kMaxWidth);
    if (width < kMinWidth + 1)
        width = kMinWidth;

    setSize (width, width / 2);

    // When the stored width gives the size the editor already has, setSize calls no resized():
    // lay the knobs and the bar out here so that no window ever opens with unplaced controls.
    // sizeReady is still false, so this writes nothing to the settings file.
    resized();

    sizeReady = true;
    startTimerHz (kTimerHz);
}

BrackenvoxAudioProcessorEditor::~BrackenvoxAudioProcessorEditor()
{
    stopTimer();

    // A knob still held when the window closes ends its drag now, so the host sees the end of
    // every change gesture it saw begin.
    for (auto& knob : knobs)
        knob.dragGuard->endDrag();

    for (auto& knob : knobs)
        knob.slider->setLookAndFeel (nullptr);
}

//==============================================================================
void BrackenvoxAudioProcessorEditor::buildKnobs()
{
    const auto& specs = EditorLayout::kKnobs;
    const std::array<SpriteKnobLookAndFeel*, EditorLayout::kNumKnobLooks> looks {
        &bigKnobLook, &smallKnobLook, &threeWayKnobLook, &fourWayKnobLook
    };

    for (const auto& spec : specs)
    {
        KnobControl knob;
        knob.slider = std::make_unique<juce::Slider>();
        knob.designBounds = { spec.x, spec.y, spec.w, spec.h };

        if (spec.look >= 0 && spec.look < EditorLayout::kNumKnobLooks)
            knob.slider->setLookAndFeel (looks[static_cast<size_t> (spec.look)]);

        knob.slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.slider->setPopupDisplayEnabled (true, false, this, 2000);
        addAndMakeVisible (*knob.slider);

        knob.binding = std::make_unique<KnobBinding> (*audioProcessor.apvts.getParameter (spec.paramID), *knob.slider);
        knob.dragGuard = std::make_unique<KnobDragGuard> (*knob.slider);

        knobs.push_back (std::move (knob));
    }
}

void BrackenvoxAudioProcessorEditor::buildButtons()
{
    buttons.clear();

    for (const auto& spec : EditorLayout::kButtons)
        buttons.push_back ({ spec.paramID, { spec.x, spec.y, spec.w, spec.h }, spec.kind });
}

// The preset manager and the bar. The manager reads the user preset file, gets the eleven factory
// presets, and either applies the first of them (a state that names no current preset) or finds
// the stored one again without applying anything.
void BrackenvoxAudioProcessorEditor::setupPresets()
{
    presetManager = std::make_unique<PresetManager> (audioProcessor.apvts, "Brackenvox");
    FactoryPresets::registerAll (*presetManager);

    const auto storedName = audioProcessor.apvts.rootProperty (PresetManager::kCurrentPresetProperty).toString();

    // A state that names no preset and holds only defaults is a new instance's: it starts on
    // the first factory preset. One that names no preset but holds other values was set by the
    // host without the window (automation, its own parameter view, a session saved before the
    // window was ever opened): those values are the user's and stay, with no preset current.
    // No preset has an empty name, so looking the empty name up finds none.
    if (storedName.isEmpty() && ParameterDefaults::allAtDefaults (audioProcessor.apvts))
        presetManager->loadPreset (0);
    else
        presetManager->restoreFromState();

    presetBar = std::make_unique<PresetBar> (*presetManager, juce::Colour (kAccentColour));
    addAndMakeVisible (*presetBar);
}

//==============================================================================
void BrackenvoxAudioProcessorEditor::resized()
{
    if (sizeReady)
        audioProcessor.settingsStore.setWindowWidth (getWidth());

    for (auto& knob : knobs)
        knob.slider->setBounds (mapDesignRect (knob.designBounds, getWidth(), getHeight()));

    if (presetBar != nullptr)
        presetBar->setBounds (PresetBar::boundsInEditor (getWidth(), getHeight()));
}

//==============================================================================
void BrackenvoxAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    bool overLink = mapDesignRect (kDocsHotspot, getWidth(), getHeight()).contains (p);

    for (const auto& button : buttons)
        overLink = overLink || mapDesignRect (button.designBounds, getWidth(), getHeight()).contains (p);

    setMouseCursor (overLink ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void BrackenvoxAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    for (const auto& button : buttons)
    {
        if (mapDesignRect (button.designBounds, getWidth(), getHeight()).contains (p))
        {
            auto* parameter = audioProcessor.apvts.getParameter (button.paramID);
            parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
            repaint();
            return;
        }
    }

    if (mapDesignRect (kDocsHotspot, getWidth(), getHeight()).contains (p))
        juce::URL (kDocumentationUrl).launchInDefaultBrowser();
}

//==============================================================================
bool BrackenvoxAudioProcessorEditor::isPowerOn() const
{
    return audioProcessor.apvts.getRawParameterValue (paramId (Power))->load() > 0.5f;
}

bool BrackenvoxAudioProcessorEditor::drawScaledLayer (juce::Graphics& g, ScaledLayer& layer, const juce::Image& source,
                                                      bool opaque, bool sizeHeld)
{
    if (! layer.matches (getWidth(), getHeight()))
    {
        if (! sizeHeld)
            return false;
        layer = ScaledLayer (source, getWidth(), getHeight(), opaque);
    }

    layer.draw (g);
    return true;
}

bool BrackenvoxAudioProcessorEditor::layersScaledToWindow() const noexcept
{
    const auto& background = isPowerOn() ? scaledBgOn : scaledBgOff;
    return background.matches (getWidth(), getHeight()) && scaledReflections.matches (getWidth(), getHeight());
}

void BrackenvoxAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    const bool power = isPowerOn();
    const auto& background = power ? bgOn : bgOff;
    const auto bounds = getLocalBounds().toFloat();

    const bool sizeHeld = lastPaintedSize == juce::Point<int> (width, height);
    lastPaintedSize = { width, height };

    // The layers scaled once per size hold exactly the pixels of stretching the originals only
    // when the context draws 1:1; on a scaled display the originals are stretched onto it.
    const bool oneToOne = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;

    if (! background.isValid())
        g.fillAll (juce::Colour (kFallbackBackground));
    else if (! (oneToOne && drawScaledLayer (g, power ? scaledBgOn : scaledBgOff, background, true, sizeHeld)))
        g.drawImage (background, bounds, juce::RectanglePlacement::stretchToFit, false);

    if (needle.isValid())
    {
        const float w = static_cast<float> (width);
        const float h = static_cast<float> (height);
        const float pivotY = EditorLayout::kLeftNeedlePivot.y * h / 1000.0f;
        drawNeedle (g, EditorLayout::kLeftNeedlePivot.x * w / 2000.0f, pivotY, needleAngleL);
        drawNeedle (g, w * EditorLayout::kRightNeedlePivot.x / 2000.0f, pivotY, needleAngleR);
    }

    if (reflections.isValid())
    {
        g.setOpacity (kReflectionOpacity);

        if (! (oneToOne && drawScaledLayer (g, scaledReflections, reflections, false, sizeHeld)))
            g.drawImage (reflections, bounds, juce::RectanglePlacement::stretchToFit, false);

        g.setOpacity (1.0f);
    }

    for (const auto& button : buttons)
        drawButton (g, button);
}

void BrackenvoxAudioProcessorEditor::drawButton (juce::Graphics& g, const ButtonControl& button) const
{
    const float value = audioProcessor.apvts.getRawParameterValue (button.paramID)->load();
    const auto& sprite = button.kind ? onOff222 : onOff144;

    if (! sprite.isValid())
        return;

    const int half = sprite.getWidth() / 2;
    const bool on = value > 0.5f;
    const int sourceX = button.kind ? (on ? 0 : half) : (on ? half : 0);
    const auto dest = mapDesignRect (button.designBounds, getWidth(), getHeight());

    g.drawImage (sprite, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(),
                 sourceX, 0, half, sprite.getHeight(), false);
}

void BrackenvoxAudioProcessorEditor::drawNeedle (juce::Graphics& g, float px, float py, float angle) const
{
    if (! needle.isValid())
        return;

    const float s = static_cast<float> (getWidth()) / 2000.0f;
    const float iw = static_cast<float> (needle.getWidth());
    const float ih = static_cast<float> (needle.getHeight());

    const auto transform = juce::AffineTransform::scale (s)
                               .translated (iw * s * (-0.5f) + px, py - ih * s)
                               .rotated (angle, px, py);

    g.drawImageTransformed (needle, transform, false);
}

//==============================================================================
// The knobs follow their parameters from here, on the message thread: whoever changed a value,
// the host's automation on the audio thread included, only stored it.
void BrackenvoxAudioProcessorEditor::followParameters()
{
    for (auto& knob : knobs)
        knob.binding->follow();
}

void BrackenvoxAudioProcessorEditor::timerCallback()
{
    followParameters();

    float targetL = VuNeedle::kRestAngle;
    float targetR = VuNeedle::kRestAngle;

    if (isPowerOn())
    {
        targetL = VuNeedle::levelToAngle (audioProcessor.meterLeft.load());
        targetR = VuNeedle::levelToAngle (audioProcessor.meterRight.load());
    }

    const float newL = VuNeedle::moveToward (needleAngleL, targetL);
    const float newR = VuNeedle::moveToward (needleAngleR, targetR);
    const bool moved = std::abs (newL - needleAngleL) > kNeedleRepaintThreshold
                       || std::abs (newR - needleAngleR) > kNeedleRepaintThreshold;

    needleAngleL = newL;
    needleAngleR = newR;

    if (moved)
        repaint();
}
