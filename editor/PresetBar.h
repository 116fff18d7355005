#pragma once

#include "editor/PresetDialogs.h"
#include "editor/PresetMenuLookAndFeel.h"
#include "editor/VelloranDialogLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PresetManager;

// The strip across the top of the plug-in window: previous arrow, name box (kind tag, name,
// modified dot), next arrow, then flush right the A/B snapshot buttons, SAVE, SAVE AS, COPY,
// DELETE, IMPORT and EXPORT. One component that draws everything itself; eleven click zones
// stand in for buttons.
class PresetBar : public juce::Component,
                  public juce::ChangeListener
{
public:
    // The click zones, numbered as zoneAt returns them.
    enum Zone
    {
        None = 0,
        Prev,
        List,
        Next,
        SlotA,
        SlotB,
        Save,
        SaveAs,
        Copy,
        Delete,
        Import,
        Export
    };

    static constexpr int kNumZones = 11;

    PresetBar (PresetManager& manager, juce::Colour accent);
    ~PresetBar() override;

    // Where the editor places the bar in a window of the given size: the artwork rectangle
    // (17, 13, 1968, 52) of the 2000 x 1000 design space, scaled and rounded like the knobs.
    // The editor calls it in every resized().
    static juce::Rectangle<int> boundsInEditor (int editorWidth, int editorHeight);

    // The name shown in the box, shortened to fit `room` pixels in `font`: a name that fits is
    // kept whole; a longer one is cut to its longest prefix that fits with "...", but never to
    // fewer than its first 3 characters.
    static juce::String fitName (juce::String name, const juce::Font& font, float room);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Carries out the action of a click on a zone.
    void handleZoneClick (Zone zone);

    // The name prompt or delete confirmation that is open, if any.
    juce::AlertWindow* getOpenDialog() const noexcept { return dialogs.getOpenDialog(); }

    // The file chooser of the latest IMPORT or EXPORT, if any.
    juce::FileChooser* getFileChooser() const noexcept { return dialogs.getFileChooser(); }

    // The file dialogs are the platform's own where it has them; with false, the framework's
    // own dialog is used everywhere (tests drive it).
    void setUseNativeFileDialogs (bool shouldUseNative) noexcept { dialogs.setUseNativeFileDialogs (shouldUseNative); }

private:
    // What paint draws in the name box, worked out from the bar's height and the manager.
    struct NameBoxLayout
    {
        juce::Rectangle<int> box;
        juce::String tag;
        juce::Font tagFont;
        int tagWidth = 0;
        juce::Rectangle<float> tagDot;
        juce::Font nameFont;
        juce::String name; // already fitted
        juce::Rectangle<int> nameArea;
        int markSpace = 0;
        bool showModifiedDot = false;
        juce::Rectangle<float> modifiedDot;
    };

    void computeLayout();
    juce::Rectangle<int>& rectOf (Zone zone);
    std::array<juce::Rectangle<int>, kNumZones> zoneRects() const;
    NameBoxLayout layoutNameBox() const;
    std::array<int, 3> separatorXs() const;

    void drawArrow (juce::Graphics& g, juce::Rectangle<int> r, bool isNext) const;
    void drawBtn (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption, Zone zone, bool active) const;

    void showPresetList();
    juce::PopupMenu makePresetMenu();
    void onPresetChosen (int result);

    void captureSlot (int slot);
    void recallSlot (int slot);
    juce::String& slotText (int slot) { return slot == 0 ? slotA : slotB; }

    void confirmDelete();

    void importDialog();
    void onImportFileChosen (const juce::FileChooser& fc);
    void exportDialog();
    void onExportFileChosen (const juce::FileChooser& fc, int index);

    PresetManager& manager;
    juce::Colour accent;
    PresetMenuLookAndFeel menuLook;
    VelloranDialogLookAndFeel dialogLook;
    PresetDialogs dialogs { *this, dialogLook };
    juce::String slotA;
    juce::String slotB;
    int activeSlot = -1;
    Zone hover = None;
    juce::Rectangle<int> prevRect, listRect, nextRect, slotARect, slotBRect, saveRect, saveAsRect, copyRect,
        deleteRect, importRect, exportRect;
    bool menuOpen = false;

    friend struct PresetBarProbe; // tests look at the zones, the slots and the menu

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

// The zone under a point: the number (1 to 11) of the first rectangle that contains it, in the
// order given, or 0 when none does. Called with the bar's zone rectangles in zone order.
int zoneAt (const juce::Point<int>& point, const juce::Rectangle<int>& r1, const juce::Rectangle<int>& r2,
            const juce::Rectangle<int>& r3, const juce::Rectangle<int>& r4, const juce::Rectangle<int>& r5,
            const juce::Rectangle<int>& r6, const juce::Rectangle<int>& r7, const juce::Rectangle<int>& r8,
            const juce::Rectangle<int>& r9, const juce::Rectangle<int>& r10, const juce::Rectangle<int>& r11);
