#pragma once

#include "support/XConnection.h"

// The X server's own keyboard, typed on as a user's would, through the XTEST extension, and the
// windows a user sees on the screen by their titles. Keys go to whichever window has the
// keyboard focus, the plug-in's own dialogs inside the host's process included; each key has
// reached the server when the call returns. Types only characters that need no shift key
// (lower-case letters, digits, '.', '-', '/'). Without a display or the extension,
// isAvailable() is false.
class FakeKeyboard
{
public:
    FakeKeyboard()
    {
        if (! x11.isOpen() || ! xtst.open ("libXtst.so.6"))
            return;

        sync = x11.function<int (void*, int)> ("XSync");
        keysymToKeycode = x11.function<unsigned char (void*, unsigned long)> ("XKeysymToKeycode");
        defaultRoot = x11.function<Window (void*)> ("XDefaultRootWindow");
        queryPointer = x11.function<int (void*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*)> ("XQueryPointer");
        getInputFocus = x11.function<int (void*, Window*, int*)> ("XGetInputFocus");
        getWMName = x11.function<int (void*, Window, TextProperty*)> ("XGetWMName");
        freeMemory = x11.function<int (void*)> ("XFree");
        fakeKey = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (xtst.getFunction ("XTestFakeKeyEvent"));

        available = sync != nullptr && keysymToKeycode != nullptr && defaultRoot != nullptr && queryPointer != nullptr && getInputFocus != nullptr && getWMName != nullptr && freeMemory != nullptr
                    && fakeKey != nullptr;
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

        for (auto window : x11.children (defaultRoot (x11.get())))
            if (titleOf (window) == title)
                return true;
        return false;
    }

    // Whether the window with this title has the keyboard focus: the keys typed next reach it.
    bool focusIsOn (const juce::String& title)
    {
        Window focus = 0;
        int revertTo = 0;
        return available && getInputFocus (x11.get(), &focus, &revertTo) != 0 && titleOf (topLevel (focus)) == title;
    }

    // Whether the window with this title is the one in front under the pointer: a click reaches it.
    bool isUnderThePointer (const juce::String& title)
    {
        if (! available)
            return false;

        const auto root = defaultRoot (x11.get());
        Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        return queryPointer (x11.get(), root, &rootReturn, &child, &rootX, &rootY, &x, &y, &buttons) != 0
               && titleOf (child) == title;
    }

private:
    using Window = XConnection::Window;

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
        const auto keycode = keysymToKeycode (x11.get(), keysym);
        fakeKey (x11.get(), keycode, 1, 0);
        fakeKey (x11.get(), keycode, 0, 0);
        sync (x11.get(), 0);
    }

    // The window's ancestor that is a child of the screen's root: the one that carries the title.
    Window topLevel (Window window)
    {
        const auto root = defaultRoot (x11.get());
        for (int level = 0; level < 32 && window > 1; ++level) // 0 and 1: none and PointerRoot
        {
            const auto parent = x11.parentOf (window);
            if (parent == root)
                return window;
            window = parent;
        }
        return 0;
    }

    // The framework writes titles as UTF-8 text.
    juce::String titleOf (Window window)
    {
        if (window == 0)
            return {};
        TextProperty name {};
        juce::String title;
        if (getWMName (x11.get(), window, &name) != 0 && name.value != nullptr)
        {
            title = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), static_cast<int> (name.numItems));
            freeMemory (name.value);
        }
        return title;
    }

    juce::DynamicLibrary xtst; // unloaded after the connection closes: closing calls into it
    XConnection x11;
    int (*sync) (void*, int) = nullptr;
    unsigned char (*keysymToKeycode) (void*, unsigned long) = nullptr;
    Window (*defaultRoot) (void*) = nullptr;
    int (*queryPointer) (void*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*) = nullptr;
    int (*getInputFocus) (void*, Window*, int*) = nullptr;
    int (*getWMName) (void*, Window, TextProperty*) = nullptr;
    int (*freeMemory) (void*) = nullptr;
    int (*fakeKey) (void*, unsigned int, int, unsigned long) = nullptr;
    bool available = false;
};
