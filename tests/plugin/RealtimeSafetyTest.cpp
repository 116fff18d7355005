// processBlock runs on the host's audio thread: it must neither allocate nor free memory nor
// take a lock. This program replaces the global allocation functions (and, with glibc and no
// AddressSanitizer, which intercepts them itself, malloc and pthread_mutex_lock) with counting
// versions (support/RealtimeCounters.h); only calls made by a thread inside its counting window are counted, so the rest of
// the test program is unaffected. The host's automation reaches the parameters on that same
// thread, with the plug-in's window open or not: there nothing may allocate, call the system or
// wait for the window's thread either.
#include "support/EngineTestSupport.h"
#include "support/HostAutomation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

namespace
{
using namespace enginetest;

// What processBlock did on this thread: allocations, frees and locks, added over calls.
struct RealtimeCounts
{
    long allocations = 0, deallocations = 0, locks = 0;

    void countBlock (BrackenvoxAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        realtime::allocations = realtime::deallocations = realtime::locks = 0;
        {
            realtime::Window window;
            processor.processBlock (buffer, midi);
        }
        allocations += realtime::allocations;
        deallocations += realtime::deallocations;
        locks += realtime::locks;
    }

    void expectNone() const
    {
        EXPECT_EQ (allocations, 0) << "processBlock allocated memory";
        EXPECT_EQ (deallocations, 0) << "processBlock freed memory";
        EXPECT_EQ (locks, 0) << "processBlock took a lock";
    }
};

TEST (RealtimeSafety, CountersSeeAllocationsAndLocksInsideTheWindow)
{
    // The counters themselves must work, or the test below proves nothing.
    realtime::allocations = realtime::deallocations = realtime::locks = 0;
    {
        realtime::Window window;
        auto* p = new int (3);
        delete p;
#if BRACKENVOX_COUNTS_MALLOC
        std::free (std::malloc (16));
#endif
#if BRACKENVOX_COUNTS_LOCKS
        juce::CriticalSection section;
        const juce::ScopedLock lock (section);
#endif
    }
    EXPECT_GE (realtime::allocations, 1);
    EXPECT_GE (realtime::deallocations, 1);
#if BRACKENVOX_COUNTS_MALLOC
    EXPECT_GE (realtime::allocations, 2);
#endif
#if BRACKENVOX_COUNTS_LOCKS
    EXPECT_GE (realtime::locks, 1);
#endif
}

TEST (RealtimeSafety, CountersSeeSystemCallsAndWaitsForLocksOnTheWatchedThread)
{
    // The system call and wait counters must work too, or the automation test proves nothing.
    std::mutex held;
    std::unique_lock<std::mutex> holding (held);
    std::atomic<bool> waiting { false };
    long contended = 0;
    long long longestWaitNs = 0;
    ThreadSystemCalls systemCalls;

    std::thread watched ([&]
    {
        systemCalls.watchThisThread();
        realtime::contendedLocks = 0;
        realtime::longestWaitNs = 0;
        systemCalls.openWindow();
        {
            realtime::Window window;
            waiting = true;
            const std::lock_guard<std::mutex> waitForIt (held);
        }
        systemCalls.closeWindow();
        contended = realtime::contendedLocks;
        longestWaitNs = realtime::longestWaitNs;
    });

    while (! waiting.load())
        std::this_thread::yield();
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    holding.unlock();
    watched.join();
    const long calls = systemCalls.finish();

#if BRACKENVOX_COUNTS_LOCKS
    EXPECT_EQ (contended, 1) << "the lock that another thread held was not seen as a wait";
    EXPECT_GE (longestWaitNs, 10'000'000) << "the wait of about 20 ms was not timed";
#endif
    if (systemCalls.available())
    {
        EXPECT_GE (calls, 1) << "the wait for the lock made no call into the kernel";
    }
    else
        std::printf ("[          ] system calls are not counted here\n");
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksWhileParametersChange)
{
    static_assert (std::atomic<float>::is_always_lock_free, "meters and parameters must be lock-free atomics");

    BrackenvoxAudioProcessor processor;
    processor.prepareToPlay (44100.0, 1024);
    apply (processor, kFinalBossVocal);

    // Another thread moves parameters the whole time, among them those that make a stage
    // design its filters again (tone, grind tone, room) or switch a stage off and on.
    std::atomic<bool> stop { false };
    std::atomic<long> changes { 0 };
    std::thread automation ([&]
    {
        const Param moving[] = { Tone, GrindTone, ReverbRoom, Hpf, DelayTime, CompThreshold, Schtack, GrindMode, Power };
        float position = 0.0f;
        while (! stop.load())
        {
            for (auto id : moving)
            {
                const float value = id == Power ? 1.0f : position;
                parameter (processor, id).setValueNotifyingHost (value);
            }
            position = position > 0.99f ? 0.0f : position + 0.013f;
            ++changes;
        }
    });

    std::vector<float> left (1024), right (1024);
    float* channels[] = { left.data(), right.data() };
    TestSignal signal;
    juce::MidiBuffer midi;
    RealtimeCounts counts;

    for (int block = 0; block < 3000; ++block)
    {
        const int n = blockLength (block) % 1025;
        signal.fill (left.data(), right.data(), n);
        juce::AudioBuffer<float> buffer (channels, 2, n);
        counts.countBlock (processor, buffer, midi);
    }
    stop = true;
    automation.join();

    EXPECT_GT (changes.load(), 10) << "the parameters must really have moved meanwhile";
    counts.expectNone();
}

TEST (RealtimeSafety, RecoveringFromBadBlocksNeitherAllocatesNorLocks)
{
    // A block that comes out NaN or infinite puts every stage back as after prepareToPlay:
    // the delay lines are cleared where they are.
    BrackenvoxAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    everyStageHard (processor);

    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f };
    juce::AudioBuffer<float> buffer (2, 512);
    TestSignal signal;
    juce::MidiBuffer midi;
    RealtimeCounts counts;

