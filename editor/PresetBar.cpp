#include "editor/PresetBar.h"

#include "editor/EditorLayout.h"
#include "editor/ExportFileName.h"

#include "presets/PresetExchange.h"
#include "presets/PresetManager.h"

namespace
{
enum class Spacing
{
    none,
    gap,
    bigGap
};

// The eight buttons of the right group, left to right: caption, width at a 1968-pixel bar, and
// the space that separates each from its neighbour on the left. They are placed from the right
// edge leftwards.
struct ButtonSpec
{
    PresetBar::Zone zone;
    const char* caption;
    float width;
    Spacing spacingLeft;
};

constexpr std::array<ButtonSpec, 8> kButtons { {
    { PresetBar::SlotA, "A", 36.0f, Spacing::none },
    { PresetBar::SlotB, "B", 36.0f, Spacing::gap },
    { PresetBar::Save, "SAVE", 68.0f, Spacing::bigGap },
    { PresetBar::SaveAs, "SAVE AS", 92.0f, Spacing::gap },
    { PresetBar::Copy, "COPY", 68.0f, Spacing::gap },
    { PresetBar::Delete, "DELETE", 78.0f, Spacing::gap },
    { PresetBar::Import, "IMPORT", 88.0f, Spacing::bigGap },
    { PresetBar::Export, "EXPORT", 88.0f, Spacing::gap },
} };

// The width the bar's layout is drawn for: its width in the 2000 x 1000 design space.
constexpr auto kLayoutWidth = static_cast<float> (EditorLayout::kPresetBarArea.w);

constexpr float kPad = 8.0f, kGap = 5.0f, kBigGap = 18.0f, kListWidth = 620.0f;

constexpr juce::uint32 kBoxFill = 0xff121212, kBoxFillHover = 0xff181818, kBoxOutline = 0xff333333;
constexpr juce::uint32 kTagColour = 0xff555555, kSeparatorColour = 0xff2a2a2a;
constexpr juce::uint32 kArrowColour = 0xff707070, kButtonLineColour = 0xff444444, kCaptionColour = 0xffaaaaaa;

// A name too long for the box keeps at least its first characters, however little room there is.
constexpr int kMinKeptCharacters = 3;

int roundedInset (float fraction, int height) { return juce::roundToInt (fraction * static_cast<float> (height)); }

// A change the user preset file did not take is said, in the look of the other failure boxes: one
// it could not write stays in the list and is written with the next change that succeeds, one
// that would have made it too large to read is not made.
void showIfNotSaved (const juce::Result& saved)
{
    if (saved.failed())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Failed", saved.getErrorMessage(),
                                                {}, nullptr, nullptr);
}
} // namespace

//==============================================================================
PresetBar::PresetBar (PresetManager& m, juce::Colour accentColour)
    : manager (m), accent (accentColour), menuLook (accentColour)
{
    manager.addChangeListener (this);
}

PresetBar::~PresetBar()
{
    manager.removeChangeListener (this);

    // A prompt or confirmation that is still open closes with `dialogs`. The preset menu closes
    // too; its answer would find no bar.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

juce::Rectangle<int> PresetBar::boundsInEditor (int editorWidth, int editorHeight)
{
    return EditorLayout::mapToWindow (EditorLayout::kPresetBarArea, editorWidth, editorHeight);
}

//==============================================================================
void PresetBar::computeLayout()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = static_cast<float> (w) / kLayoutWidth;
    const auto q = [s] (float v) { return juce::jmax (1, juce::roundToInt (v * s)); };

    const auto pad = q (kPad), gap = q (kGap), bigGap = q (kBigGap), listWidth = q (kListWidth);

    // The arrows are squares as high as the bar.
    prevRect = { pad, 0, h, h };
    listRect = { pad + h + gap, 0, listWidth, h };
    nextRect = { listRect.getRight() + gap, 0, h, h };

    auto edge = w - pad;
    for (auto it = kButtons.rbegin(); it != kButtons.rend(); ++it)
    {
        const auto width = q (it->width);
        auto& r = rectOf (it->zone);
        r = { edge - width, 0, width, h };
        edge = r.getX() - (it->spacingLeft == Spacing::bigGap ? bigGap : it->spacingLeft == Spacing::gap ? gap : 0);
    }
}

