// What one repaint of the plug-in window costs: while the VU needles move, the editor repaints
// the whole window up to 30 times a second on the host's message thread. Each run paints the
// whole editor, knobs and preset bar included, with the software renderer into an image.
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
struct OpenEditor
{
    explicit OpenEditor (int width)
    {
        editor = std::make_unique<BrackenvoxAudioProcessorEditor> (processor);
        editor->stopTimer();
        editor->setSize (width, width / 2);
        processor.meterLeft = 0.2f;
        processor.meterRight = 0.1f;
        for (int i = 0; i < 20; ++i)
            editor->timerCallback();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    BrackenvoxAudioProcessor processor;
    std::unique_ptr<BrackenvoxAudioProcessorEditor> editor;
};

void fullPaint (benchmark::State& state, bool withChildren)
{
    const int width = static_cast<int> (state.range (0));
    OpenEditor open (width);
    auto& editor = *open.editor;
    juce::Image image (juce::Image::ARGB, width, width / 2, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        if (withChildren)
            editor.paintEntireComponent (g, true);
        else
            editor.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.SetLabel (std::to_string (width) + " x " + std::to_string (width / 2));
}

void BM_EditorFullPaint (benchmark::State& state) { fullPaint (state, true); }
void BM_EditorFacePaint (benchmark::State& state) { fullPaint (state, false); }
} // namespace

BENCHMARK (BM_EditorFullPaint)->Arg (1000)->Arg (2000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFacePaint)->Arg (1000)->Arg (2000)->Unit (benchmark::kMillisecond);
