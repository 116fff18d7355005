// The X set-up that a desktop and a plug-in host would give the bar's prompts, menus and file
// dialogs, made before any test runs:
// - A bare X server (Xvfb without a window manager) lacks the atoms that a window manager
//   creates, such as WM_PROTOCOLS and WM_STATE. The framework looks them up without creating
//   them and then sends requests with a null atom. They are created here on a connection of
//   this program's own, kept open so that the server does not reset and forget them.
// - The framework installs its X error handler only in stand-alone applications; in a plug-in
//   the host's handler answers X errors. Without one, the X library ends the program on the
//   first error, such as a query about another test program's window that has just closed
//   (test programs run side by side on one display). The handler here ignores them, as the
//   framework's own does.
#if defined(__linux__)
#include <dlfcn.h>

#include <initializer_list>

namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using Flush = int (*) (void*);
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        const auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        const auto flush = reinterpret_cast<Flush> (dlsym (x11, "XFlush"));
        const auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler"));
        if (openDisplay == nullptr || internAtom == nullptr || flush == nullptr || setErrorHandler == nullptr)
            return;

        setErrorHandler ([] (void*, void*) { return 0; });

        display = openDisplay (nullptr);
        if (display == nullptr)
            return;

        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);

        flush (display);
    }

    void* display = nullptr; // left open until the program ends
};

const WindowManagerAtoms windowManagerAtoms;
} // namespace
#endif
