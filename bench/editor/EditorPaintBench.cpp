// What one repaint of the plug-in window costs: while the VU needles move, the editor repaints
// the whole window up to 30 times a second on the host's message thread. Each run paints the
// whole editor, knobs and preset bar included, with the software renderer into an image.
//
// - Steady painting: the window keeps one size, as it does while the needles move.
// - Resize steps: the host drags the window's corner from 1000 to 2000 pixels wide and back in
//   20-pixel steps, and each step paints once at its new size; the counters give the median,
//   the 95th percentile and the slowest step of the run (the slowest is at the mercy of whatever
//   else the machine does). The same steps painted with the whole-window layers stretched straight from the
//   original images are the yardstick that no step may exceed.
// - Once the size holds: the paint after a step that scales the layers, once per size.
// - Long preset name: one paint of the preset bar while a user preset whose name has the given
//   number of characters is current, as on every hover change and change message.
#include "editor/PluginEditor.h"
#include "editor/PresetBar.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetManager.h"

#include "support/ChildOfType.h"

#include "BinaryData.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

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

//==============================================================================
// The widths of a drag from 1000 to 2000 pixels and back, 20 pixels a step.
std::vector<int> dragWidths()
{
    std::vector<int> widths;
    for (int w = 1000; w < 2000; w += 20)
        widths.push_back (w);
    for (int w = 2000; w > 1000; w -= 20)
        widths.push_back (w);
    return widths;
}

// The editor's face with the whole-window layers stretched from the originals in the paint
// itself: background, both needles, the glass at half opacity, the three buttons.
void paintStretchingOriginals (juce::Graphics& g, const BrackenvoxAudioProcessorEditor& editor,
                               BrackenvoxAudioProcessor& processor)
{
    static const auto image = [] (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); };
    static const auto bgOn = image (BinaryData::brackenvoxbackgroundon_jpg, BinaryData::brackenvoxbackgroundon_jpgSize);
    static const auto bgOff = image (BinaryData::brackenvoxbackgroundoff_jpg, BinaryData::brackenvoxbackgroundoff_jpgSize);
    static const auto glass = image (BinaryData::reflectionslayer_png, BinaryData::reflectionslayer_pngSize);
    static const auto needle = image (BinaryData::vumeterneedle3D_png, BinaryData::vumeterneedle3D_pngSize);
    static const auto small = image (BinaryData::onoff144x72_png, BinaryData::onoff144x72_pngSize);
    static const auto power = image (BinaryData::onoff222x111_png, BinaryData::onoff222x111_pngSize);

    const int width = editor.getWidth(), height = editor.getHeight();
    const auto bounds = editor.getLocalBounds().toFloat();
    const bool on = processor.apvts.getRawParameterValue ("power")->load() > 0.5f;
    g.drawImage (on ? bgOn : bgOff, bounds, juce::RectanglePlacement::stretchToFit, false);

    const float w = static_cast<float> (width), h = static_cast<float> (height), s = w / 2000.0f;
    const auto drawNeedle = [&] (float px, float py, float angle)
    {
        const float iw = static_cast<float> (needle.getWidth()), ih = static_cast<float> (needle.getHeight());
        g.drawImageTransformed (needle, juce::AffineTransform::scale (s).translated (iw * s * (-0.5f) + px, py - ih * s).rotated (angle, px, py), false);
    };
    drawNeedle (796.0f * w / 2000.0f, 382.0f * h / 1000.0f, editor.getNeedleAngleLeft());
    drawNeedle (w * 1210.0f / 2000.0f, 382.0f * h / 1000.0f, editor.getNeedleAngleRight());

    g.setOpacity (0.5f);
    g.drawImage (glass, bounds, juce::RectanglePlacement::stretchToFit, false);
    g.setOpacity (1.0f);

    for (const auto& b : editor.getButtons())
    {
        const auto& sprite = b.kind ? power : small;
        const bool lit = processor.apvts.getRawParameterValue (b.paramID)->load() > 0.5f;
        const int half = sprite.getWidth() / 2;
        const auto r = BrackenvoxAudioProcessorEditor::mapDesignRect (b.designBounds, width, height);
        g.drawImage (sprite, r.getX(), r.getY(), r.getWidth(), r.getHeight(), b.kind ? (lit ? 0 : half) : (lit ? half : 0),
                     0, half, sprite.getHeight(), false);
    }
}

enum class StepPaint
{
    editorWhole,     // the editor with its knobs and preset bar
    editorFace,      // the editor's own paint
    stretchedFace    // the yardstick: the face with the layers stretched from the originals
};

