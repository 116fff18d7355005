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
#include "engine/ParameterInfo.h"
#include "engine/PluginProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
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

PresetBar* presetBarOf (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* bar = dynamic_cast<PresetBar*> (child))
            return bar;
    return nullptr;
}

// A host's worker thread that saves the state over and over, checking each one.
class SavingThread
{
public:
    explicit SavingThread (BrackenvoxAudioProcessor& p)
        : processor (p), thread ([this] { run(); })
    {
    }

    ~SavingThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> saved { 0 }, broken { 0 };

private:
    void run()
    {
        while (running)
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            ++(isWholeState (blob) ? saved : broken);
        }
    }

    BrackenvoxAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

// The host's audio thread: blocks of a test signal, and automation of a few parameters the way
// the VST3 wrapper plays it (setting the value and telling the parameter's listeners there).
class AudioThread
{
public:
    explicit AudioThread (BrackenvoxAudioProcessor& p)
        : processor (p)
    {
        processor.prepareToPlay (44100.0, kBlockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks { 0 }, nonFinite { 0 };

private:
    static constexpr int kBlockSize = 256;

    void run()
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        const Param automated[] = { Widen, ReverbAmount, Tone, Humanize };
        for (int block = 0; running; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlockSize; ++i)
                    buffer.setSample (ch, i, 0.3f * std::sin (0.05f * static_cast<float> (block * kBlockSize + i + ch)));

            auto* parameter = processor.apvts.getParameter (paramId (automated[block % 4]));
            parameter->setValueNotifyingHost (static_cast<float> (block % 100) / 100.0f);

            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                if (! allFinite (buffer.getReadPointer (ch), kBlockSize))
                    ++nonFinite;
            ++blocks;
        }
    }

    BrackenvoxAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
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

    SavingThread saver (processor);
    AudioThread audio (processor);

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

        auto* bar = presetBarOf (*editor);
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
                 openings, actions, saver.saved.load(), audio.blocks.load());
    EXPECT_GT (saver.saved.load(), 0);
    EXPECT_EQ (saver.broken.load(), 0) << "a state saved meanwhile was not whole";
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_EQ (audio.nonFinite.load(), 0);
}
