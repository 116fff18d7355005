#pragma once

#include <juce_core/juce_core.h>

// A test's own connection to the X server of DISPLAY, with the X library loaded at run time (as
// the framework loads it) and its functions looked up by name. Without a display or the library
// there is no connection: isOpen() is false.
class XConnection
{
public:
    XConnection()
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! x11.open ("libX11.so.6"))
            return;

        auto* openDisplay = function<void* (const char*)> ("XOpenDisplay");
        closeDisplay = function<int (void*)> ("XCloseDisplay");
        if (openDisplay != nullptr && closeDisplay != nullptr)
            display = openDisplay (nullptr);
    }

    ~XConnection()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    XConnection (const XConnection&) = delete;
    XConnection& operator= (const XConnection&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }
    void* get() const noexcept { return display; }

    // A function of the X library, or nullptr.
    template <typename Signature>
    Signature* function (const char* name)
    {
        return reinterpret_cast<Signature*> (x11.getFunction (name));
    }

private:
    juce::DynamicLibrary x11;
    void* display = nullptr;
    int (*closeDisplay) (void*) = nullptr;
};
