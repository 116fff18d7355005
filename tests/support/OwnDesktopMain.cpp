// Runs a program on a Windows desktop of its own and ends with its exit code:
//   OwnDesktop <program> [arguments]
// The keyboard focus and the window in front belong to a desktop, and every process of a Wine
// prefix shares one unless it is given another: a window that one test program opens would take
// the focus from the window of another that runs beside it. Wine shows the new desktop as a
// screen of its own (its explorer.exe /desktop=<name>,<size>), which ends with the program.
#include <windows.h>

#include <cstdio>
#include <string>

namespace
{
// Far beyond what starting the desktop takes on any machine: only a broken Wine reaches it.
constexpr DWORD kFailsafeMs = 60000;

// The command line after this program's own name, as it was given.
const wchar_t* argumentsAfterProgramName (const wchar_t* line)
{
    if (*line == L'"')
    {
        for (++line; *line != 0 && *line != L'"'; ++line) {}
        if (*line == L'"')
            ++line;
    }
    else
    {
        while (*line != 0 && *line != L' ' && *line != L'\t')
            ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

bool start (std::wstring commandLine, STARTUPINFOW& startup, bool inheritHandles, PROCESS_INFORMATION& process)
{
    return CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE, 0, nullptr,
                           nullptr, &startup, &process)
           != 0;
}
} // namespace

int main()
{
    const std::wstring program = argumentsAfterProgramName (GetCommandLineW());
    if (program.empty())
    {
        std::fprintf (stderr, "usage: OwnDesktop <program> [arguments]\n");
        return 2;
    }

    std::wstring desktop = L"brackenvox-" + std::to_wstring (GetCurrentProcessId()) + L"-" + std::to_wstring (GetTickCount());

    // The desktop and its window first, so the program finds them ready.
    STARTUPINFOW shellStartup {};
    shellStartup.cb = sizeof (shellStartup);
    PROCESS_INFORMATION shell {};
    if (! start (L"explorer.exe /desktop=" + desktop + L",2560x1440", shellStartup, false, shell))
    {
        std::fprintf (stderr, "OwnDesktop: explorer.exe did not start (error %lu)\n", GetLastError());
        return 1;
    }
    CloseHandle (shell.hThread);
    if (WaitForInputIdle (shell.hProcess, kFailsafeMs) != 0)
        std::fprintf (stderr, "OwnDesktop: the desktop did not come up within %lu s\n", kFailsafeMs / 1000);

    // The program on that desktop, writing where this one writes.
    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    startup.lpDesktop = desktop.data();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle (STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle (STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle (STD_ERROR_HANDLE);
    PROCESS_INFORMATION child {};
    DWORD exitCode = 1;
    if (start (program, startup, true, child))
    {
        CloseHandle (child.hThread);
        WaitForSingleObject (child.hProcess, INFINITE);
        GetExitCodeProcess (child.hProcess, &exitCode);
        CloseHandle (child.hProcess);
    }
    else
    {
        std::fprintf (stderr, "OwnDesktop: the program did not start (error %lu)\n", GetLastError());
    }

    // The desktop goes with the program.
    TerminateProcess (shell.hProcess, 0);
    WaitForSingleObject (shell.hProcess, kFailsafeMs);
    CloseHandle (shell.hProcess);
    return static_cast<int> (exitCode);
}
