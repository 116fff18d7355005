#pragma once

#include "plugin/ParameterInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class PresetManager;

// The eleven built-in presets, in the order they are registered (their preset index).
// Each row holds one value per parameter, in the order of the parameter table. Continuous
// parameters hold a value in their own units (dB, Hz, seconds or amount), which is converted
// through the parameter's range; switches and choices hold a normalised 0..1 value, set as is:
// "grind_mode" 0.33333334 is TUBE and 0.6666667 is AMP, "reverb_room" 0.5 is M.
struct FactoryPresets
{
    struct Preset
    {
        const char* name;
        std::array<float, kNumParams> values;
    };

    static constexpr int kNumPresets = 11;

    // clang-format off
    static constexpr std::array<Preset, kNumPresets> kPresets { {
        //                          gain  gate    hpf     thresh  attack   knee  tone    de-ess sat     g.tone g.mode       schtack human  widen   schlapp d.time  d.fb   rev.amt room  duck    out   limit  ceil   power
        { "The Dead Rock",      { 0.0f, 0.0f,   216.0f, 0.416f, 0.0017f, 1.0f, 0.684f, 0.0f,  0.718f, 0.4f,  0.33333334f, 0.528f, 0.88f,  0.796f, 0.172f, 0.088f, 0.0f,  0.08f,  0.5f, 0.568f, 0.0f, 0.82f, -0.3f, 1.0f } },
        { "Dry But Dangerous",  { 0.0f, 0.22f,  264.0f, 0.38f,  0.01f,   1.0f, 0.5f,   0.0f,  0.63f,  0.4f,  0.33333334f, 0.136f, 0.436f, 0.696f, 0.0f,   0.12f,  0.0f,  0.08f,  0.0f, 0.0f,   0.0f, 0.4f,  -0.3f, 1.0f } },
        { "Industrial Lead",    { 0.0f, 0.268f, 211.0f, 0.75f,  0.002f,  0.0f, 0.65f,  1.0f,  0.754f, 0.68f, 1.0f,        0.344f, 0.628f, 0.828f, 0.076f, 0.091f, 0.0f,  0.1f,   0.0f, 0.0f,   0.0f, 0.72f, -0.3f, 1.0f } },
        { "Double Trouble",     { 0.0f, 0.34f,  203.0f, 0.628f, 0.0025f, 0.0f, 0.5f,   1.0f,  0.1f,   0.5f,  0.0f,        0.858f, 0.942f, 0.854f, 0.186f, 0.08f,  0.0f,  0.152f, 0.5f, 0.3f,   0.0f, 0.5f,  -0.3f, 1.0f } },
        { "Crypt Slap",         { 0.0f, 0.2f,   90.0f,  0.5f,   0.005f,  0.0f, 0.608f, 0.0f,  0.05f,  0.3f,  0.33333334f, 0.2f,   0.3f,   0.0f,   0.8f,   0.07f,  0.25f, 0.232f, 0.0f, 0.656f, 0.0f, 0.5f,  -0.3f, 1.0f } },
        { "Arena Monster",      { 0.0f, 0.1f,   199.5f, 0.6f,   0.006f,  1.0f, 0.676f, 1.0f,  0.718f, 0.6f,  0.6666667f,  0.616f, 0.71f,  0.796f, 0.4f,   0.09f,  0.1f,  0.21f,  1.0f, 0.56f,  0.0f, 0.6f,  -0.3f, 1.0f } },
        { "Garage Demon",       { 0.0f, 0.35f,  130.0f, 0.55f,  0.002f,  0.0f, 0.6f,   0.0f,  0.5f,   0.55f, 0.6666667f,  0.25f,  0.4f,   0.2f,   0.35f,  0.065f, 0.0f,  0.15f,  0.0f, 0.0f,   0.0f, 0.55f, -0.3f, 1.0f } },
        { "Trailer Voice",      { 0.0f, 0.14f,  400.0f, 0.55f,  0.01f,   1.0f, 0.4f,   1.0f,  0.936f, 0.4f,  0.6666667f,  0.3f,   0.2f,   0.4f,   0.0f,   0.12f,  0.0f,  0.312f, 1.0f, 0.68f,  0.0f, 0.5f,  -0.3f, 1.0f } },
        { "Punk Shouter",       { 0.0f, 0.35f,  301.8f, 0.8f,   0.001f,  0.0f, 0.78f,  0.0f,  0.784f, 0.764f, 0.6666667f, 0.1f,   0.2f,   0.15f,  0.15f,  0.065f, 0.0f,  0.0f,   0.0f, 0.0f,   0.0f, 0.75f, -0.3f, 1.0f } },
        { "Wide Villain",       { 0.0f, 0.1f,   144.6f, 0.45f,  0.008f,  1.0f, 0.45f,  1.0f,  0.25f,  0.4f,  0.33333334f, 0.9f,   0.75f,  0.92f,  0.0f,   0.12f,  0.0f,  0.282f, 0.5f, 0.324f, 0.0f, 0.5f,  -0.3f, 1.0f } },
        { "Final Boss Vocal",   { 0.0f, 0.2f,   100.0f, 0.65f,  0.004f,  1.0f, 0.6f,   1.0f,  0.66f,  0.6f,  1.0f,        0.552f, 0.912f, 0.856f, 0.336f, 0.1f,   0.15f, 0.45f,  0.5f, 0.35f,  0.0f, 0.7f,  -0.3f, 1.0f } },
    } };
    // clang-format on

    // Sets every parameter of the given state to the preset's values, one after another in the
    // order of the parameter table, each reported to the host as a plain edit. A parameter the
    // state does not hold is skipped.
    static void apply (juce::AudioProcessorValueTreeState& state, const Preset& preset);

    // Registers the eleven presets with the manager, in table order.
    static void registerAll (PresetManager& manager);
};