juce::Rectangle<int>& PresetBar::rectOf (Zone zone)
{
    switch (zone)
    {
        case Prev: return prevRect;
        case List: return listRect;
        case Next: return nextRect;
        case SlotA: return slotARect;
        case SlotB: return slotBRect;
        case Save: return saveRect;
        case SaveAs: return saveAsRect;
        case Copy: return copyRect;
        case Delete: return deleteRect;
        case Import: return importRect;
        case Export: return exportRect;
        case None: break;
    }
    jassertfalse; // every zone but None has a rectangle
    return exportRect;
}

std::array<juce::Rectangle<int>, PresetBar::kNumZones> PresetBar::zoneRects() const
{
    return { prevRect, listRect, nextRect, slotARect, slotBRect, saveRect,
             saveAsRect, copyRect, deleteRect, importRect, exportRect };
}

int zoneAt (const juce::Point<int>& point, const juce::Rectangle<int>& r1, const juce::Rectangle<int>& r2,
            const juce::Rectangle<int>& r3, const juce::Rectangle<int>& r4, const juce::Rectangle<int>& r5,
            const juce::Rectangle<int>& r6, const juce::Rectangle<int>& r7, const juce::Rectangle<int>& r8,
            const juce::Rectangle<int>& r9, const juce::Rectangle<int>& r10, const juce::Rectangle<int>& r11)
{
    const std::array<const juce::Rectangle<int>*, 11> rects { &r1, &r2, &r3, &r4, &r5, &r6, &r7, &r8, &r9, &r10, &r11 };

    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i]->contains (point))
            return static_cast<int> (i) + 1;

    return 0;
}

//==============================================================================
// The rule: a name that fits is kept whole; otherwise characters are dropped from its end,
// one at a time, while more than 3 are left and the rest followed by "..." is too wide. Both
// widths only grow as the kept part grows, so the longest part that fits is found by measuring
// parts that double in length from the first characters, then halving the gap. A paint never
// measures more than a few parts about as long as what is shown, however long the name.
juce::String PresetBar::fitName (juce::String name, const juce::Font& font, float room)
{
    const auto prefix = [&name] (int length) { return name.substring (0, length); };

    // Whether the name fits whole: parts of 4, 8, 16 ... characters until one is too wide or
    // the whole name has been measured.
    for (int length = kMinKeptCharacters + 1;; length *= 2)
    {
        const auto part = prefix (length);
        const auto whole = part.length() < length;

        if (font.getStringWidthFloat (part) > room)
            break;
        if (whole)
            return name;
    }

    // The longest part of more than 3 characters that fits with "...": `fits` always fits (or
    // is the floor of 3), `tooWide` never does.
    const auto fitsWithEllipsis = [&] (int length, juce::String& part)
    {
        part = prefix (length);
        return font.getStringWidthFloat (part + "...") <= room;
    };

    int fits = kMinKeptCharacters, tooWide = -1;
    juce::String part;

    for (int length = kMinKeptCharacters + 1; tooWide < 0; length = fits * 2)
    {
        if (! fitsWithEllipsis (length, part))
            tooWide = length;
        else if (part.length() < length)
            return part + "..."; // the whole name fits with the ellipsis
        else
            fits = length;
    }

    while (tooWide - fits > 1)
    {
        const auto middle = fits + (tooWide - fits) / 2;
        if (fitsWithEllipsis (middle, part))
            fits = middle;
        else
            tooWide = middle;
    }

    return prefix (fits) + "...";
}

