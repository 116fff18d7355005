#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

// The X server's own pointer, moved and pressed as a user's mouse would, through the XTEST
// extension. The events go to whichever window lies under the pointer, the plug-in's own
// window inside the host's included, so a host-level test reaches the plug-in's controls the
// way a user does. Without a display or the extension, isAvailable() is false.
class FakePointer
{
public:
    FakePointer()
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! x11.open ("libX11.so.6")
            || ! xtst.open ("libXtst.so.6"))
            return;

        auto* openDisplay = reinterpret_cast<void* (*) (const char*)> (x11.getFunction ("XOpenDisplay"));
        flush = reinterpret_cast<int (*) (void*)> (x11.getFunction ("XFlush"));
        closeDisplay = reinterpret_cast<int (*) (void*)> (x11.getFunction ("XCloseDisplay"));
        auto* queryExtension = reinterpret_cast<int (*) (void*, int*, int*, int*, int*)> (xtst.getFunction ("XTestQueryExtension"));
        fakeMotion = reinterpret_cast<int (*) (void*, int, int, int, unsigned long)> (xtst.getFunction ("XTestFakeMotionEvent"));
        fakeButton = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (xtst.getFunction ("XTestFakeButtonEvent"));

        if (openDisplay == nullptr || flush == nullptr || closeDisplay == nullptr || queryExtension == nullptr
            || fakeMotion == nullptr || fakeButton == nullptr || (display = openDisplay (nullptr)) == nullptr)
            return;

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        available = queryExtension (display, &eventBase, &errorBase, &major, &minor) != 0;
    }

    ~FakePointer()
    {
        if (buttonHeld)
            release();
        if (display != nullptr)
            closeDisplay (display);
    }

    FakePointer (const FakePointer&) = delete;
    FakePointer& operator= (const FakePointer&) = delete;

    bool isAvailable() const noexcept { return available; }

    // Moves the pointer to a point of the screen.
    void moveTo (juce::Point<int> screenPosition)
    {
        if (! available)
            return;
        fakeMotion (display, -1, screenPosition.x, screenPosition.y, 0);
        flush (display);
    }

    // Presses and releases the left button where the pointer is.
    void press() { setLeftButton (true); }
    void release() { setLeftButton (false); }

private:
    void setLeftButton (bool down)
    {
        if (! available)
            return;
        fakeButton (display, 1, down ? 1 : 0, 0);
        flush (display);
        buttonHeld = down;
    }

    juce::DynamicLibrary x11, xtst;
    void* display = nullptr;
    int (*flush) (void*) = nullptr;
    int (*closeDisplay) (void*) = nullptr;
    int (*fakeMotion) (void*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (void*, unsigned int, int, unsigned long) = nullptr;
    bool available = false;
    bool buttonHeld = false;
};
