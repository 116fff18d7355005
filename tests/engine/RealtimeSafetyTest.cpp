// processBlock runs on the host's audio thread: it must neither allocate nor free memory nor
// take a lock. This program replaces the global allocation functions (and, with glibc and no
// AddressSanitizer, which intercepts them itself, malloc and pthread_mutex_lock) with counting
// versions; only calls made by a thread inside its counting window are counted, so the rest of
// the test program is unaffected. The host's automation reaches the parameters on that same
// thread, with the plug-in's window open or not: there nothing may allocate, call the system or
// wait for the window's thread either.
#include "EngineTestSupport.h"
#include "support/ThreadSystemCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
 #define BRACKENVOX_UNDER_ASAN 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define BRACKENVOX_UNDER_ASAN 1
 #endif
#endif

namespace realtime
{
// Plain thread-local values: reading them needs no initialisation and no allocation.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long deallocations = 0;
thread_local long locks = 0;
thread_local long contendedLocks = 0;     // locks that another thread held: the caller waited
thread_local long long longestWaitNs = 0; // the longest of those waits

inline void countAllocation() noexcept
{
    if (counting)
        ++allocations;
}

inline void countDeallocation (void* p) noexcept
{
    if (counting && p != nullptr)
        ++deallocations;
}

struct Window
{
    Window() { counting = true; }
    ~Window() { counting = false; }
};
} // namespace realtime

namespace
{
void* allocate (std::size_t size)
{
    realtime::countAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateNoThrow (std::size_t size) noexcept
{
    realtime::countAllocation();
    return std::malloc (size == 0 ? 1 : size);
}

void release (void* p) noexcept
{
    realtime::countDeallocation (p);
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }

#if defined(__GLIBC__) && ! defined(BRACKENVOX_UNDER_ASAN)
 #define BRACKENVOX_COUNTS_MALLOC 1
// The C allocator too (JUCE's heap blocks use it): forwarded to glibc's own entry points.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept
{
    realtime::countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    realtime::countAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    realtime::countAllocation();
    return __libc_realloc (p, size);
}

void free (void* p) noexcept
{
    realtime::countDeallocation (p);
    __libc_free (p);
}
}
#endif

#if defined(__GLIBC__) && defined(__x86_64__) && ! defined(BRACKENVOX_UNDER_ASAN)
 #define BRACKENVOX_COUNTS_LOCKS 1
// Every mutex lock taken through the usual entry point (std::mutex, juce::CriticalSection),
// forwarded to glibc's implementation under its internal name.
__asm__ (".symver brackenvoxRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
extern "C" int brackenvoxRealMutexLock (pthread_mutex_t*);

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    if (! realtime::counting)
        return brackenvoxRealMutexLock (mutex);

    ++realtime::locks;
    if (pthread_mutex_trylock (mutex) == 0)
        return 0;

    // Held by another thread: count the wait and time it (the clock is read without a call
    // into the kernel).
    ++realtime::contendedLocks;
    const auto start = std::chrono::steady_clock::now();
    const int result = brackenvoxRealMutexLock (mutex);
    const auto waited = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count();
    realtime::longestWaitNs = std::max (realtime::longestWaitNs, static_cast<long long> (waited));
    return result;
}
#endif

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

// What a host's automation of every parameter did on the thread that played it.
struct AutomationFigures
{
    long blocks = 0, allocations = 0, deallocations = 0, systemCalls = -1; // -1: not counted here
    long locks = 0, contendedLocks = 0;
    long long longestWaitNs = 0;
};

// Plays the host's automation for the given time, blocks of 64 at 48 kHz, as fast as the thread
// can or each block at its time as a host plays it (the wait between blocks is not counted):
// before each block every parameter gets a new value, as the host's automation hands it
// over on its audio thread, then the block is processed. Meanwhile this thread runs the message
// loop, and with it the window when one is open.
AutomationFigures playAutomation (BrackenvoxAudioProcessor& processor, double seconds, bool inRealTime)
{
    constexpr int kBlock = 64;
    std::array<juce::RangedAudioParameter*, kNumParams> parameters {};
    for (int i = 0; i < kNumParams; ++i)
        parameters[static_cast<size_t> (i)] = &parameter (processor, static_cast<Param> (i));

    AutomationFigures figures;
    ThreadSystemCalls systemCalls;
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        systemCalls.watchThisThread();
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        TestSignal signal;
        realtime::allocations = realtime::deallocations = realtime::locks = realtime::contendedLocks = 0;
        realtime::longestWaitNs = 0;

        const auto begin = std::chrono::steady_clock::now();
        const auto end = begin + std::chrono::duration<double> (seconds);
        for (long block = 0; std::chrono::steady_clock::now() < end; ++block)
        {
            signal.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), kBlock);
            systemCalls.openWindow();
            {
                realtime::Window window;
                for (int i = 0; i < kNumParams; ++i)
                {
                    // Each parameter sweeps its range at its own pace; power goes off one block in 64.
                    const float value = i == Power ? (block % 64 == 63 ? 0.0f : 1.0f)
                                                   : 0.5f + 0.5f * std::sin (0.01f * static_cast<float> (block) * static_cast<float> (i + 1));
                    parameters[static_cast<size_t> (i)]->setValueNotifyingHost (value);
                }
                processor.processBlock (buffer, midi);
            }
            systemCalls.closeWindow();
            figures.blocks = block + 1;
            if (inRealTime)
                std::this_thread::sleep_until (begin + std::chrono::duration<double> (static_cast<double> (figures.blocks * kBlock) / 48000.0));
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

// Seconds of automation per run: 1, or BRACKENVOX_AUTOMATION_SECONDS for a longer measurement;
// BRACKENVOX_AUTOMATION_IN_REAL_TIME=1 plays each block at its time instead of at once.
double automationSeconds()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("BRACKENVOX_AUTOMATION_SECONDS", "1");
    return juce::jlimit (0.1, 600.0, text.getDoubleValue());
}

bool automationInRealTime()
{
    return juce::SystemStats::getEnvironmentVariable ("BRACKENVOX_AUTOMATION_IN_REAL_TIME", "0") == "1";
}

TEST (RealtimeSafety, TheHostsAutomationNeitherAllocatesNorCallsTheSystemWithTheWindowOpenOrClosed)
{
    for (const bool windowOpen : { false, true })
    {
        BrackenvoxAudioProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        apply (processor, kFinalBossVocal);

        std::unique_ptr<juce::AudioProcessorEditor> editor;
        if (windowOpen)
        {
            editor.reset (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
        }

        const auto figures = playAutomation (processor, automationSeconds(), automationInRealTime());
        editor.reset();

        const char* window = windowOpen ? "window open" : "window closed";
        std::printf ("[          ] %s: %ld blocks, %ld allocations, %ld frees, %ld system calls, %ld locks, %ld of them "
                     "contended, longest wait %.3f ms\n",
                     window, figures.blocks, figures.allocations, figures.deallocations, figures.systemCalls, figures.locks,
                     figures.contendedLocks, static_cast<double> (figures.longestWaitNs) / 1e6);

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