void resizeSteps (benchmark::State& state, StepPaint what)
{
    const auto widths = dragWidths();
    OpenEditor open (widths.front());
    auto& editor = *open.editor;
    juce::Image image (juce::Image::ARGB, 2000, 1000, true, juce::SoftwareImageType());
    size_t step = 0;
    std::vector<double> stepMs;

    for (auto _ : state)
    {
        const auto width = widths[step];
        step = (step + 1) % widths.size();

        const auto start = std::chrono::steady_clock::now();
        editor.setSize (width, width / 2);
        {
            juce::Graphics g (image);
            if (what == StepPaint::editorWhole)
                editor.paintEntireComponent (g, true);
            else if (what == StepPaint::editorFace)
                editor.paint (g);
            else
                paintStretchingOriginals (g, editor, open.processor);
        }
        benchmark::DoNotOptimize (image.getPixelData());
        stepMs.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    std::sort (stepMs.begin(), stepMs.end());
    state.counters["median_ms"] = stepMs[stepMs.size() / 2];
    state.counters["p95_ms"] = stepMs[stepMs.size() * 95 / 100];
    state.counters["slowest_ms"] = stepMs.back();
    state.SetLabel ("1000 -> 2000 -> 1000 px, 20 px a step");
}

// Once the size has held: the first paint after a drag step at 1980 or 1960 pixels (not timed),
// then the next paint at that size, which scales the layers it keeps for steady painting.
void BM_EditorPaintOnceTheSizeHolds (benchmark::State& state)
{
    OpenEditor open (1980);
    auto& editor = *open.editor;
    juce::Image image (juce::Image::ARGB, 2000, 1000, true, juce::SoftwareImageType());
    int width = 1980;

    for (auto _ : state)
    {
        state.PauseTiming();
        width = width == 1980 ? 1960 : 1980;
        editor.setSize (width, width / 2);
        {
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }
        state.ResumeTiming();

        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.SetLabel ("1980 / 1960 px wide");
}

void BM_EditorResizeStepsWhole (benchmark::State& state) { resizeSteps (state, StepPaint::editorWhole); }
void BM_EditorResizeStepsFace (benchmark::State& state) { resizeSteps (state, StepPaint::editorFace); }
void BM_StretchedOriginalsResizeSteps (benchmark::State& state) { resizeSteps (state, StepPaint::stretchedFace); }

//==============================================================================
juce::String longPresetName (int length)
{
    const juce::String words ("Midnight Cathedral Choir Of Doom ");
    juce::String name;
    name.preallocateBytes (static_cast<size_t> (length) + 1);
    for (int i = 0; i < length; ++i)
        name << juce::String::charToString (words[i % words.length()]);
    return name;
}

void BM_PresetBarPaintWithLongName (benchmark::State& state)
{
    const int length = static_cast<int> (state.range (0));
    juce::ScopedJuceInitialiser_GUI gui;
    BrackenvoxAudioProcessor processor;
    juce::File userFile;

    // The user preset is saved once; the window then opens on it as the current preset.
    {
        PresetManager manager (processor.apvts, "Brackenvox");
        manager.saveAsNew (longPresetName (length));
        manager.loadPreset (manager.currentIndex); // names it in the state as the current preset
        userFile = manager.userFile();
    }

    {
        BrackenvoxAudioProcessorEditor editor (processor);
        editor.stopTimer();
        editor.setSize (1000, 500);
        auto* bar = childOfType<PresetBar> (editor);
        if (bar == nullptr || processor.apvts.rootProperty (PresetManager::kCurrentPresetProperty).toString().length() != length)
        {
            state.SkipWithError ("the window did not open on the long-named preset");
            return;
        }

        juce::Image image (juce::Image::ARGB, bar->getWidth(), bar->getHeight(), true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g (image);
            bar->paint (g);
            benchmark::DoNotOptimize (image.getPixelData());
        }
        state.SetLabel (std::to_string (length) + " characters, 1000 x 500 window");
    }

    userFile.deleteFile();
}
} // namespace

BENCHMARK (BM_EditorFullPaint)->Arg (1000)->Arg (2000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFacePaint)->Arg (1000)->Arg (2000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorResizeStepsWhole)->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (BM_EditorResizeStepsFace)->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (BM_StretchedOriginalsResizeSteps)->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (BM_EditorPaintOnceTheSizeHolds)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PresetBarPaintWithLongName)->Arg (40)->Arg (1000)->Arg (4000)->Arg (16000)->Arg (100000)->Unit (benchmark::kMillisecond);
