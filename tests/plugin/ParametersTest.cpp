// The 24 host parameters: their classes, ranges, defaults and the values they can take.
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace
{
// Tells each row which framework parameter class to cast to, and so which fields of the row the
// tests read.
enum class Kind { Float, Switch, Choice };

// One row per host parameter, in declaration order; for a Switch or Choice the four range fields
// are left at zero and never read.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    // Compared with exact equality against the framework range, so each value must be the
    // identical float, not merely close.
    float start, end, interval, skew; // Float only
    // A Switch default is checked against the normalised default directly, which for a switch is
    // already 0 or 1.
    float defaultValue;                 // Float: own units; Switch: 0 or 1; Choice: index
    std::vector<const char*> choices;   // Choice only
};

// Computed in double and then narrowed, because the range interval is compared bit for bit; the
// span of 0.7 dB from -1 to -0.3 divides into 24 steps, hence 25 values.
const float kCeilingStep = static_cast<float> (0.7 / 24.0); // the float 0.029166667

// Written out here rather than read from the plug-in's table, so that a slip in that table shows.
const std::array<ExpectedParameter, 24> kExpected { {
    { "input_gain",     "Input Gain",     Kind::Float,  -12.0f, 12.0f,  0.01f,   1.0f, 0.0f,   {} },
    { "gate",           "Gate",           Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.0f,   {} },
    { "hpf",            "Hi-Pass",        Kind::Float,  40.0f,  400.0f, 0.1f,    0.4f, 90.0f,  {} },
    { "comp_threshold", "Threshold",      Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.0f,   {} },
    { "comp_attack",    "Attack",         Kind::Float,  0.001f, 0.1f,   0.0001f, 0.4f, 0.01f,  {} },
    { "comp_knee",      "Knee",           Kind::Switch, 0, 0, 0, 0,                    0.0f,   {} },
    { "tone",           "Tone",           Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.5f,   {} },
    { "de_esser",       "De-Esser",       Kind::Switch, 0, 0, 0, 0,                    0.0f,   {} },
    { "saturation",     "Saturation",     Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.0f,   {} },
    { "grind_tone",     "Grind Tone",     Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.5f,   {} },
    { "grind_mode",     "Grind Mode",     Kind::Choice, 0, 0, 0, 0,                    0.0f,   { "TAPE", "TUBE", "AMP", "BROKEN" } },
    { "schtack",        "Schtack",        Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.0f,   {} },
    { "humanize",       "Humanize",       Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.0f,   {} },
    { "widen",          "Widen",          Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.0f,   {} },
    { "schlapp",        "Schlapp",        Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.0f,   {} },
    { "delay_time",     "Delay Time",     Kind::Float,  0.06f,  0.18f,  0.001f,  1.0f, 0.12f,  {} },
    { "delay_feedback", "Delay Feedback", Kind::Float,  0.0f,   0.35f,  0.001f,  1.0f, 0.0f,   {} },
    { "reverb_amount",  "Reverb Amount",  Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.0f,   {} },
    { "reverb_room",    "Room",           Kind::Choice, 0, 0, 0, 0,                    1.0f,   { "S", "M", "L" } },
    { "reverb_duck",    "Duck",           Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.0f,   {} },
    { "output_level",   "Output Level",   Kind::Float,  -12.0f, 12.0f,  0.01f,   1.0f, 0.0f,   {} },
    { "limiter",        "Limiter",        Kind::Float,  0.0f,   1.0f,   0.001f,  1.0f, 0.0f,   {} },
    { "ceiling",        "Ceiling",        Kind::Float,  -1.0f,  -0.3f,  kCeilingStep, 1.0f, -0.3f, {} },
    { "power",          "Power",          Kind::Switch, 0, 0, 0, 0,                    1.0f,   {} },
} };

// Each test gets a freshly constructed processor, so every parameter starts at its default.
class ParameterLayout : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const char* id)
    {
        // Looks up by string ID through the value tree state; a missing ID is recorded as a
        // failure with the ID named.
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << "no parameter " << id;
        return *p;
    }

    // Reads the atomic value the processing code reads: plain units for floats, the index for
    // choices, 0 or 1 for switches.
    float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    // Moves a parameter as a host does: by its normalised value.
    float rawAfterSetting (const char* id, float normalised)
    {
        // The normalised value is converted and snapped to the grid by the framework before the
        // raw value is read back.
        parameter (id).setValueNotifyingHost (normalised);
        return raw (id);
    }

    // Every raw value a parameter takes over a fine sweep of its normalised range.
    std::set<float> rawValuesOverSweep (const char* id, int points = 4001)
    {
        std::set<float> values;
        // Points run from 0 to 1 inclusive in steps of 1/(points - 1); with 4001 points that is
        // 0.00025, far finer than the ceiling's 1/24 step, so every grid value is hit and the set
        // holds each value once.
        for (int i = 0; i < points; ++i)
            values.insert (rawAfterSetting (id, static_cast<float> (i) / static_cast<float> (points - 1)));
        return values;
    }

    BrackenvoxAudioProcessor processor;
};
} // namespace

