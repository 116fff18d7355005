// Entry point of the module tests: the program plays the host. It runs with its own temporary
// home folder (HOME and XDG_CONFIG_HOME point into it) before the plug-in is loaded, so the
// plug-in's settings file never lands in the real user's home, and with JUCE's message thread
// on the main thread, as a host's UI thread would be.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// A bare X server (Xvfb with no window manager) has never heard of the window-manager atoms,
// and JUCE only looks them up: a window made there gets atom 0 for WM_PROTOCOLS and the
// server answers BadAtom, which ends the program. Interning them first lets the host and the
// plug-in open windows. The connection stays open for the whole run, because a server
// forgets its atoms when its last client leaves.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! x11.open ("libX11.so.6"))
            return;

        auto* openDisplay = reinterpret_cast<void* (*) (const char*)> (x11.getFunction ("XOpenDisplay"));
        auto* internAtom = reinterpret_cast<unsigned long (*) (void*, const char*, int)> (x11.getFunction ("XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr || (display = openDisplay (nullptr)) == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0); // a round trip: the atom exists when this returns
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            if (auto* closeDisplay = reinterpret_cast<int (*) (void*)> (x11.getFunction ("XCloseDisplay")))
                closeDisplay (display);
    }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    juce::DynamicLibrary x11;
    void* display = nullptr;
};
} // namespace

int main (int argc, char** argv)
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("brackenvox-module-test-home")
                    .getNonexistentChildFile ("run-" + juce::String (getpid()), "", false); // ctest runs tests side by side
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        const WindowManagerAtoms atoms;
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
