/*
 * Holds the parameter table: one ParameterInfo for each host parameter, in the order of the Param
 * enum, whose values index it. Float rows carry a range, a grid interval, a skew and a default in
 * their own units; Switch rows use only the default, 0 or 1; Choice rows use the default as an
 * index and list up to four labels, with numChoices saying how many count. paramId finds an ID by
 * position, so the enum and the table must list parameters in the same order, and kNumParams must
 * equal the number of rows.
 */
#pragma once

#include <array>
#include <cstddef>

// The plug-in's 24 host parameters, in the order the host lists them. This table is the only
// place that spells a parameter ID; everything else reaches a parameter through `Param`.
enum class ParameterKind { Float, Switch, Choice };

struct ParameterInfo
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float start = 0.0f;       // Float only
    float end = 1.0f;         // Float only
    float interval = 0.0f;    // Float only
    float skew = 1.0f;        // Float only
    float defaultValue = 0.0f; // Float: in its own units; Switch: 0 or 1; Choice: default index
    std::array<const char*, 4> choices {}; // Choice only, index order
    // How many entries of `choices` are used: grind_mode fills all four, reverb_room three,
    // leaving its fourth nullptr.
    int numChoices = 0;
};

// Each value is its parameter's row in kParameters, so a parameter added or moved must be added or
// moved in both places; kNumParams is the count, not a parameter.
enum Param : int
{
    InputGain, Gate, Hpf, CompThreshold, CompAttack, CompKnee, Tone, DeEsser, Saturation,
    GrindTone, GrindMode, Schtack, Humanize, Widen, Schlapp, DelayTime, DelayFeedback,
    ReverbAmount, ReverbRoom, ReverbDuck, OutputLevel, Limiter, Ceiling, Power,
    kNumParams
};

// The ceiling moves in 24 equal steps from -1.0 to -0.3 dB.
inline constexpr float kCeilingInterval = static_cast<float> (0.7 / 24.0);

// The ceiling's default of -0.3 dB is the top of its range; one step is 0.7 / 24, about 0.029 dB.
// reverb_room's default of 1.0 is the index of "M".
inline constexpr std::array<ParameterInfo, kNumParams> kParameters { {
    // id                name              kind                    start   end     interval  skew  default
    { "input_gain",     "Input Gain",     ParameterKind::Float,   -12.0f, 12.0f,  0.01f,    1.0f, 0.0f },
    { "gate",           "Gate",           ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.0f },
    { "hpf",            "Hi-Pass",        ParameterKind::Float,   40.0f,  400.0f, 0.1f,     0.4f, 90.0f },
    { "comp_threshold", "Threshold",      ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.0f },
    { "comp_attack",    "Attack",         ParameterKind::Float,   0.001f, 0.1f,   0.0001f,  0.4f, 0.01f },
    { "comp_knee",      "Knee",           ParameterKind::Switch,  0.0f,   1.0f,   0.0f,     1.0f, 0.0f },
    { "tone",           "Tone",           ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.5f },
    { "de_esser",       "De-Esser",       ParameterKind::Switch,  0.0f,   1.0f,   0.0f,     1.0f, 0.0f },
    { "saturation",     "Saturation",     ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.0f },
    { "grind_tone",     "Grind Tone",     ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.5f },
    { "grind_mode",     "Grind Mode",     ParameterKind::Choice,  0.0f,   1.0f,   0.0f,     1.0f, 0.0f,
      { "TAPE", "TUBE", "AMP", "BROKEN" }, 4 },
    { "schtack",        "Schtack",        ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.0f },
    { "humanize",       "Humanize",       ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.0f },
    { "widen",          "Widen",          ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.0f },
    { "schlapp",        "Schlapp",        ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.0f },
    { "delay_time",     "Delay Time",     ParameterKind::Float,   0.06f,  0.18f,  0.001f,   1.0f, 0.12f },
    { "delay_feedback", "Delay Feedback", ParameterKind::Float,   0.0f,   0.35f,  0.001f,   1.0f, 0.0f },
    { "reverb_amount",  "Reverb Amount",  ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.0f },
    { "reverb_room",    "Room",           ParameterKind::Choice,  0.0f,   1.0f,   0.0f,     1.0f, 1.0f,
      { "S", "M", "L", nullptr }, 3 },
    { "reverb_duck",    "Duck",           ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.0f },
    { "output_level",   "Output Level",   ParameterKind::Float,   -12.0f, 12.0f,  0.01f,    1.0f, 0.0f },
    { "limiter",        "Limiter",        ParameterKind::Float,   0.0f,   1.0f,   0.001f,   1.0f, 0.0f },
    { "ceiling",        "Ceiling",        ParameterKind::Float,   -1.0f,  -0.3f,  kCeilingInterval, 1.0f, -0.3f },
    { "power",          "Power",          ParameterKind::Switch,  0.0f,   1.0f,   0.0f,     1.0f, 1.0f },
} };

// There is no bounds check: `p` must be a real parameter, never kNumParams, whose index lies one
// past the end of the table.
inline constexpr const char* paramId (Param p) noexcept { return kParameters[static_cast<std::size_t> (p)].id; }
