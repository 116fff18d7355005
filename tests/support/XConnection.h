#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A test's own connection to the X server of DISPLAY, with the X library loaded at run time (as
// the framework loads it) and its functions looked up by name. Without a display or the library
// there is no connection: isOpen() is false.
class XConnection
{
public:
    using Window = unsigned long;

    XConnection()
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! x11.open ("libX11.so.6"))
            return;

        auto* openDisplay = function<void* (const char*)> ("XOpenDisplay");
        closeDisplay = function<int (void*)> ("XCloseDisplay");
        queryTree = function<int (void*, Window, Window*, Window*, Window**, unsigned int*)> ("XQueryTree");
        freeData = function<int (void*)> ("XFree");
        if (openDisplay != nullptr && closeDisplay != nullptr && queryTree != nullptr && freeData != nullptr)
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

    // The windows inside a window, the one in front last.
    std::vector<Window> children (Window window)
    {
        std::vector<Window> result;
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        if (isOpen() && queryTree (display, window, &root, &parent, &list, &count) != 0 && list != nullptr)
            result.assign (list, list + count);
        if (list != nullptr)
            freeData (list);
        return result;
    }

    // The window that holds a window, 0 for the screen's root or when there is none.
    Window parentOf (Window window)
    {
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        if (! isOpen() || queryTree (display, window, &root, &parent, &list, &count) == 0)
            return 0;
        if (list != nullptr)
            freeData (list);
        return parent;
    }

private:
    juce::DynamicLibrary x11;
    void* display = nullptr;
    int (*closeDisplay) (void*) = nullptr;
    int (*queryTree) (void*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*freeData) (void*) = nullptr;
};
