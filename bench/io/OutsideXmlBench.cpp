// What reading outside XML through Expat costs: a user preset file of 100 presets read by the
// framework's parser alone and through Expat into the same element tree, and how fast documents
// that could hang or crash the framework's parser are refused.
#include "io/OutsideXml.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetManager.h"

#include <benchmark/benchmark.h>

namespace
{
// Every preset carries the same state captured from a freshly built processor; only the names
// differ ("Preset 0", "Preset 1"...), so the text grows in step with numPresets.
std::string userPresetFile (int numPresets)
{
    BrackenvoxAudioProcessor processor;
    const auto state = PresetManager::captureStateXml (processor.apvts);
    juce::XmlElement file ("UserPresets");
    for (int i = 0; i < numPresets; ++i)
    {
        auto* preset = file.createNewChildElement ("Preset");
        preset->setAttribute ("name", "Preset " + juce::String (i));
        preset->setAttribute ("state", state);
    }
    return file.toString().toStdString();
}

// nested(2) gives "<UserPresets><a><a></a></a></UserPresets>", a well-formed document levels + 1
// elements deep.
std::string nested (int levels)
{
    std::string text = "<UserPresets>";
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text + "</UserPresets>";
}

void parseUserPresetFile (benchmark::State& state, bool throughExpat)
{
    const auto text = userPresetFile (100);
    // The framework's parser takes a juce::String, so the text is converted once outside the loop
    // and only the parse itself is timed on either path.
    const auto asString = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize (throughExpat ? OutsideXml::parse (text.data(), text.size()) : juce::XmlDocument::parse (asString));
    // Reporting bytes per second lets the two parsers' throughputs be compared on the same text.
    state.SetBytesProcessed (state.iterations() * static_cast<int64_t> (text.size()));
}

void refuse (benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (OutsideXml::parse (text.data(), text.size()));
    state.SetBytesProcessed (state.iterations() * static_cast<int64_t> (text.size()));
}
} // namespace

BENCHMARK_CAPTURE (parseUserPresetFile, framework_parser_alone, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parseUserPresetFile, expat_into_the_same_tree, true)->Unit (benchmark::kMillisecond);
// The capture arguments are evaluated before refuse enters its loop, so building the 40000-level
// text is not timed.
BENCHMARK_CAPTURE (refuse, nested_40000_levels, nested (40000))->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (refuse, processing_instruction_then_text, std::string ("<Brackenvox><?x?>y</Brackenvox>"))->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (refuse, nesting_behind_a_comment_that_opens_with_an_end, std::string ("<Brackenvox><!--><![CDATA[-->") + nested (40000) + "]]></Brackenvox>")->Unit (benchmark::kMicrosecond);
