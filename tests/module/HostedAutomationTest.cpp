// The host's automation of every parameter through the built module, on the thread that plays
// it, with the plug-in's window open on the desktop and with it closed: the open window adds no
// allocation and no system call to that thread. JUCE's VST3 hosting hands each value to the
// plug-in with the next block, as a host's automation lane does.
//
// The host's side has costs of its own on that thread, the same whether the window is open or
// not: JUCE's hosting fills a vector of channel pointers in each block (two allocations per
// block), and the values it echoes to the plug-in's edit controller on the message thread make
// the two threads meet on a parameter's lock now and then (a few futex calls and waits). So the
// run with the window open is held against the run with it closed. The engine's real-time test
// holds the plug-in's own part to zero.
#include "module/HostedBrackenvox.h"
#include "support/HostAutomation.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kNumPluginParameters = 24; // the wrapper's bypass follows them, not automated here

automation::Figures playHostedAutomation (bool windowOpen)
{
    auto plugin = hosted::create (automation::kSampleRate, automation::kBlockSize);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << "the module did not load";
        return {};
    }
    plugin->prepareToPlay (automation::kSampleRate, automation::kBlockSize);
    const auto& parameters = plugin->getParameters();

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (windowOpen)
    {
        editor = hosted::openWindow (*plugin);
        EXPECT_NE (editor, nullptr) << "the window did not open";
    }

    juce::MidiBuffer midi;
    const auto figures = automation::play (
        kNumPluginParameters, [&] (int i, float value) { parameters[i]->setValue (value); },
        [&] (juce::AudioBuffer<float>& buffer) { plugin->processBlock (buffer, midi); });

    hosted::closeWindow (editor);
    plugin->releaseResources();
    figures.print (windowOpen ? "window open" : "window closed");
    return figures;
}

double perBlock (long count, const automation::Figures& figures)
{
    return static_cast<double> (count) / static_cast<double> (std::max (figures.blocks, 1L));
}
} // namespace

TEST (HostedAutomation, TheOpenWindowAddsNoAllocationOrSystemCallOnTheAudioThread)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    const auto closed = playHostedAutomation (false);
    const auto open = playHostedAutomation (true);
    ASSERT_GT (closed.blocks, 100);
    ASSERT_GT (open.blocks, 100);

    EXPECT_LE (perBlock (open.allocations, open), perBlock (closed.allocations, closed) + 0.001)
        << "with the window open the audio thread allocated more: " << open.allocations << " in " << open.blocks
        << " blocks against " << closed.allocations << " in " << closed.blocks;
    EXPECT_LE (perBlock (open.deallocations, open), perBlock (closed.deallocations, closed) + 0.001)
        << "with the window open the audio thread freed more";
    if (open.systemCalls >= 0 && closed.systemCalls >= 0)
    {
        EXPECT_LE (perBlock (open.systemCalls, open), perBlock (closed.systemCalls, closed) + 0.01)
            << "with the window open the audio thread called the system more: " << open.systemCalls << " in "
            << open.blocks << " blocks against " << closed.systemCalls << " in " << closed.blocks;
    }
}
