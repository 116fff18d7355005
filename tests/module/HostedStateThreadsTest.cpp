// A host that saves the built plug-in's state from a worker thread (autosave, undo snapshots),
// calling the component's getState there as such hosts do, while its message thread opens and
// closes the plug-in's window and restores saved states and its audio thread plays automation.
// Nothing may crash, and every state saved meanwhile holds the plug-in's whole document.
//
// BRACKENVOX_HOST_THREADS_SECONDS sets how long it runs (default 3).
#include "module/HostedBrackenvox.h"
#include "module/HostedComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
double secondsToRun()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("BRACKENVOX_HOST_THREADS_SECONDS", "3");
    return juce::jmax (0.5, text.getDoubleValue());
}

// Whether what getState wrote begins with the plug-in's whole state document.
bool holdsWholeDocument (Steinberg::MemoryStream& stream)
{
    const auto* data = stream.getData();
    const auto size = static_cast<int> (stream.getSize());
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, size);
    return xml != nullptr && xml->hasTagName ("Brackenvox") && xml->getNumChildElements() == 24;
}
} // namespace

TEST (HostedStateThreads, SavingFromAWorkerWhileTheWindowOpensAndClosesNeverCrashesOrTearsTheState)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    constexpr int kBlockSize = 256;
    auto plugin = hosted::create (44100.0, kBlockSize);
    ASSERT_NE (plugin, nullptr);
    auto* component = hosted::componentOf (*plugin);
    ASSERT_NE (component, nullptr);
    plugin->prepareToPlay (44100.0, kBlockSize);

    // States the host saved earlier, to restore on its message thread.
    juce::MemoryBlock savedStates[2];
    plugin->getStateInformation (savedStates[0]);
    plugin->getParameters()[14]->setValue (0.9f); // schlapp
    plugin->getParameters()[0]->setValue (0.8f);  // input_gain
    plugin->getStateInformation (savedStates[1]);

    std::atomic<bool> running { true };
    std::atomic<int> saved { 0 }, broken { 0 }, blocks { 0 };

    std::thread saver ([&]
    {
        while (running)
        {
            Steinberg::MemoryStream stream;
            const auto result = component->getState (&stream);
            ++(result == Steinberg::kResultOk && holdsWholeDocument (stream) ? saved : broken);
        }
    });

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        for (int block = 0; running; ++block)
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            for (int index : { 6, 9, 12, 13, 17, 19 }) // tone, grind tone, humanize, widen, reverb amount, duck
                plugin->getParameters()[index]->setValue (static_cast<float> ((block + index) % 100) / 100.0f);
            plugin->processBlock (buffer, midi);
            ++blocks;
        }
    });

    const auto end = juce::Time::getMillisecondCounterHiRes() + secondsToRun() * 1000.0;
    int openings = 0;
    for (int round = 0; juce::Time::getMillisecondCounterHiRes() < end; ++round)
    {
        auto editor = hosted::openWindow (*plugin);
        ASSERT_NE (editor, nullptr);
        ++openings;

        const auto& state = savedStates[round % 2];
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        plugin->getParameters()[1]->setValue (static_cast<float> (round % 10) / 10.0f); // gate
        hosted::closeWindow (editor);
    }

    running = false;
    saver.join();
    audio.join();
    plugin->releaseResources();

    std::printf ("[ hosted threads ] %d window openings, %d states saved, %d blocks processed\n", openings, saved.load(), blocks.load());
    EXPECT_GT (saved.load(), 0);
    EXPECT_EQ (broken.load(), 0) << "a state saved meanwhile was not whole";
    EXPECT_GT (blocks.load(), 0);
}
