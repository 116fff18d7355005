// A host that hands the built plug-in a normalised parameter value of NaN (a buggy host, or
// automation that an upstream plug-in computed), through its own parameter as a host's automation
// lane would: the audio stays finite and keeps sounding, for every parameter.
#include "module/HostedBrackenvox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr int kNumPluginParameters = 24; // the wrapper's bypass follows them
constexpr int kBlockSize = 512;

// Settings that run every stage: gate, compressor, grind, doubler, slap delay, reverb, limiter.
const struct
{
    int index;
    float value;
} kEveryStage[] = {
    { 1, 0.3f }, { 3, 0.6f }, { 8, 0.7f }, { 10, 1.0f }, { 11, 0.8f }, { 12, 0.5f }, { 13, 0.5f },
    { 14, 0.6f }, { 16, 0.5f }, { 17, 0.7f }, { 18, 1.0f }, { 21, 0.8f },
};

// Plays blocks of two sines; returns the largest magnitude, or NaN when a sample is not finite.
float playBlocks (juce::AudioPluginInstance& plugin, int numBlocks, int& start)
{
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < numBlocks; ++block, start += kBlockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlockSize; ++i)
                buffer.setSample (ch, i, 0.4f * std::sin (0.031f * static_cast<float> ((start + i) * (ch + 2))));

        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlockSize; ++i)
            {
                const auto y = buffer.getSample (ch, i);
                if (! std::isfinite (y))
                    return std::numeric_limits<float>::quiet_NaN();
                peak = std::max (peak, std::abs (y));
            }
    }
    return peak;
}
} // namespace

TEST (HostedParameterNaN, KeepsTheAudioFiniteAndSoundingForEveryParameter)
{
    for (int index = 0; index < kNumPluginParameters; ++index)
    {
        auto plugin = hosted::create (44100.0, kBlockSize);
        ASSERT_NE (plugin, nullptr);
        auto* parameter = plugin->getParameters()[index];
        SCOPED_TRACE (parameter->getName (64).toStdString());

        for (const auto& s : kEveryStage)
            plugin->getParameters()[s.index]->setValue (s.value);
        plugin->prepareToPlay (44100.0, kBlockSize);
        int start = 0;
        ASSERT_GT (playBlocks (*plugin, 10, start), 0.01f);

        parameter->setValue (std::numeric_limits<float>::quiet_NaN());
        const auto peak = playBlocks (*plugin, 40, start);
        EXPECT_TRUE (std::isfinite (peak)) << "a sample left the plug-in as NaN or infinity";
        EXPECT_GT (peak, 0.01f) << "the plug-in fell silent";

        parameter->setValue (0.25f);
        EXPECT_GT (playBlocks (*plugin, 10, start), 0.01f) << "after the next finite value";
        plugin->releaseResources();
    }
}
