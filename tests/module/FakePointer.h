#pragma once

#include "support/XConnection.h"

#include <juce_graphics/juce_graphics.h>

// The X server's own pointer, moved and pressed as a user's mouse would, through the XTEST
// extension. The events go to whichever window lies under the pointer, the plug-in's own
// window inside the host's included, so a host-level test reaches the plug-in's controls the
// way a user does. Each move and press has reached the server when the call returns. Without a
// display or the extension, isAvailable() is false.
class FakePointer
{
public:
    FakePointer()
    {
        if (! x11.isOpen() || ! xtst.open ("libXtst.so.6"))
            return;

        sync = x11.function<int (void*, int)> ("XSync");
        auto* queryExtension = reinterpret_cast<int (*) (void*, int*, int*, int*, int*)> (xtst.getFunction ("XTestQueryExtension"));
        fakeMotion = reinterpret_cast<int (*) (void*, int, int, int, unsigned long)> (xtst.getFunction ("XTestFakeMotionEvent"));
        fakeButton = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (xtst.getFunction ("XTestFakeButtonEvent"));

        if (sync == nullptr || queryExtension == nullptr || fakeMotion == nullptr || fakeButton == nullptr)
            return;

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        available = queryExtension (x11.get(), &eventBase, &errorBase, &major, &minor) != 0;
    }

    ~FakePointer()
    {
        if (buttonHeld)
            release();
    }

    FakePointer (const FakePointer&) = delete;
    FakePointer& operator= (const FakePointer&) = delete;

    bool isAvailable() const noexcept { return available; }

    // Moves the pointer to a point of the screen.
    void moveTo (juce::Point<int> screenPosition)
    {
        if (! available)
            return;
        fakeMotion (x11.get(), -1, screenPosition.x, screenPosition.y, 0);
        sync (x11.get(), 0);
    }

    // Presses and releases the left button where the pointer is.
    void press() { setLeftButton (true); }
    void release() { setLeftButton (false); }

private:
    void setLeftButton (bool down)
    {
        if (! available)
            return;
        fakeButton (x11.get(), 1, down ? 1 : 0, 0);
        sync (x11.get(), 0);
        buttonHeld = down;
    }

    juce::DynamicLibrary xtst; // unloaded after the connection closes: closing calls into it
    XConnection x11;
    int (*sync) (void*, int) = nullptr;
    int (*fakeMotion) (void*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (void*, unsigned int, int, unsigned long) = nullptr;
    bool available = false;
    bool buttonHeld = false;
};