PresetBar::NameBoxLayout PresetBar::layoutNameBox() const
{
    const auto h = getHeight();
    const auto fh = static_cast<float> (h);
    NameBoxLayout l;

    const auto inset = roundedInset (0.18f, h);
    l.box = listRect.withY (inset).withHeight (juce::jmax (0, h - 2 * inset));

    l.tag = manager.isFactoryPreset (manager.currentIndex) ? "FACTORY" : "USER";
    l.tagFont = juce::Font (0.26f * fh, juce::Font::plain);
    l.tagWidth = juce::roundToInt (l.tagFont.getStringWidthFloat (l.tag)) + 2;

    const auto dotX = l.box.getX() + l.tagWidth + 13;
    l.tagDot = { static_cast<float> (dotX), 0.44f * fh, 0.09f * fh, 0.09f * fh };

    l.nameFont = juce::Font (0.44f * fh, juce::Font::bold);
    l.markSpace = manager.modified ? roundedInset (0.26f, h) : 0;

    auto name = manager.currentPresetName();
    if (name.isEmpty())
        name = "--";

    const auto nameX = dotX + roundedInset (0.16f, h);
    const auto room = l.box.getRight() - nameX - l.markSpace - 4;
    l.name = fitName (name, l.nameFont, static_cast<float> (room));
    l.nameArea = { nameX, 0, room, h };

    l.showModifiedDot = manager.modified;
    const auto d = 0.13f * fh;
    l.modifiedDot = { static_cast<float> (l.box.getRight() - l.markSpace), 0.5f * fh - 0.5f * d, d, d };
    return l;
}

std::array<int, 3> PresetBar::separatorXs() const
{
    const auto middle = [] (const juce::Rectangle<int>& a, const juce::Rectangle<int>& b)
    { return a.getRight() + (b.getX() - a.getRight()) / 2; };

    return { middle (nextRect, slotARect), middle (slotBRect, saveRect), middle (deleteRect, importRect) };
}

//==============================================================================
void PresetBar::paint (juce::Graphics& g)
{
    computeLayout();
    const auto fh = static_cast<float> (getHeight());

    g.fillAll (juce::Colours::black);
    drawArrow (g, prevRect, false);

    const auto l = layoutNameBox();
    g.setColour (juce::Colour (hover == List ? kBoxFillHover : kBoxFill));
    g.fillRect (l.box);
    g.setColour (juce::Colour (kBoxOutline));
    g.drawRect (l.box, 1);

    g.setColour (juce::Colour (kTagColour));
    g.setFont (l.tagFont);
    g.drawText (l.tag, l.box.getX() + 8, 0, l.tagWidth, getHeight(), juce::Justification::centredLeft, true);
    g.fillEllipse (l.tagDot);

    g.setFont (l.nameFont);
    g.setColour (juce::Colours::white);
    g.drawText (l.name, l.nameArea, juce::Justification::centredLeft, true);

    if (l.showModifiedDot)
    {
        g.setColour (accent);
        g.fillEllipse (l.modifiedDot);
    }

    drawArrow (g, nextRect, true);

    g.setColour (juce::Colour (kSeparatorColour));
    for (auto x : separatorXs())
        g.drawVerticalLine (x, 0.15f * fh, 0.85f * fh);

    for (const auto& b : kButtons)
    {
        const auto active = (b.zone == SlotA && activeSlot == 0) || (b.zone == SlotB && activeSlot == 1);
        drawBtn (g, rectOf (b.zone), b.caption, b.zone, active);
    }
}

void PresetBar::drawArrow (juce::Graphics& g, juce::Rectangle<int> r, bool isNext) const
{
    const auto cx = static_cast<float> (r.getX() + r.getWidth() / 2);
    const auto cy = static_cast<float> (r.getY() + r.getHeight() / 2);
    const auto hw = 0.06f * static_cast<float> (r.getHeight());
    const auto hh = 0.1f * static_cast<float> (r.getHeight());

    if (hover == (isNext ? Next : Prev))
    {
        g.setColour (accent.withAlpha (0.1f));
        g.fillRect (r);
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (juce::Colour (kArrowColour));
    }

    juce::Path triangle;
    if (isNext)
        triangle.addTriangle (cx - hw, cy - hh, cx + hw, cy, cx - hw, cy + hh);
    else
        triangle.addTriangle (cx + hw, cy - hh, cx - hw, cy, cx + hw, cy + hh);
    g.fillPath (triangle);
}