    for (int block = 0; block < 60; ++block)
    {
        signal.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), 512);
        if (block % 4 == 3)
            buffer.setSample (block % 2, 100, badValues[static_cast<size_t> (block / 4) % std::size (badValues)]);
        counts.countBlock (processor, buffer, midi);
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, 511))) << "block " << block;
    }
    counts.expectNone();
}

TEST (RealtimeSafety, TheHostsAutomationNeitherAllocatesNorCallsTheSystemWithTheWindowOpenOrClosed)
{
    // Every parameter gets a new value before each block, on the thread that plays it, as the
    // host's automation hands it over; the window, when open, runs on this thread meanwhile.
    for (const bool windowOpen : { false, true })
    {
        BrackenvoxAudioProcessor processor;
        processor.prepareToPlay (automation::kSampleRate, automation::kBlockSize);
        apply (processor, kFinalBossVocal);

        std::array<juce::RangedAudioParameter*, kNumParams> parameters {};
        for (int i = 0; i < kNumParams; ++i)
            parameters[static_cast<size_t> (i)] = &parameter (processor, static_cast<Param> (i));

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        if (windowOpen)
        {
            editor.reset (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);

            // On the desktop, as a host shows it, where there is a display (the test programs
            // that open windows get one of their own).
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
            {
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible (true);
            }
        }

        juce::MidiBuffer midi;
        const auto figures = automation::play (
            kNumParams, [&] (int i, float value) { parameters[static_cast<size_t> (i)]->setValueNotifyingHost (value); },
            [&] (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); });
        editor.reset();

        const char* window = windowOpen ? "window open" : "window closed";
        figures.print (window);
        EXPECT_GT (figures.blocks, 100) << window << ": the automation hardly played";
        EXPECT_EQ (figures.allocations, 0) << window << ": the automation allocated memory on the audio thread";
        EXPECT_EQ (figures.deallocations, 0) << window << ": the automation freed memory on the audio thread";
        if (figures.systemCalls >= 0)
        {
            EXPECT_EQ (figures.systemCalls, 0) << window << ": the automation called the system on the audio thread";
        }
        EXPECT_EQ (figures.contendedLocks, 0) << window << ": the audio thread waited for a lock that another thread held";
    }
}
} // namespace
