#pragma once

#include <juce_core/juce_core.h>

// The X server's own keyboard, typed on as a user's would, through the XTEST extension, and the
// windows a user sees on the screen by their titles. Keys go to whichever window has the
// keyboard focus, the plug-in's own dialogs inside the host's process included. Types only
// characters that need no shift key (lower-case letters, digits, '.', '-', '/'). Without a
// display or the extension, isAvailable() is false.
class FakeKeyboard
{
public:
    FakeKeyboard()
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty() || ! x11.open ("libX11.so.6")
            || ! xtst.open ("libXtst.so.6"))
            return;

        auto* openDisplay = reinterpret_cast<void* (*) (const char*)> (x11.getFunction ("XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*) (void*)> (x11.getFunction ("XCloseDisplay"));
        flush = reinterpret_cast<int (*) (void*)> (x11.getFunction ("XFlush"));
        keysymToKeycode = reinterpret_cast<unsigned char (*) (void*, unsigned long)> (x11.getFunction ("XKeysymToKeycode"));
        defaultRoot = reinterpret_cast<unsigned long (*) (void*)> (x11.getFunction ("XDefaultRootWindow"));
        queryTree = reinterpret_cast<int (*) (void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned int*)> (
            x11.getFunction ("XQueryTree"));
        getWMName = reinterpret_cast<int (*) (void*, unsigned long, TextProperty*)> (x11.getFunction ("XGetWMName"));
        freeMemory = reinterpret_cast<int (*) (void*)> (x11.getFunction ("XFree"));
        fakeKey = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (xtst.getFunction ("XTestFakeKeyEvent"));

        if (openDisplay == nullptr || closeDisplay == nullptr || flush == nullptr || keysymToKeycode == nullptr
            || defaultRoot == nullptr || queryTree == nullptr || getWMName == nullptr || freeMemory == nullptr
            || fakeKey == nullptr || (display = openDisplay (nullptr)) == nullptr)
            return;

        available = true;
    }

    ~FakeKeyboard()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    FakeKeyboard (const FakeKeyboard&) = delete;
    FakeKeyboard& operator= (const FakeKeyboard&) = delete;

    bool isAvailable() const noexcept { return available; }

    // Types the text, one key press and release per character.
    void type (const juce::String& text)
    {
        for (auto c : text)
            press (static_cast<unsigned long> (c)); // the Latin-1 characters' keysyms are their codes
    }

    void pressReturn() { press (0xff0d); }

    // Whether a window with this title is on the screen.
    bool showsWindow (const juce::String& title)
    {
        if (! available)
            return false;

        unsigned long rootReturn = 0, parent = 0;
        unsigned long* children = nullptr;
        unsigned int count = 0;
        if (queryTree (display, defaultRoot (display), &rootReturn, &parent, &children, &count) == 0)
            return false;

        auto found = false;
        for (unsigned int i = 0; i < count && ! found; ++i)
        {
            // The framework writes titles as UTF-8 text.
            TextProperty name {};
            if (getWMName (display, children[i], &name) != 0 && name.value != nullptr)
            {
                found = title == juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), static_cast<int> (name.numItems));
                freeMemory (name.value);
            }
        }
        if (children != nullptr)
            freeMemory (children);
        return found;
    }

private:
    struct TextProperty // XTextProperty
    {
        unsigned char* value;
        unsigned long encoding;
        int format;
        unsigned long numItems;
    };

    void press (unsigned long keysym)
    {
        if (! available)
            return;
        const auto keycode = keysymToKeycode (display, keysym);
        fakeKey (display, keycode, 1, 0);
        fakeKey (display, keycode, 0, 0);
        flush (display);
    }

    juce::DynamicLibrary x11, xtst;
    void* display = nullptr;
    int (*closeDisplay) (void*) = nullptr;
    int (*flush) (void*) = nullptr;
    unsigned char (*keysymToKeycode) (void*, unsigned long) = nullptr;
    unsigned long (*defaultRoot) (void*) = nullptr;
    int (*queryTree) (void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned int*) = nullptr;
    int (*getWMName) (void*, unsigned long, TextProperty*) = nullptr;
    int (*freeMemory) (void*) = nullptr;
    int (*fakeKey) (void*, unsigned int, int, unsigned long) = nullptr;
    bool available = false;
};