void PresetBar::drawBtn (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption, Zone zone,
                         bool active) const
{
    const auto hovered = ! active && hover == zone;

    if (active)
    {
        const auto inset = roundedInset (0.18f, r.getHeight());
        g.setColour (accent.withAlpha (0.85f));
        g.fillRect (r.getX(), r.getY() + inset, r.getWidth(), juce::jmax (0, r.getHeight() - 2 * inset));
    }
    else if (hovered)
    {
        g.setColour (accent.withAlpha (0.12f));
        g.fillRect (r);
        g.setColour (juce::Colour (kButtonLineColour));
        const auto left = static_cast<float> (r.getX()), right = static_cast<float> (r.getRight());
        g.drawHorizontalLine (r.getY(), left, right);
        g.drawHorizontalLine (r.getBottom() - 1, left, right);
    }

    g.setFont (juce::Font (0.38f * static_cast<float> (r.getHeight()), juce::Font::bold));
    g.setColour (active || hovered ? juce::Colours::white : juce::Colour (kCaptionColour));
    g.drawText (caption, r, juce::Justification::centred, true);
}

//==============================================================================
void PresetBar::mouseMove (const juce::MouseEvent& e)
{
    computeLayout();
    const auto previous = hover;
    hover = static_cast<Zone> (zoneAt (e.getPosition(), prevRect, listRect, nextRect, slotARect, slotBRect, saveRect,
                                       saveAsRect, copyRect, deleteRect, importRect, exportRect));
    if (hover != previous)
        repaint();

    setMouseCursor (hover != None ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void PresetBar::mouseExit (const juce::MouseEvent&)
{
    hover = None;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

// Every mouse button and click count acts alike.
void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    computeLayout();
    handleZoneClick (static_cast<Zone> (zoneAt (e.getPosition(), prevRect, listRect, nextRect, slotARect, slotBRect,
                                                saveRect, saveAsRect, copyRect, deleteRect, importRect, exportRect)));
}

void PresetBar::changeListenerCallback (juce::ChangeBroadcaster*) { repaint(); }

//==============================================================================
void PresetBar::handleZoneClick (Zone zone)
{
    // Other instances share the user presets: the arrows step through the list as it is now.
    if (zone == Prev || zone == Next)
        manager.refreshFromFile();

    const auto numPresets = static_cast<int> (manager.factoryPresets.size() + manager.userPresets.size());
    const auto current = manager.currentIndex;
    const auto onFactory = manager.isFactoryPreset (current);

    const PresetDialogs::NameCallback saveAsNew = [this] (const juce::String& name)
    {
        if (name.isNotEmpty())
            showIfNotSaved (manager.saveAsNew (name));
    };

    switch (zone)
    {
        case None:
            break;

        // The arrows wrap around the whole list, factory presets first.
        case Prev:
            if (numPresets > 0)
                manager.loadPreset ((current + numPresets - 1) % numPresets);
            break;

        case Next:
            if (numPresets > 0)
                manager.loadPreset ((current + 1) % numPresets);
            break;

        case List:
            showPresetList();
            break;

        case SlotA:
            captureSlot (0);
            break;

        case SlotB:
            captureSlot (1);
            break;

        case Save:
            if (onFactory)
                dialogs.promptName ("Save As New Preset", "Preset name:", manager.currentPresetName() + " (User)", saveAsNew);
            else
                showIfNotSaved (manager.saveCurrentPreset());
            break;

        case SaveAs:
            dialogs.promptName ("Save As New Preset", "Preset name:",
                                onFactory ? manager.currentPresetName() + " (User)" : manager.currentPresetName(), saveAsNew);
            break;

        case Copy:
            dialogs.promptName ("Copy Preset", "New preset name:", manager.currentPresetName() + " (Copy)",
                                [this] (const juce::String& name)
                                {
                                    if (name.isNotEmpty())
                                        showIfNotSaved (manager.copyToUser (manager.currentIndex, name));
                                });
            break;

        case Delete:
            confirmDelete();
            break;

        case Import:
            importDialog();
            break;

        case Export:
            exportDialog();
            break;
    }
}

//==============================================================================
void PresetBar::showPresetList()
{
    manager.refreshFromFile(); // the menu lists what other instances saved too
    menuOpen = true;
    makePresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                    [bar = SafePointer<PresetBar> (this)] (int result)
                                    {
                                        if (bar != nullptr)
                                        {
                                            bar->menuOpen = false;
                                            bar->onPresetChosen (result);
                                        }
                                    });
}

juce::PopupMenu PresetBar::makePresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);

    const auto numFactory = static_cast<int> (manager.factoryPresets.size());
    const auto numUser = static_cast<int> (manager.userPresets.size());
    const auto current = manager.currentIndex;

    // Item ids are preset indices plus one; the framework reports 0 for a dismissed menu.
    const auto addPresets = [&] (int first, int end)
    {
        for (int i = first; i < end; ++i)
            menu.addItem (i + 1, manager.presetName (i), true, i == current);
    };

    if (numFactory > 0)
    {
        menu.addSectionHeader ("FACTORY PRESETS");
        addPresets (0, numFactory);
    }

    if (numFactory > 0 && numUser > 0)
        menu.addSeparator();

    if (numUser > 0)
    {
        menu.addSectionHeader ("USER PRESETS");
        addPresets (numFactory, numFactory + numUser);
    }

    if (numFactory + numUser == 0)
        menu.addItem (1, "(no presets)", false, false);

    return menu;
}

