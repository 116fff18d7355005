/*
 * Checks that FactoryPresets::apply writes a whole factory preset into a parameter state: every
 * float parameter to its table value, every switch and choice to what kSelections lists, and power
 * on. Most tests drive the fixture's state and read back raw values. Where a clean comparison is
 * needed, they build a fresh BrackenvoxAudioProcessor, or a ParameterStateHost with one parameter
 * left out. kSelections and the sheet are indexed by preset position, so both must stay in the
 * order of FactoryPresets::kPresets. The last test listens as a host and counts change
 * notifications and gestures while presets are applied.
 */
#include "PresetTestSupport.h"

#include "presets/ParameterStateHost.h"

namespace
{
// What each preset's switches and choices select, as listed for the presets.
struct Selection
{
    // Compared with the raw value of CompKnee: true expects exactly 1, false exactly 0.
    bool knee;
    bool deEsser;
    // Compared with the choice's current choice name, so the text must match it character for
    // character.
    const char* grindMode;
    const char* room;
};

// Row k belongs to FactoryPresets::kPresets[k]; more rows than kNumPresets would not compile.
constexpr Selection kSelections[FactoryPresets::kNumPresets] = {
    { true, false, "TUBE", "M" },   { true, false, "TUBE", "S" },  { false, true, "BROKEN", "S" },
    { false, true, "TAPE", "M" },   { false, false, "TUBE", "S" }, { true, true, "AMP", "L" },
    { false, false, "AMP", "S" },   { true, true, "AMP", "L" },    { false, false, "AMP", "S" },
    { true, true, "TUBE", "M" },    { true, true, "BROKEN", "M" },
};

// The plug-in's parameters except one, every one a plain float over the normalised range:
// enough to see it set.
juce::AudioProcessorValueTreeState::ParameterLayout layoutWithout (Param missing)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Skips only the index equal to missing, so the layout holds kNumParams - 1 parameters, each
    // named by its own ID and defaulting to 0.
    for (int p = 0; p < kNumParams; ++p)
        if (p != missing)
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { paramId (static_cast<Param> (p)), 0 },
                                                                     paramId (static_cast<Param> (p)),
                                                                     juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
    return layout;
}

juce::String choiceName (juce::AudioProcessorValueTreeState& state, Param p)
{
    // dynamic_cast yields nullptr for a parameter that is not a choice, so the placeholder text
    // makes the comparison fail readably instead of dereferencing null.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (paramId (p)));
    return choice != nullptr ? choice->getCurrentChoiceName() : juce::String ("(not a choice)");
}

std::array<float, kNumParams> rawValues (juce::AudioProcessorValueTreeState& state)
{
    // Filled in kParameters order, so index i of two such arrays always refers to the same
    // parameter.
    std::array<float, kNumParams> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = state.getRawParameterValue (kParameters[i].id)->load();
    return values;
}
} // namespace

TEST_F (PresetTest, EveryFactoryPresetSetsEveryParameterToItsTableValue)
{
    for (size_t k = 0; k < FactoryPresets::kPresets.size(); ++k)
    {
        const auto& preset = FactoryPresets::kPresets[k];

        // Start far from the preset: every parameter at the top of its range, power off.
        for (auto* parameter : state.processor.getParameters())
            parameter->setValueNotifyingHost (1.0f);
        // Power starts off so that the check on Power below shows apply turning it on.
        setPlain (Power, 0.0f);

        FactoryPresets::apply (state, preset);

        for (size_t i = 0; i < kParameters.size(); ++i)
        {
            const auto p = static_cast<Param> (i);
            // Switches and choices are checked below by what they select, not by their table
            // entry.
            if (kParameters[i].kind == ParameterKind::Float)
            {
                // EXPECT_FLOAT_EQ allows a few ULPs, since a value goes through the normalised
                // range and back.
                EXPECT_FLOAT_EQ (raw (p), preset.values[i]) << preset.name << ", " << kParameters[i].id;
            }
        }

        const auto& selected = kSelections[k];
        // A switch reads back as exactly 0 or 1, so an exact comparison is used.
        EXPECT_EQ (raw (CompKnee), selected.knee ? 1.0f : 0.0f) << preset.name;
        EXPECT_EQ (raw (DeEsser), selected.deEsser ? 1.0f : 0.0f) << preset.name;
        EXPECT_EQ (raw (Power), 1.0f) << preset.name;
        EXPECT_EQ (choiceName (state, GrindMode), selected.grindMode) << preset.name;
        EXPECT_EQ (choiceName (state, ReverbRoom), selected.room) << preset.name;
    }
}

