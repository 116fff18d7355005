#pragma once

#include "editor/PresetBar.h"
#include "plugin/PluginProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"
#include "support/MessageLoopWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// What the preset bar tests reach inside the bar.
struct PresetBarProbe
{
    static std::array<juce::Rectangle<int>, PresetBar::kNumZones> zones (PresetBar& bar)
    {
        bar.computeLayout();
        return bar.zoneRects();
    }

    static std::array<int, 3> separators (PresetBar& bar)
    {
        bar.computeLayout();
        return bar.separatorXs();
    }

    static auto nameBox (PresetBar& bar)
    {
        bar.computeLayout();
        return bar.layoutNameBox();
    }

    static PresetBar::Zone hover (const PresetBar& bar) { return bar.hover; }
    static int activeSlot (const PresetBar& bar) { return bar.activeSlot; }
    static juce::String& slot (PresetBar& bar, int index) { return bar.slotText (index); }
    static void setActiveSlot (PresetBar& bar, int slot) { bar.activeSlot = slot; }

    static juce::PopupMenu presetMenu (PresetBar& bar) { return bar.makePresetMenu(); }
    static void choosePreset (PresetBar& bar, int menuResult) { bar.onPresetChosen (menuResult); }

    static juce::LookAndFeel& menuLook (PresetBar& bar) { return bar.menuLook; }
    static juce::LookAndFeel& dialogLook (PresetBar& bar) { return bar.dialogLook; }
};

namespace presetbar_test
{
constexpr juce::uint32 kAccent = 0xff7b3faa;

inline juce::File userPresetFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VelloranAudio/Brackenvox-presets.xml");
}

inline juce::File documents() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

template <typename ComponentType>
ComponentType* modal()
{
    return dynamic_cast<ComponentType*> (juce::Component::getCurrentlyModalComponent());
}

// No dialog is open now. A dialog that has just closed may not have answered yet: its answer
// comes in a message of its own, so a test that checks what the answer did waits with
// dialogsAnswered().
inline bool noDialogOpen() { return juce::Component::getCurrentlyModalComponent() == nullptr; }

// Every dialog has closed and its answer has arrived: the framework hands a closed dialog's answer
// to its callback in a message of its own, after the dialog has left the screen.
inline ::testing::AssertionResult dialogsAnswered()
{
    if (auto closed = pumpUntil (noDialogOpen); ! closed)
        return closed << " (a dialog is still open)";
    return deliverQueuedMessages();
}

// What the window system does some time after a window opened, how long after depends on the
// machine's load: it tells the window that it has the keyboard focus. Told here at once, so that a
// test sees the focus as it is once that has happened, whenever it would have.
inline void windowSystemFocuses (juce::Component& window)
{
    ASSERT_NE (window.getPeer(), nullptr) << "the window is not on the desktop";
    window.getPeer()->handleFocusGain();
}

// A dialog that has just opened, as the user's first key finds it: the window system has given it
// the focus and every message that opening it queued has arrived.
template <typename DialogType>
DialogType* settled (DialogType* dialog)
{
    if (dialog == nullptr)
        return nullptr;
    windowSystemFocuses (*dialog);
    EXPECT_TRUE (deliverQueuedMessages());
    return dialog;
}

// The prompt or confirmation that the last press on the bar opened, settled.
inline juce::AlertWindow* openAlert (PresetBar& bar)
{
    auto* window = modal<juce::AlertWindow>();
    if (window == nullptr || window != bar.getOpenDialog())
        return nullptr;
    return settled (window);
}

// A key as the window system delivers it: to the window's focused component, then up its parents.
inline void pressKey (juce::Component& window, const juce::KeyPress& key)
{
    ASSERT_NE (window.getPeer(), nullptr) << "the window is not on the desktop";
    window.getPeer()->handleKeyPress (key);
}

inline void typeText (juce::Component& window, const juce::String& text)
{
    for (auto c : text)
        pressKey (window, juce::KeyPress (static_cast<int> (c), {}, c));
}

inline juce::MouseEvent mouseAt (PresetBar& bar, juce::Point<int> p, juce::ModifierKeys mods = {})
{
    const auto pos = p.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             pos, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar, now, pos, now, 1, false };
}

inline float paramValue (juce::AudioProcessorValueTreeState& state, const char* id)
{
    return state.getParameter (id)->getValue();
}

inline void setParam (juce::AudioProcessorValueTreeState& state, const char* id, float normalised)
{
    state.getParameter (id)->setValueNotifyingHost (normalised);
}

// A processor with an open plug-in window: the manager set up as the editor does it (user
// file read, the eleven factory presets, the first one applied on a fresh state) and a bar of
// the editor's largest size on top. Each test starts without a user preset file.
class PresetBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        userPresetFile().deleteFile();
        documents().createDirectory();
        processor = std::make_unique<BrackenvoxAudioProcessor>();
        openWindow();
    }

    void TearDown() override
    {
        closeWindow();
        juce::PopupMenu::dismissAllActiveMenus();
        while (auto* c = juce::Component::getCurrentlyModalComponent())
            c->exitModalState (0);
        EXPECT_TRUE (deliverQueuedMessages()) << "the dialogs' answers, before the processor goes";
        processor.reset();
    }

    void openWindow (juce::Colour accent = juce::Colour (kAccent))
    {
        manager = std::make_unique<PresetManager> (processor->apvts, "Brackenvox");
        FactoryPresets::registerAll (*manager);

        if (processor->apvts.state.getProperty (PresetManager::kCurrentPresetProperty).toString().isEmpty())
            manager->loadPreset (0);
        else
            manager->restoreFromState();

        bar = std::make_unique<PresetBar> (*manager, accent);
        bar->setSize (1968, 52);
        bar->setUseNativeFileDialogs (false);
        EXPECT_TRUE (deliverQueuedMessages());
    }

    // The window closes: the bar goes first, then the manager.
    void closeWindow()
    {
        bar.reset();
        manager.reset();
    }

    // Two user presets after the eleven factory ones: T = 13.
    void addTwoUserPresets()
    {
        manager->saveAsNew ("User One");
        manager->saveAsNew ("User Two");
    }

    // Reopens the window on a state whose "currentPreset" names no known preset.
    void openWithoutCurrentPreset()
    {
        closeWindow();
        processor->apvts.state.setProperty (PresetManager::kCurrentPresetProperty, "Not A Preset", nullptr);
        openWindow();
        ASSERT_EQ (manager->currentIndex, -1);
    }

    int numPresets() const { return static_cast<int> (manager->factoryPresets.size() + manager->userPresets.size()); }

    int indexOf (const juce::String& name) const
    {
        for (int i = 0; i < numPresets(); ++i)
            if (manager->presetName (i) == name)
                return i;
        return -1;
    }

    std::unique_ptr<BrackenvoxAudioProcessor> processor;
    std::unique_ptr<PresetManager> manager;
    std::unique_ptr<PresetBar> bar;
};
} // namespace presetbar_test
