// processBlock runs on the host's audio thread: it must neither allocate nor free memory nor
// take a lock. This program replaces the global allocation functions (and, with glibc and no
// AddressSanitizer, which intercepts them itself, malloc and pthread_mutex_lock) with counting
// versions; only calls made by a thread inside its counting window are counted, so the rest of
// the test program is unaffected.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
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
    if (realtime::counting)
        ++realtime::locks;
    return brackenvoxRealMutexLock (mutex);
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
} // namespace