void PresetBar::onPresetChosen (int result)
{
    if (result >= 1)
        manager.loadPreset (result - 1);
}

//==============================================================================
// A press on the slot that is not active stores the live settings in it and makes it active;
// a press on the active slot brings back what it holds.
void PresetBar::captureSlot (int slot)
{
    auto& text = slotText (slot);

    if (activeSlot == slot && text.isNotEmpty())
    {
        recallSlot (slot);
        return;
    }

    const auto snapshot = PresetManager::captureStateXml (manager.apvts);
    if (snapshot.isNotEmpty())
        text = snapshot;

    activeSlot = slot;
    repaint();
}

// Goes straight to the parameter state, not through the preset manager: the current preset and
// its name stay. Only a snapshot of this plug-in's own state is applied.
void PresetBar::recallSlot (int slot)
{
    const auto& text = slotText (slot);
    if (text.isEmpty())
        return;

    PresetManager::applyStateXml (manager.apvts, text);
    activeSlot = slot;
    repaint();
}

//==============================================================================
void PresetBar::confirmDelete()
{
    const auto index = manager.currentIndex;

    // Factory presets cannot be deleted, and with no current preset there is nothing to delete.
    if (index < 0 || manager.isFactoryPreset (index))
        return;

    dialogs.confirm ("Delete Preset", "Delete \"" + manager.currentPresetName() + "\"? This cannot be undone.", "Delete",
                     [this, index] { showIfNotSaved (manager.deletePreset (index)); });
}

//==============================================================================
void PresetBar::importDialog()
{
    dialogs.chooseFileToOpen ("Import Preset", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                              [this] (const juce::FileChooser& fc) { onImportFileChosen (fc); });
}

void PresetBar::onImportFileChosen (const juce::FileChooser& fc)
{
    const auto file = fc.getResult();
    if (file == juce::File())
        return;

    // An import that the user preset file could not hold says why.
    const auto imported = manager.importPreset (file);
    if (! imported)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Import Failed",
                                                imported.saved.failed() ? imported.saved.getErrorMessage()
                                                                        : juce::String ("The file is not a valid Velloran preset."),
                                                {}, nullptr, nullptr);
    else
        showIfNotSaved (imported.saved);
}

void PresetBar::exportDialog()
{
    const auto index = manager.currentIndex;
    const auto proposal = ExportFileName::proposal (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                    manager.currentPresetName());

    dialogs.chooseFileToSave ("Export Preset", proposal,
                              [this, index] (const juce::FileChooser& fc) { onExportFileChosen (fc, index); });
}

void PresetBar::onExportFileChosen (const juce::FileChooser& fc, int index)
{
    auto file = fc.getResult();
    if (file == juce::File())
        return;

    // hasFileExtension ignores case, so "NAME.VLPRESET" keeps its capitals.
    if (! file.hasFileExtension (PresetExchange::kExtension))
        file = file.withFileExtension (PresetExchange::kExtension);

    const auto exported = manager.exportPreset (index, file);
    if (exported.failed())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Export Failed",
                                                exported.getErrorMessage(), {}, nullptr, nullptr);
}
