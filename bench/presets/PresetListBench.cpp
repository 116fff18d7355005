// What the user preset list costs as it grows: opening the plug-in window (a new preset manager
// reading the file), SAVE AS and IMPORT, with 1,000 to 50,000 presets in the file. Each should
// cost time in proportion to the file, so SAVE AS with 20,000 presets about 4 times what it costs
// with 5,000.
//
// The presets are named Night, Night (2), Night (3)... as imports of one file name them, and the
// imported file is called Night too, so an import has to find the first free number past all of
// them. Their stored states are short, so that 50,000 of them stay well inside the largest file
// the plug-in reads; SAVE AS and IMPORT add a whole real state.
#include "plugin/PluginProcessor.h"
#include "presets/PresetExchange.h"
#include "presets/PresetManager.h"

#include <benchmark/benchmark.h>

namespace
{
juce::MemoryBlock userPresetFile (int numPresets)
{
    const juce::String state ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Brackenvox currentPreset=\"Night\"/>\r\n");
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<UserPresets>\r\n";
    for (int i = 0; i < numPresets; ++i)
    {
        juce::XmlElement preset ("Preset");
        preset.setAttribute ("name", i == 0 ? juce::String ("Night") : "Night (" + juce::String (i + 1) + ")");
        preset.setAttribute ("state", state);
        text << "  " << preset.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()) << "\r\n";
    }
    text << "</UserPresets>\r\n";
    return text.getMemoryBlock();
}

struct PresetFolder
{
    explicit PresetFolder (int numPresets) : content (userPresetFile (numPresets))
    {
        reset();
        PresetExchange::write (exchangeFile, "Night", "Brackenvox", PresetManager::captureStateXml (processor.apvts));
    }

    ~PresetFolder()
    {
        presetFile.deleteFile();
        exchangeFile.deleteFile();
    }

    // The file back as it was before the step.
    void reset() const
    {
        presetFile.getParentDirectory().createDirectory();
        presetFile.replaceWithData (content.getData(), content.getSize());
    }

    BrackenvoxAudioProcessor processor;
    const juce::MemoryBlock content;
    const juce::File presetFile { juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                      .getChildFile ("VelloranAudio/Brackenvox-presets.xml") };
    const juce::File exchangeFile { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brackenvox-bench-Night.vlpreset") };
};

void open (benchmark::State& state)
{
    PresetFolder folder (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        PresetManager manager (folder.processor.apvts, "Brackenvox");
        benchmark::DoNotOptimize (manager.userPresets.size());
    }
    state.SetComplexityN (state.range (0));
}

template <typename Step>
void change (benchmark::State& state, Step&& step)
{
    PresetFolder folder (static_cast<int> (state.range (0)));
    PresetManager manager (folder.processor.apvts, "Brackenvox");
    for (auto _ : state)
    {
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
        if (! step (manager, folder))
            state.SkipWithError ("the change failed");
    }
    state.SetComplexityN (state.range (0));
}

void saveAs (benchmark::State& state)
{
    change (state, [] (PresetManager& manager, const PresetFolder&) { return manager.saveAsNew ("Night").wasOk(); });
}

void import (benchmark::State& state)
{
    change (state, [] (PresetManager& manager, const PresetFolder& folder)
    {
        const auto imported = manager.importPreset (folder.exchangeFile);
        return imported.added && imported.saved.wasOk();
    });
}

void sizes (benchmark::internal::Benchmark* b)
{
    for (const auto n : { 1000, 5000, 10000, 20000, 50000 })
        b->Arg (n);
    b->Unit (benchmark::kMillisecond)->Iterations (3);
}
} // namespace

BENCHMARK (open)->Apply (sizes);
BENCHMARK (saveAs)->Apply (sizes);
BENCHMARK (import)->Apply (sizes);
