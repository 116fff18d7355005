// The plug-in as a busy host drives it from three threads at once: a worker thread saves the
// state without pause (autosave, undo snapshots), the audio thread processes blocks and plays
// automation into the parameters, and the message thread opens and closes the window (each
// opening builds a new preset manager and preset bar), steps through the presets, takes and
// recalls A/B snapshots, turns knobs and restores saved states. Nothing may crash, and every
// state saved meanwhile is a whole one. Run under ThreadSanitizer, nothing may race either.
//
// BRACKENVOX_HOST_THREADS_SECONDS sets how long it runs (default 3).
#include "editor/PluginEditor.h"
#include "editor/PresetBar.h"
#include "plugin/ParameterInfo.h"
#include "plugin/PluginProcessor.h"
#include "support/ChildOfType.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
double secondsToRun()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("BRACKENVOX_HOST_THREADS_SECONDS", "3");
    return juce::jmax (0.5, text.getDoubleValue());
}

// Whether a saved state is one the plug-in can read back whole: its own document with one
// value for each parameter.
bool isWholeState (const juce::MemoryBlock& blob)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    if (xml == nullptr || ! xml->hasTagName ("Brackenvox"))
        return false;

    for (const auto& spec : kParameters)
    {
        const auto* element = xml->getChildByAttribute ("id", spec.id);
        if (element == nullptr || ! element->hasAttribute ("value"))
            return false;
    }
    return true;
}

// One of the host's threads, doing one job over and over until it is stopped.
class RepeatingThread
{
public:
    explicit RepeatingThread (std::function<void()> job)
        : thread ([this, job] { while (running) job(); })
    {
    }

    ~RepeatingThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

constexpr int kBlockSize = 256;

// What the host's audio thread does for each block: a test signal, and automation of a few
// parameters the way the VST3 wrapper plays it (setting the value and telling the parameter's
// listeners there).
struct AudioBlock
{
    AudioBlock (BrackenvoxAudioProcessor& p, std::atomic<int>& blockCount, std::atomic<int>& nonFiniteCount)
        : processor (&p), blocks (&blockCount), nonFinite (&nonFiniteCount)
    {
    }

    void operator()()
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlockSize; ++i)
                buffer.setSample (ch, i, 0.3f * std::sin (0.05f * static_cast<float> (block * kBlockSize + i + ch)));

        const Param automated[] = { Widen, ReverbAmount, Tone, Humanize };
        processor->apvts.getParameter (paramId (automated[block % 4]))->setValueNotifyingHost (static_cast<float> (block % 100) / 100.0f);

        processor->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            if (! allFinite (buffer.getReadPointer (ch), kBlockSize))
                ++*nonFinite;
        ++*blocks;
        ++block;
    }

    BrackenvoxAudioProcessor* processor;
    std::atomic<int>* blocks;
    std::atomic<int>* nonFinite;
    juce::AudioBuffer<float> buffer { 2, kBlockSize };
    juce::MidiBuffer midi;
    int block = 0;
};
} // namespace

TEST (HostThreads, SavingTheStateFromAWorkerWhileTheWindowAndPresetsWorkNeverCrashesOrTearsIt)
{
    BrackenvoxAudioProcessor processor;

    // States the host has saved before, to restore on the message thread.
    std::vector<juce::MemoryBlock> savedStates (2);
    processor.getStateInformation (savedStates[0]);
    processor.apvts.getParameter (paramId (Schlapp))->setValueNotifyingHost (0.9f);
    processor.apvts.getParameter (paramId (InputGain))->setValueNotifyingHost (0.8f);
    processor.getStateInformation (savedStates[1]);

    std::atomic<int> saved { 0 }, broken { 0 }, blocks { 0 }, nonFinite { 0 };
    RepeatingThread saver ([&]
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        ++(isWholeState (blob) ? saved : broken);
    });
    processor.prepareToPlay (44100.0, kBlockSize);
    RepeatingThread audio (AudioBlock (processor, blocks, nonFinite));

    const auto end = juce::Time::getMillisecondCounterHiRes() + secondsToRun() * 1000.0;
    juce::Random random (18);
    int openings = 0, actions = 0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        // The window goes on the desktop, as a host puts it there. It stays hidden: painting is
        // the message thread's alone, and under ThreadSanitizer it would take all the time.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        ++openings;

        auto* bar = childOfType<PresetBar> (*editor);
        ASSERT_NE (bar, nullptr);

        for (int step = 0; step < 12; ++step, ++actions)
        {
            switch (random.nextInt (6))
            {
                case 0: bar->handleZoneClick (PresetBar::Next); break;
                case 1: bar->handleZoneClick (PresetBar::Prev); break;
                case 2: bar->handleZoneClick (PresetBar::SlotA); break; // takes A, or recalls it
                case 3: bar->handleZoneClick (PresetBar::SlotB); break;
                case 4:
                {
                    const auto& state = savedStates[static_cast<size_t> (random.nextInt (2))];
                    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                    break;
                }
                default:
                    processor.apvts.getParameter (paramId (Gate))->setValueNotifyingHost (random.nextFloat());
                    break;
            }

            // The timers run: the parameter state's, the preset manager's, the window's.
            TestEnvironment::pumpMessages (random.nextInt (15));
        }

        editor.reset();
    }

    saver.stop();
    audio.stop();
    TestEnvironment::pumpMessages (20);

    std::printf ("[ host threads ] %d window openings, %d actions, %d states saved, %d blocks processed\n",
                 openings, actions, saved.load(), blocks.load());
    EXPECT_GT (saved.load(), 0);
    EXPECT_EQ (broken.load(), 0) << "a state saved meanwhile was not whole";
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (nonFinite.load(), 0);
}
