#pragma once

// Counts the system calls that one thread makes while its counting window is open: each write,
// futex wait, poll, sleep or any other call into the kernel, whether made through the C library or
// not. On Linux a seccomp filter, installed on that thread alone, hands each of its calls to a
// watching thread, which counts it and lets it go on unchanged; elsewhere nothing is counted and
// available() says so.
//
// Use: construct on the thread that will start the watched thread; call watchThisThread() first
// thing on the watched thread; open and close the window around what is to be counted (from the
// watched thread); let the watched thread end; then finish() returns the count.
#include <atomic>
#include <thread>

#if defined(__linux__)
 #include <linux/filter.h>
 #include <linux/seccomp.h>
 #include <poll.h>
 #include <sys/ioctl.h>
 #include <sys/prctl.h>
 #include <sys/syscall.h>
 #include <unistd.h>
 #include <cerrno>
 #include <cstring>
#endif

class ThreadSystemCalls
{
public:
    ThreadSystemCalls()
    {
#if defined(__linux__)
        // The watcher must not be a child of the watched thread, or the filter would hold it too.
        watcher = std::thread ([this] { watch(); });
#endif
    }

    ~ThreadSystemCalls() { finish(); }

    // On the watched thread, before anything else: puts the filter on it. False when the
    // system has no such filter (then nothing is counted).
    bool watchThisThread()
    {
#if defined(__linux__) && defined(SECCOMP_FILTER_FLAG_NEW_LISTENER) && defined(SECCOMP_USER_NOTIF_FLAG_CONTINUE)
        sock_filter everyCall[] = { BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF) };
        sock_fprog program { 1, everyCall };
        int fd = -1;
        if (prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
            fd = static_cast<int> (syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
        listener = fd >= 0 ? fd : kNoFilter;
        return fd >= 0;
#else
        listener = kNoFilter;
        return false;
#endif
    }

    // Whether calls are counted: known once watchThisThread has run.
    bool available() const { return listener.load() >= 0; }

    void openWindow() { counting = true; }
    void closeWindow() { counting = false; }

    // After the watched thread has ended: the calls it made inside its windows.
    long finish()
    {
        if (listener.load() == kNotYet)
            listener = kNoFilter;
        if (watcher.joinable())
            watcher.join();
        return calls.load();
    }

private:
    static constexpr int kNotYet = -1, kNoFilter = -2;

#if defined(__linux__) && defined(SECCOMP_FILTER_FLAG_NEW_LISTENER) && defined(SECCOMP_USER_NOTIF_FLAG_CONTINUE)
    // Answers every call of the watched thread with "go on" until the thread has ended. It never
    // allocates or locks: the watched thread may be stopped in a call while it holds a lock.
    void watch()
    {
        int fd = kNotYet;
        while ((fd = listener.load()) == kNotYet)
            std::this_thread::yield();
        if (fd < 0)
            return;

        seccomp_notif_sizes sizes {};
        syscall (SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes);
        alignas (8) unsigned char request[512] {}, response[512] {};
        if (sizes.seccomp_notif > sizeof (request) || sizes.seccomp_notif_resp > sizeof (response))
            return;

        for (;;)
        {
            pollfd ready { fd, POLLIN, 0 };
            if (poll (&ready, 1, -1) < 0 && errno == EINTR)
                continue;
            if ((ready.revents & POLLIN) == 0)
                break; // the watched thread has ended

            std::memset (request, 0, sizes.seccomp_notif);
            auto* call = reinterpret_cast<seccomp_notif*> (request);
            if (ioctl (fd, SECCOMP_IOCTL_NOTIF_RECV, call) != 0)
                continue;

            // The watched thread waits in its call, so the window cannot change meanwhile.
            if (counting.load())
                ++calls;

            std::memset (response, 0, sizes.seccomp_notif_resp);
            auto* answer = reinterpret_cast<seccomp_notif_resp*> (response);
            answer->id = call->id;
            answer->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ioctl (fd, SECCOMP_IOCTL_NOTIF_SEND, answer);
        }
        close (fd);
    }
#else
    void watch() {}
#endif

    std::thread watcher;
    std::atomic<int> listener { kNotYet };
    std::atomic<bool> counting { false };
    std::atomic<long> calls { 0 };
};
