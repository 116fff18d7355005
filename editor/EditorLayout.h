#pragma once

#include "plugin/ParameterInfo.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything sits on the plug-in's face. All positions are in the 2000 x 1000 design
// space of the background images. The editor places its knobs, hit-tests its drawn buttons and
// pivots its needles from these tables, and the artwork generator (tools/) draws the faceplate
// from the very same tables, so the artwork and the controls cannot drift apart.
namespace EditorLayout
{
inline constexpr int kDesignWidth = 2000;
inline constexpr int kDesignHeight = 1000;

struct DesignRect
{
    int x, y, w, h;

    constexpr int centreX() const noexcept { return x + w / 2; }
    constexpr int centreY() const noexcept { return y + h / 2; }
};

struct DesignPoint
{
    float x, y;
};

// The four knob looks; the index is what a knob row names.
enum KnobLook : int
{
    BigKnob = 0,       // 25-frame sheet, 114 x 114 cells
    SmallKnob = 1,     // 25-frame sheet, 70 x 70 cells
    ThreeWaySwitch = 2, // 3-position selector, 70 x 70 cells
    FourWaySwitch = 3, // 4-position selector, 70 x 70 cells
    kNumKnobLooks
};

struct SheetSpec
{
    int numFrames;
    int numColumns;
    int cellSize; // square cells, as large as the knobs that use them
};

inline constexpr std::array<SheetSpec, kNumKnobLooks> kSheets { {
    { 25, 5, 114 },
    { 25, 5, 70 },
    { 3, 3, 70 },
    { 4, 4, 70 },
} };

// A continuous knob turns its pointer through 270 degrees: from 135 degrees anticlockwise of
// upright (position 0) to 135 degrees clockwise (position 1).
inline constexpr float kKnobSweepDegrees = 270.0f;

// Where the selector knobs point, one angle per position, degrees clockwise from upright.
inline constexpr std::array<float, 3> kThreeWayAngles { -60.0f, 0.0f, 60.0f };
inline constexpr std::array<float, 4> kFourWayAngles { -90.0f, -30.0f, 30.0f, 90.0f };

struct KnobSpec
{
    const char* paramID;
    int x, y, w, h;
    int look;

    constexpr DesignRect rect() const noexcept { return { x, y, w, h }; }
};

// The 21 knobs, in the order they are built (later knobs lie above earlier ones).
inline constexpr std::array<KnobSpec, 21> kKnobs { {
    { paramId (InputGain),     143,  576, 114, 114, BigKnob },
    { paramId (CompThreshold), 359,  576, 114, 114, BigKnob },
    { paramId (Tone),          593,  576, 114, 114, BigKnob },
    { paramId (Saturation),    818,  576, 114, 114, BigKnob },
    { paramId (Schtack),       1049, 576, 114, 114, BigKnob },
    { paramId (Schlapp),       1285, 576, 114, 114, BigKnob },
    { paramId (ReverbAmount),  1513, 576, 114, 114, BigKnob },
    { paramId (OutputLevel),   1728, 576, 114, 114, BigKnob },
    { paramId (Gate),          137,  760, 70,  70,  SmallKnob },
    { paramId (Hpf),           136,  864, 70,  70,  SmallKnob },
    { paramId (CompAttack),    344,  760, 70,  70,  SmallKnob },
    { paramId (GrindTone),     839,  754, 70,  70,  SmallKnob },
    { paramId (Humanize),      1024, 755, 70,  70,  SmallKnob },
    { paramId (Widen),         1023, 878, 70,  70,  SmallKnob },
    { paramId (DelayTime),     1258, 755, 70,  70,  SmallKnob },
    { paramId (DelayFeedback), 1257, 878, 70,  70,  SmallKnob },
    { paramId (ReverbDuck),    1497, 878, 70,  70,  SmallKnob },
    { paramId (Limiter),       1713, 756, 70,  70,  SmallKnob },
    { paramId (Ceiling),       1711, 879, 70,  70,  SmallKnob },
    { paramId (ReverbRoom),    1533, 772, 70,  70,  ThreeWaySwitch },
    { paramId (GrindMode),     839,  876, 70,  70,  FourWaySwitch },
} };

struct ButtonSpec
{
    const char* paramID;
    int x, y, w, h;
    bool kind; // false: the small on/off sprite (off left, on right); true: the power sprite (on left, off right)

    constexpr DesignRect rect() const noexcept { return { x, y, w, h }; }
};

// The three drawn switches, in drawing and hit-test order.
inline constexpr std::array<ButtonSpec, 3> kButtons { {
    { paramId (CompKnee), 380,  883, 72,  72,  false },
    { paramId (DeEsser),  609,  796, 72,  72,  false },
    { paramId (Power),    1660, 244, 111, 111, true },
} };

// A design rectangle on a window of the given size: position and size are scaled separately
// (width / 2000 and height / 1000, in single precision) and rounded to the nearest pixel, ties to
// the even one.
inline juce::Rectangle<int> mapToWindow (DesignRect r, int width, int height) noexcept
{
    const float sx = static_cast<float> (width) / static_cast<float> (kDesignWidth);
    const float sy = static_cast<float> (height) / static_cast<float> (kDesignHeight);
    return { juce::roundToInt (static_cast<float> (r.x) * sx), juce::roundToInt (static_cast<float> (r.y) * sy),
             juce::roundToInt (static_cast<float> (r.w) * sx), juce::roundToInt (static_cast<float> (r.h) * sy) };
}

// The maker's logo: a click opens the documentation page.
inline constexpr DesignRect kDocsHotspot { 289, 373, 136, 32 };

// The hubs of the two VU meters; the needles turn about them.
inline constexpr DesignPoint kLeftNeedlePivot { 796.0f, 382.0f };
inline constexpr DesignPoint kRightNeedlePivot { 1210.0f, 382.0f };

// The strip across the top that the preset bar covers.
inline constexpr DesignRect kPresetBarArea { 17, 13, 1968, 52 };

// Pixel sizes of the images that are not sheets.
inline constexpr int kOnOffSmallCell = 72;  // on-off-144x72.png: two 72 x 72 frames
inline constexpr int kOnOffPowerCell = 111; // on-off-222x111.png: two 111 x 111 frames
inline constexpr int kNeedleWidth = 27;
inline constexpr int kNeedleHeight = 155;

} // namespace EditorLayout
