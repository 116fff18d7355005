// A host that hands the built plug-in a normalised parameter value of NaN (a buggy host, or
// automation that an upstream plug-in computed), through its own parameter as a host's automation
// lane would: nothing that can be heard changes, to the bit, for every parameter alone and for all
// of them at once, under several settings. The same plug-in beside it, which never hears the NaN,
// gives the reference.
#include "module/HostedBrackenvox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kNumPluginParameters = 24; // the wrapper's bypass follows them
constexpr int kBlockSize = 512;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Settings as normalised values by parameter index; the others keep their defaults.
struct Setting
{
    const char* name;
    std::vector<std::pair<int, float>> values;
};

const Setting kSettings[] = {
    // Every stage running: gate, compressor, grind BROKEN, doubler, slap delay, reverb L, limiter.
    { "every stage", { { 1, 0.3f }, { 3, 0.6f }, { 8, 0.7f }, { 10, 1.0f }, { 11, 0.8f }, { 12, 0.5f }, { 13, 0.5f },
                       { 14, 0.6f }, { 16, 0.5f }, { 17, 0.7f }, { 18, 1.0f }, { 21, 0.8f } } },
    // Grind TUBE in the small room, knee and de-esser on, other gains and ceiling.
    { "TUBE in room S", { { 0, 0.6f }, { 3, 0.5f }, { 5, 1.0f }, { 7, 1.0f }, { 8, 0.9f }, { 9, 0.2f }, { 10, 1.0f / 3.0f },
                          { 14, 0.3f }, { 15, 0.2f }, { 17, 0.8f }, { 18, 0.0f }, { 19, 0.4f }, { 20, 0.6f }, { 22, 0.5f } } },
    // Grind AMP in the middle room, a high high-pass and a dark tone.
    { "AMP in room M", { { 2, 0.7f }, { 6, 0.2f }, { 8, 0.6f }, { 10, 2.0f / 3.0f }, { 17, 0.5f }, { 18, 0.5f }, { 21, 1.0f } } },
};

// The parameters a case sends NaN to: one, or all at once (kNumPluginParameters).
std::vector<int> targetsOf (int c)
{
    std::vector<int> targets;
    for (int i = 0; i < kNumPluginParameters; ++i)
        if (c == kNumPluginParameters || c == i)
            targets.push_back (i);
    return targets;
}

// Plays blocks of two sines and keeps every output sample.
void playBlocks (juce::AudioPluginInstance& plugin, int numBlocks, int& start, std::vector<float>& output)
{
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < numBlocks; ++block, start += kBlockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlockSize; ++i)
                buffer.setSample (ch, i, 0.4f * std::sin (0.031f * static_cast<float> ((start + i) * (ch + 2))));

        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.insert (output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + kBlockSize);
    }
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0);
}

// The largest magnitude, or NaN when a sample is not finite.
float peakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const auto y : samples)
    {
        if (! std::isfinite (y))
            return kNaN;
        peak = std::max (peak, std::abs (y));
    }
    return peak;
}
} // namespace

TEST (HostedParameterNaN, ChangesNoOutputBitForAnyParameterAloneOrAllAtOnce)
{
    for (const auto& setting : kSettings)
        for (int c = 0; c <= kNumPluginParameters; ++c)
        {
            auto withNaN = hosted::create (44100.0, kBlockSize);
            auto reference = hosted::create (44100.0, kBlockSize);
            ASSERT_TRUE (withNaN != nullptr && reference != nullptr);
            SCOPED_TRACE (std::string (setting.name) + ", NaN to "
                          + (c == kNumPluginParameters ? std::string ("all at once")
                                                       : withNaN->getParameters()[c]->getName (64).toStdString()));

            // A parameter that the setting leaves at its default goes elsewhere, so that its last
            // finite value and its default sound different; power stays on for all at once.
            for (auto* plugin : { withNaN.get(), reference.get() })
            {
                const auto& parameters = plugin->getParameters();
                for (const auto& [index, value] : setting.values)
                    parameters[index]->setValue (value);
                for (const int index : targetsOf (c))
                {
                    auto* parameter = parameters[index];
                    const bool power = index == kNumPluginParameters - 1;
                    if (parameter->getValue() == parameter->getDefaultValue() && ! (power && c == kNumPluginParameters))
                        parameter->setValue (parameter->getValue() > 0.5f ? 0.3f : 0.7f);
                }
                plugin->prepareToPlay (44100.0, kBlockSize);
            }

            int startNaN = 0, startReference = 0;
            std::vector<float> heardNaN, heardReference;
            playBlocks (*withNaN, 10, startNaN, heardNaN);
            playBlocks (*reference, 10, startReference, heardReference);

            for (const int index : targetsOf (c))
                withNaN->getParameters()[index]->setValue (kNaN);
            playBlocks (*withNaN, 30, startNaN, heardNaN);
            playBlocks (*reference, 30, startReference, heardReference);
            EXPECT_TRUE (sameBits (heardNaN, heardReference)) << "the NaN changed the sound";
            EXPECT_TRUE (std::isfinite (peakOf (heardNaN))) << "a sample left the plug-in as NaN or infinity";
            EXPECT_GT (peakOf (heardNaN), 0.01f) << "the plug-in fell silent";

            // The host's next finite value takes over as any value does.
            for (auto* plugin : { withNaN.get(), reference.get() })
                for (const int index : targetsOf (c))
                    plugin->getParameters()[index]->setValue (0.25f);
            playBlocks (*withNaN, 10, startNaN, heardNaN);
            playBlocks (*reference, 10, startReference, heardReference);
            EXPECT_TRUE (sameBits (heardNaN, heardReference)) << "after the next finite value";

            for (auto* plugin : { withNaN.get(), reference.get() })
                plugin->releaseResources();
        }
}