TEST_F (ParameterLayout, DeclaresTheTwentyFourParametersInOrder)
{
    const auto& parameters = processor.getParameters();
    // Asserted first so the loop below can index both lists by the same position without going out
    // of range.
    ASSERT_EQ (parameters.size(), static_cast<int> (kExpected.size())) << "the processor adds no other parameter";

    for (size_t i = 0; i < kExpected.size(); ++i)
    {
        const auto& expected = kExpected[i];
        SCOPED_TRACE (expected.id);

        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[static_cast<int> (i)]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getVersionHint(), 0);
        // A limit of 100 characters is longer than any expected name, so no name is cut short.
        EXPECT_EQ (p->getName (100), expected.name);
        // The ordered list and the ID lookup must hand back one and the same object.
        EXPECT_EQ (p, processor.apvts.getParameter (expected.id));

        // No attributes: the framework's defaults.
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
    }
}

TEST_F (ParameterLayout, EachParameterHasItsClassRangeAndDefault)
{
    for (const auto& expected : kExpected)
    {
        SCOPED_TRACE (expected.id);
        auto* p = processor.apvts.getParameter (expected.id);
        ASSERT_NE (p, nullptr);

        switch (expected.kind)
        {
            case Kind::Float:
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*> (p);
                ASSERT_NE (f, nullptr) << "not a float parameter";
                EXPECT_EQ (f->range.start, expected.start);
                EXPECT_EQ (f->range.end, expected.end);
                EXPECT_EQ (f->range.interval, expected.interval);
                EXPECT_EQ (f->range.skew, expected.skew);
                EXPECT_FALSE (f->range.symmetricSkew);
                // The default is stored normalised, so it is converted back to plain units; a
                // skewed range may not round-trip exactly, hence the float tolerance.
                EXPECT_FLOAT_EQ (f->convertFrom0to1 (p->getDefaultValue()), expected.defaultValue);
                break;
            }
            case Kind::Switch:
            {
                auto* b = dynamic_cast<juce::AudioParameterBool*> (p);
                ASSERT_NE (b, nullptr) << "not a switch";
                EXPECT_EQ (p->getDefaultValue(), expected.defaultValue);
                break;
            }
            case Kind::Choice:
            {
                auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (c, nullptr) << "not a choice parameter";
                juce::StringArray choices;
                for (auto* text : expected.choices)
                    choices.add (text);
                EXPECT_EQ (c->choices, choices);
                // For a choice, the converted default is the index of the default entry, e.g. 1
                // for room "M".
                EXPECT_EQ (c->convertFrom0to1 (p->getDefaultValue()), expected.defaultValue);
                break;
            }
        }
    }
}

// Checks the raw values before any host call, so a wrong initial raw value shows even if the
// normalised default is right.
TEST_F (ParameterLayout, NewInstanceReportsTheDefaultsAsRawValues)
{
    for (const auto& expected : kExpected)
        EXPECT_FLOAT_EQ (raw (expected.id), expected.defaultValue) << expected.id;
}

// Only floats have a grid; switches and choices are covered by the whole-value test below.
TEST_F (ParameterLayout, FloatValuesStayOnTheirGridInsideTheirRange)
{
    for (const auto& expected : kExpected)
    {
        if (expected.kind != Kind::Float)
            continue;

        SCOPED_TRACE (expected.id);
        for (float value : rawValuesOverSweep (expected.id, 1001))
        {
            ASSERT_GE (value, expected.start);
            ASSERT_LE (value, expected.end);
            // Counted in double to keep float error out of the step count; delay_time at 0.123
            // gives (0.123 - 0.06) / 0.001 = 63 steps.
            const auto steps = (static_cast<double> (value) - expected.start) / expected.interval;
            ASSERT_NEAR (steps, std::round (steps), 1e-3) << value << " is off the " << expected.interval << " grid";
        }
    }
}

