#pragma once

// A PresetSaver process started by a test on Linux, reachable by signals (SIGSTOP, SIGCONT,
// SIGKILL), whose acknowledgements the test reads as they come.
#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class SaverProcess
{
public:
    // Runs the saver: PresetSaver <prefix> <count> <start file>.
    SaverProcess (const juce::String& prefix, int count, const juce::File& start)
    {
        int out[2];
        if (pipe (out) != 0)
            return;
        fcntl (out[0], F_SETFL, O_NONBLOCK);
        fcntl (out[0], F_SETFD, FD_CLOEXEC);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose (&actions, out[1]);

        const juce::StringArray arguments { BRACKENVOX_PRESET_SAVER, prefix, juce::String (count), start.getFullPathName() };
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.toRawUTF8()));
        argv.push_back (nullptr);

        if (posix_spawn (&id, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            id = 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (out[1]);
        output = out[0];
    }

    ~SaverProcess()
    {
        if (running())
        {
            kill (id, SIGKILL);
            waitpid (id, nullptr, 0);
        }
        if (output >= 0)
            ::close (output);
    }

    SaverProcess (const SaverProcess&) = delete;
    SaverProcess& operator= (const SaverProcess&) = delete;

    bool started() const noexcept { return id != 0; }
    void signal (int number) const { kill (id, number); }

    // Waits until the system has stopped the process (after SIGSTOP).
    void waitUntilStopped() const
    {
        const auto stat = juce::File ("/proc/" + juce::String (id) + "/stat");
        while (stat.loadFileAsString().fromFirstOccurrenceOf (") ", false, false).substring (0, 1) != "T")
            juce::Thread::sleep (1);
    }

    // Waits for its next acknowledged save, reading what it printed meanwhile; false when it
    // ended first.
    bool waitForAcknowledgement()
    {
        const auto before = acknowledged.size();
        while (acknowledged.size() == before)
        {
            if (! running())
            {
                read();
                return acknowledged.size() > before;
            }
            read();
            juce::Thread::sleep (1);
        }
        return true;
    }

    // Waits for it to end, reading what it prints meanwhile; its exit code, or -1 when a signal
    // ended it.
    int waitForExit()
    {
        while (running())
        {
            read();
            juce::Thread::sleep (1);
        }
        read();
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    // The presets it said it saved, in order, the longest of those saves, and everything it printed.
    juce::StringArray acknowledged;
    double longestSaveMs = 0.0;
    juce::String printed;

private:
    bool running()
    {
        if (id == 0 || ended)
            return false;
        if (waitpid (id, &status, WNOHANG) == id && (WIFEXITED (status) || WIFSIGNALED (status)))
            ended = true;
        return ! ended;
    }

    void read()
    {
        char buffer[4096];
        for (ssize_t n; (n = ::read (output, buffer, sizeof (buffer))) > 0;)
            pending += juce::String::fromUTF8 (buffer, static_cast<int> (n));

        while (pending.containsChar ('\n'))
        {
            const auto line = pending.upToFirstOccurrenceOf ("\n", false, false);
            pending = pending.fromFirstOccurrenceOf ("\n", false, false);
            printed += line + "\n";
            if (line.startsWith ("saved "))
            {
                acknowledged.add (line.substring (6).upToFirstOccurrenceOf ("\t", false, false));
                longestSaveMs = juce::jmax (longestSaveMs, line.fromFirstOccurrenceOf ("\t", false, false).getDoubleValue());
            }
        }
    }

    pid_t id = 0;
    int output = -1;
    int status = 0;
    bool ended = false;
    juce::String pending;
};
