#pragma once

// A host's automation of every parameter, played on a thread of its own as a host's audio thread
// plays it, with what that thread did counted: allocations, frees, system calls, locks, the locks
// that another thread held and the longest wait for one. Meanwhile the calling thread runs the
// message loop, and with it the plug-in's window when one is open.
//
// Includes the counting replacements of the allocation functions: exactly one source file of a
// program includes this header.
#include "support/RealtimeCounters.h"
#include "support/ThreadSystemCalls.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace automation
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 64;

struct Figures
{
    long blocks = 0, allocations = 0, deallocations = 0, systemCalls = -1; // -1: not counted here
    long locks = 0, contendedLocks = 0;
    long long longestWaitNs = 0;

    void print (const char* what) const
    {
        std::printf ("[          ] %s: %ld blocks, %ld allocations, %ld frees, %ld system calls, %ld locks, %ld of them "
                     "contended, longest wait %.3f ms\n",
                     what, blocks, allocations, deallocations, systemCalls, locks, contendedLocks,
                     static_cast<double> (longestWaitNs) / 1e6);
    }
};

// The automation's value of parameter `index` before block `block`: each parameter sweeps its
// range at its own pace, and the last one (power) goes off one block in 64.
inline float valueAt (int index, int numParameters, long block)
{
    if (index == numParameters - 1)
        return block % 64 == 63 ? 0.0f : 1.0f;
    return 0.5f + 0.5f * std::sin (0.01f * static_cast<float> (block) * static_cast<float> (index + 1));
}

// Seconds of automation per run: 1, or BRACKENVOX_AUTOMATION_SECONDS for a longer measurement.
inline double seconds()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("BRACKENVOX_AUTOMATION_SECONDS", "1");
    return juce::jlimit (0.1, 600.0, text.getDoubleValue());
}

// As fast as the thread can, or with BRACKENVOX_AUTOMATION_IN_REAL_TIME=1 each block at its time
// as a host plays it (the wait between blocks is not counted).
inline bool inRealTime()
{
    return juce::SystemStats::getEnvironmentVariable ("BRACKENVOX_AUTOMATION_IN_REAL_TIME", "0") == "1";
}

// Plays blocks of 64 at 48 kHz for seconds(): before each block setParameter (index, value) for
// every parameter, as the host's automation hands its values over on its audio thread, then
// process (buffer). Both run inside the counting window.
template <typename SetParameter, typename Process>
Figures play (int numParameters, SetParameter&& setParameter, Process&& process)
{
    Figures figures;
    ThreadSystemCalls systemCalls;
    std::atomic<bool> done { false };
    const double duration = seconds();
    const bool paced = inRealTime();

    std::thread audio ([&]
    {
        systemCalls.watchThisThread();
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        realtime::allocations = realtime::deallocations = realtime::locks = realtime::contendedLocks = 0;
        realtime::longestWaitNs = 0;

        const auto begin = std::chrono::steady_clock::now();
        const auto end = begin + std::chrono::duration<double> (duration);
        for (long block = 0; std::chrono::steady_clock::now() < end; ++block)
        {
            for (int i = 0; i < kBlockSize; ++i)
            {
                const auto t = static_cast<float> (block * kBlockSize + i);
                buffer.setSample (0, i, 0.4f * std::sin (0.031f * t));
                buffer.setSample (1, i, 0.3f * std::sin (0.047f * t));
            }

            systemCalls.openWindow();
            {
                realtime::Window window;
                for (int p = 0; p < numParameters; ++p)
                    setParameter (p, valueAt (p, numParameters, block));
                process (buffer);
            }
            systemCalls.closeWindow();

            figures.blocks = block + 1;
            if (paced)
                std::this_thread::sleep_until (begin + std::chrono::duration<double> (static_cast<double> (figures.blocks * kBlockSize) / kSampleRate));
        }

        figures.allocations = realtime::allocations;
        figures.deallocations = realtime::deallocations;
        figures.locks = realtime::locks;
        figures.contendedLocks = realtime::contendedLocks;
        figures.longestWaitNs = realtime::longestWaitNs;
        done = true;
    });

    while (! done.load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    audio.join();

    const long calls = systemCalls.finish();
    if (systemCalls.available())
        figures.systemCalls = calls;
    return figures;
}
} // namespace automation