TEST_F (ParameterLayout, CeilingTakesTwentyFiveValues)
{
    const auto values = rawValuesOverSweep ("ceiling");
    ASSERT_EQ (values.size(), 25u);

    int k = 0;
    // The set is ordered ascending, so the k-th value should be k steps above -1.
    for (float value : values)
    {
        EXPECT_NEAR (value, -1.0f + static_cast<float> (k) * kCeilingStep, 1e-6f) << "step " << k;
        ++k;
    }

    auto& ceiling = parameter ("ceiling");
    // (-0.5 + 1) / 0.029166667 is about 17.14 steps, which snaps to 17, and -1 + 17 × 0.029166667
    // = -0.5041667.
    EXPECT_NEAR (rawAfterSetting ("ceiling", ceiling.convertTo0to1 (-0.5f)), -0.5041667f, 1e-6f) << "-0.5 dB snaps to the grid";
    // A step of exactly 0.03 would not divide 0.7 into whole steps and would give other values.
    EXPECT_NE (kCeilingStep, 0.03f);
}

TEST_F (ParameterLayout, DelayTimeTakesOneHundredTwentyOneValues)
{
    const auto values = rawValuesOverSweep ("delay_time");
    // (0.18 - 0.06) / 0.001 = 120 steps, so 121 distinct values including both ends.
    ASSERT_EQ (values.size(), 121u);
    EXPECT_NEAR (*values.begin(), 0.06f, 1e-6f);
    EXPECT_NEAR (*values.rbegin(), 0.18f, 1e-6f);
}

TEST_F (ParameterLayout, SkewedRangesGiveTheLowEndMostOfTheTravel)
{
    struct Case
    {
        const char* id;
        float normalised;
        float value;
        float tolerance;
    };
    // p -> start + (end - start) * p^2.5, snapped to the interval.
    const Case cases[] = {
        { "hpf", 0.5f, 103.6f, 1e-4f },
        { "hpf", 0.0f, 40.0f, 0.0f },
        { "hpf", 1.0f, 400.0f, 0.0f },
        { "comp_attack", 0.5f, 0.0185f, 1e-6f },
        { "comp_attack", 0.0f, 0.001f, 0.0f },
        { "comp_attack", 1.0f, 0.1f, 0.0f },
    };
    // hpf at 0.5: 0.5^2.5 = 0.17678, times 360 is 63.64, plus 40 is 103.64, snapped to 0.1 gives
    // 103.6; comp_attack: 0.099 × 0.17678 + 0.001 = 0.0185009, snapped to 0.0185. The ends must be
    // exact.
    for (const auto& c : cases)
        EXPECT_NEAR (rawAfterSetting (c.id, c.normalised), c.value, c.tolerance) << c.id << " at " << c.normalised;

    // The inverse gives p = ((value - start) / (end - start))^0.4: ((90 - 40) / 360)^0.4 is about
    // 0.454 and ((0.01 - 0.001) / 0.099)^0.4 is about 0.383.
    EXPECT_NEAR (parameter ("hpf").getDefaultValue(), 0.454f, 5e-4f);
    EXPECT_NEAR (parameter ("comp_attack").getDefaultValue(), 0.383f, 5e-4f);
}

TEST_F (ParameterLayout, ChoicesAndSwitchesGiveWholeRawValues)
{
    struct Case
    {
        const char* id;
        float normalised;
        float raw;
    };
    // A four-way choice rounds normalised × 3 to the nearest index, so 0.34 gives 1.02 → 1 and
    // 0.66 gives 1.98 → 2; the knee switch reads 0 at 0.4 and 1 at 0.6.
    const Case cases[] = {
        { "grind_mode", 0.0f, 0.0f }, { "grind_mode", 0.34f, 1.0f }, { "grind_mode", 0.66f, 2.0f }, { "grind_mode", 1.0f, 3.0f },
        { "reverb_room", 0.0f, 0.0f }, { "reverb_room", 0.5f, 1.0f }, { "reverb_room", 1.0f, 2.0f },
        { "comp_knee", 0.4f, 0.0f }, { "comp_knee", 0.6f, 1.0f },
        { "de_esser", 0.0f, 0.0f }, { "de_esser", 1.0f, 1.0f },
        { "power", 0.0f, 0.0f }, { "power", 1.0f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rawAfterSetting (c.id, c.normalised), c.raw) << c.id << " at " << c.normalised;

    const struct { const char* id; std::set<float> values; } sweeps[] = {
        { "grind_mode", { 0.0f, 1.0f, 2.0f, 3.0f } },
        { "reverb_room", { 0.0f, 1.0f, 2.0f } },
        { "comp_knee", { 0.0f, 1.0f } },
        { "de_esser", { 0.0f, 1.0f } },
        { "power", { 0.0f, 1.0f } },
    };
    // A sweep must produce only whole values and reach every one of them, so no choice is
    // unreachable and no fraction appears.
    for (const auto& sweep : sweeps)
        EXPECT_EQ (rawValuesOverSweep (sweep.id, 1001), sweep.values) << sweep.id;
}
