#pragma once

#include "support/XConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The plug-in's window as the X server has it, asked through a connection of the test's own. The
// host's window holds the framework's embedding window, which holds the plug-in's window: the
// plug-in draws and takes the pointer in a window of its own, two levels below the host's. What
// the server answers is what happened, however late the messages about it reach the host.
class PluginWindowOnServer
{
public:
    // hostWindow: the host's window of the plug-in, on the desktop.
    explicit PluginWindowOnServer (const juce::Component& hostWindow)
    {
        queryPointer = x11.function<int (void*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*)> ("XQueryPointer");
        getGeometry = x11.function<int (void*, Window, Window*, int*, int*, unsigned int*, unsigned int*, unsigned int*, unsigned int*)> ("XGetGeometry");

        if (auto* peer = hostWindow.getPeer())
            host = reinterpret_cast<Window> (peer->getNativeHandle());
    }

    bool isAvailable() const
    {
        return x11.isOpen() && host != 0 && queryPointer != nullptr && getGeometry != nullptr;
    }

    // The plug-in's window lies in the host's window at (0, 0) with the host window's size: no
    // change of its place or size is still on its way to the server.
    bool fillsTheHostWindow()
    {
        const auto hostArea = area (host);
        if (! isAvailable() || hostArea.isEmpty())
            return false;

        for (auto embedding : x11.children (host))
            if (area (embedding) == hostArea)
                for (auto plugin : x11.children (embedding))
                    if (area (plugin) == hostArea)
                        return true;

        return false;
    }

    // The window under the pointer, the deepest mapped one there, is the plug-in's window (or
    // one inside it): the host's window is the one in front there, and a press reaches the plug-in.
    bool isUnderThePointer()
    {
        if (! isAvailable())
            return false;

        // From the screen's root down through the windows that hold the pointer.
        Window root = 0, window = 0, below = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        if (queryPointer (x11.get(), host, &root, &below, &rootX, &rootY, &x, &y, &buttons) == 0)
            return false;

        std::vector<Window> path;
        for (window = root; window != 0; window = below)
        {
            path.push_back (window);
            if (queryPointer (x11.get(), window, &root, &below, &rootX, &rootY, &x, &y, &buttons) == 0)
                return false;
        }

        // The root, the host's window, the embedding window, the plug-in's window.
        return path.size() >= 4 && path[1] == host;
    }

private:
    using Window = XConnection::Window;

    juce::Rectangle<int> area (Window window)
    {
        Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (getGeometry (x11.get(), window, &root, &x, &y, &width, &height, &border, &depth) == 0)
            return {};
        return { x, y, static_cast<int> (width), static_cast<int> (height) };
    }

    XConnection x11;
    Window host = 0;
    int (*queryPointer) (void*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*) = nullptr;
    int (*getGeometry) (void*, Window, Window*, int*, int*, unsigned int*, unsigned int*, unsigned int*, unsigned int*) = nullptr;
};
