#pragma once

#include "support/XConnection.h"

#include <initializer_list>

// What a desktop gives a host's windows, made before any test opens one:
// - A bare X server (Xvfb without a window manager) has never heard of the window-manager atoms,
//   and JUCE only looks them up: a window made there gets atom 0 for WM_PROTOCOLS, the server
//   answers BadAtom, and the program ends. Interning them first lets windows open. The
//   connection stays open for the whole run, because a server forgets its atoms when its last
//   client leaves.
// - JUCE installs its X error handler only in stand-alone applications; in a plug-in the host's
//   handler answers X errors. Without one, the X library ends the program on the first error
//   (such as a query about a window that has just closed); this one ignores them, as JUCE's does.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        using ErrorHandler = int (*) (void*, void*);
        auto* internAtom = x11.function<unsigned long (void*, const char*, int)> ("XInternAtom");
        auto* setErrorHandler = x11.function<ErrorHandler (ErrorHandler)> ("XSetErrorHandler");
        if (! x11.isOpen() || internAtom == nullptr || setErrorHandler == nullptr)
            return;

        setErrorHandler ([] (void*, void*) { return 0; });

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                            "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            internAtom (x11.get(), name, 0); // a round trip: the atom exists when this returns
    }

private:
    XConnection x11;
};