// A few rows of the preset sheet, written out again here, so that a slip in the code's own table
// (a swapped column, a preset out of order) cannot hide behind it.
TEST_F (PresetTest, FactoryPresetsComeInTheirOrderWithTheSheetsValues)
{
    struct Row
    {
        const char* name;
        float hpf, threshold, schtack, reverbAmount;
    };
    const Row sheet[] = {
        { "The Dead Rock", 216.0f, 0.416f, 0.528f, 0.08f },    { "Dry But Dangerous", 264.0f, 0.38f, 0.136f, 0.08f },
        { "Industrial Lead", 211.0f, 0.75f, 0.344f, 0.1f },    { "Double Trouble", 203.0f, 0.628f, 0.858f, 0.152f },
        { "Crypt Slap", 90.0f, 0.5f, 0.2f, 0.232f },           { "Arena Monster", 199.5f, 0.6f, 0.616f, 0.21f },
        { "Garage Demon", 130.0f, 0.55f, 0.25f, 0.15f },       { "Trailer Voice", 400.0f, 0.55f, 0.3f, 0.312f },
        { "Punk Shouter", 301.8f, 0.8f, 0.1f, 0.0f },          { "Wide Villain", 144.6f, 0.45f, 0.9f, 0.282f },
        { "Final Boss Vocal", 100.0f, 0.65f, 0.552f, 0.45f },
    };
    // Stops the test when the counts differ, so the loop never indexes past kPresets.
    ASSERT_EQ (std::size (sheet), FactoryPresets::kPresets.size());

    for (size_t k = 0; k < std::size (sheet); ++k)
    {
        const auto& row = sheet[k];
        EXPECT_STREQ (FactoryPresets::kPresets[k].name, row.name) << "preset " << k;
        FactoryPresets::apply (state, FactoryPresets::kPresets[k]);
        EXPECT_FLOAT_EQ (raw (Hpf), row.hpf) << row.name;
        EXPECT_FLOAT_EQ (raw (CompThreshold), row.threshold) << row.name;
        EXPECT_FLOAT_EQ (raw (Schtack), row.schtack) << row.name;
        EXPECT_FLOAT_EQ (raw (ReverbAmount), row.reverbAmount) << row.name;
    }
}

// Uses exact equality: a value at the end of its range must arrive without rounding through the
// normalised form, e.g. the sheet's Hpf of 400 for "Trailer Voice".
TEST_F (PresetTest, RangeEndsAreReachedExactly)
{
    FactoryPresets::apply (state, FactoryPresets::kPresets[7]); // "Trailer Voice"
    EXPECT_EQ (raw (Hpf), 400.0f);
    EXPECT_EQ (raw (Ceiling), -0.3f);
    FactoryPresets::apply (state, FactoryPresets::kPresets[8]); // "Punk Shouter"
    EXPECT_EQ (raw (CompAttack), 0.001f);
    EXPECT_EQ (raw (InputGain), 0.0f);
    EXPECT_EQ (raw (OutputLevel), 0.0f);
}

TEST_F (PresetTest, AFactoryPresetDoesNotDependOnThePreviousValues)
{
    // Every value of preset 10 first, so any parameter that preset 0 left alone would still hold a
    // preset 10 value and differ from the fresh processor.
    FactoryPresets::apply (state, FactoryPresets::kPresets[10]); // "Final Boss Vocal"
    FactoryPresets::apply (state, FactoryPresets::kPresets[0]);  // "The Dead Rock"

    BrackenvoxAudioProcessor fresh;
    FactoryPresets::apply (fresh.apvts, FactoryPresets::kPresets[0]);

    const auto after = rawValues (state);
    const auto expected = rawValues (fresh.apvts);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ (after[i], expected[i]) << kParameters[i].id;
}

TEST_F (PresetTest, AFactoryPresetSetsTheParametersAStateHasWhenOneIsMissing)
{
    const auto& preset = FactoryPresets::kPresets[2];

    for (auto missing : { InputGain, GrindMode, Power })
    {
        // A host holding the reduced layout, where every present parameter is a plain 0..1 float.
        ParameterStateHost processorWithout ("Brackenvox", layoutWithout (missing));
        auto& partial = processorWithout.parameters;

        FactoryPresets::apply (partial, preset);

        int set = 0;
        for (int p = 0; p < kNumParams; ++p)
        {
            if (p == missing)
                continue;
            auto* parameter = partial.getParameter (paramId (static_cast<Param> (p)));
            // convertTo0to1 clamps to the 0..1 range, so preset 2's Hpf of 211 is expected as 1;
            // for switches and choices the table entry is already the normalised value.
            const auto expected = kParameters[static_cast<size_t> (p)].kind == ParameterKind::Float
                                      ? parameter->convertTo0to1 (preset.values[static_cast<size_t> (p)])
                                      : preset.values[static_cast<size_t> (p)];
            EXPECT_FLOAT_EQ (parameter->getValue(), expected) << "without " << paramId (missing) << ", " << paramId (static_cast<Param> (p));
            // Counts exact matches so that the check below confirms apply carried on past the
            // absent parameter to all kNumParams - 1 others.
            set += parameter->getValue() == expected ? 1 : 0;
        }
        EXPECT_EQ (set, kNumParams - 1) << "without " << paramId (missing);
    }
}

TEST_F (PresetTest, EachParameterIsReportedToTheHostAsAPlainEdit)
{
    struct HostProbe final : juce::AudioProcessorListener
    {
        // The processor's parameter index is used directly as the array index, so the processor's
        // parameter order must match kParameters.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[static_cast<size_t> (index)]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }
        std::array<int, kNumParams> changes {};
        int gestures = 0;
    } host;

    processor.addListener (&host);
    FactoryPresets::apply (state, FactoryPresets::kPresets[4]);
    // Each parameter must be counted twice after this, so apply does not skip a value that is
    // already set.
    FactoryPresets::apply (state, FactoryPresets::kPresets[4]); // the same values again are still reported
    // Removed before host goes out of scope at the end of the test.
    processor.removeListener (&host);

    for (size_t i = 0; i < host.changes.size(); ++i)
        EXPECT_EQ (host.changes[i], 2) << kParameters[i].id;
    // No begin or end gesture at all: each value reaches the host as a single edit.
    EXPECT_EQ (host.gestures, 0);
}
