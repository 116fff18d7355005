#pragma once

// Counting versions of the global allocation functions (and, with glibc and no
// AddressSanitizer, which intercepts them itself, of malloc and pthread_mutex_lock): only calls
// made by a thread inside its counting window (realtime::Window) are counted, so the rest of the
// program is unaffected. A lock that another thread holds is counted as a wait and timed.
//
// The header defines the replacements themselves: exactly one source file of a program includes it.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <pthread.h>

#include "support/SanitizerBuild.h"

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
