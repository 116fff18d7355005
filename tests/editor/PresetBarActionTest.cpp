// What a press on each zone does: the arrows, the preset menu, the A/B snapshots, the name
// prompts of SAVE, SAVE AS and COPY, the delete confirmation, and the IMPORT and EXPORT dialogs.
#include "PresetBarProbe.h"
#include "editor/ExportFileName.h"

using namespace presetbar_test;

namespace
{
// True only when the user preset file parses and one of its direct child elements has a name
// attribute exactly equal to name. A missing or unreadable file gives false, as does a file whose
// presets all carry other names.
bool userFileHolds (const juce::String& name)
{
    // juce::XmlDocument::parse gives nullptr when the file is absent or is not XML. This happens
    // before the first user save, so that case also counts as not holding the name.
    const auto xml = juce::XmlDocument::parse (userPresetFile());
    if (xml == nullptr)
        return false;

    for (auto* preset : xml->getChildIterator())
        if (preset->getStringAttribute ("name") == name)
            return true;

    return false;
}

// Confirms or cancels a prompt with the name typed into it.
void answerPrompt (juce::AlertWindow& window, const juce::String& name, const juce::String& button)
{
    // The text goes in before the click, so the button's handler reads the typed name rather than
    // the proposal the prompt opened with.
    window.getTextEditor ("name")->setText (name);
    window.triggerButtonClick (button);
}

} // namespace

//==============================================================================
TEST_F (PresetBarTest, ArrowsWrapAroundFactoryAndUserPresets)
{
    // Eleven factory presets plus the two user ones make 13, at indices 0 to 12. Factory presets
    // take 0 to 10 and user presets take 11 and 12.
    addTwoUserPresets();
    ASSERT_EQ (numPresets(), 13);

    struct Case
    {
        int from;
        PresetBar::Zone zone;
        int expected;
    };

    // Covers the wrap at both ends (12 to 0 and 0 to 12), both steps across the factory/user
    // border (10 to 11 and 11 to 10), a step inside the user presets, and a plain step back.
    const Case cases[] = {
        { 12, PresetBar::Next, 0 },  { 0, PresetBar::Prev, 12 },  { 10, PresetBar::Next, 11 },
        { 11, PresetBar::Prev, 10 }, { 11, PresetBar::Next, 12 }, { 5, PresetBar::Prev, 4 },
    };

    for (const auto& c : cases)
    {
        // Each case first loads its own starting preset, so no result depends on where the
        // previous case left the index.
        manager->loadPreset (c.from);
        bar->handleZoneClick (c.zone);
        EXPECT_EQ (manager->currentIndex, c.expected)
            << (c.zone == PresetBar::Next ? "NEXT" : "PREV") << " from " << c.from;
        // An arrow loads a whole preset, so the settings are unedited afterwards.
        EXPECT_FALSE (manager->modified);
    }
}

TEST_F (PresetBarTest, ArrowsWithoutACurrentPreset)
{
    addTwoUserPresets();
    // With 13 presets, NEXT from no preset loads index 0 and PREV loads 13 - 2 = 11. The window is
    // reopened before PREV because NEXT has just made a preset current.
    openWithoutCurrentPreset();
    ASSERT_EQ (numPresets(), 13);

    bar->handleZoneClick (PresetBar::Next);
    EXPECT_EQ (manager->currentIndex, 0) << "NEXT from no preset loads the first";

    openWithoutCurrentPreset();
    bar->handleZoneClick (PresetBar::Prev);
    EXPECT_EQ (manager->currentIndex, 11) << "PREV from no preset loads T - 2";
}

TEST_F (PresetBarTest, ArrowsDoNothingWithoutAnyPreset)
{
    // A bar on a manager that has no factory presets registered, built outside the window so
    // nothing else fills the list.
    closeWindow();
    manager = std::make_unique<PresetManager> (processor->apvts, "Brackenvox"); // no factory presets
    bar = std::make_unique<PresetBar> (*manager, juce::Colour (kAccent));
    bar->setSize (1968, 52);
    // Only the index before and after is compared, so the test holds whatever value a manager with
    // no presets starts at.
    const auto before = manager->currentIndex;

    bar->handleZoneClick (PresetBar::Next);
    bar->handleZoneClick (PresetBar::Prev);
    EXPECT_EQ (manager->currentIndex, before);

    // An empty list still yields one row: the placeholder with ID 1, neither enabled nor ticked,
    // so it cannot be chosen.
    const auto menu = PresetBarProbe::presetMenu (*bar);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 1);
    EXPECT_EQ (it.getItem().text, "(no presets)");
    EXPECT_FALSE (it.getItem().isEnabled);
    EXPECT_FALSE (it.getItem().isTicked);
    EXPECT_FALSE (it.next()) << "the placeholder is the only item";
}

TEST_F (PresetBarTest, MenuAndArrowsShowWhatAnotherInstanceChanged)
{
    addTwoUserPresets();
    manager->loadPreset (indexOf ("User Two"));

    // Another instance, in another window, saves a preset and deletes "User One".
    BrackenvoxAudioProcessor otherProcessor;
    // A second manager under the same name reads and writes the same user preset file as the one
    // under test. It registers the same factory presets so the indices line up: users start at 11.
    PresetManager other (otherProcessor.apvts, "Brackenvox");
    FactoryPresets::registerAll (other);
    // After the save the user presets are User One (11), User Two (12) and From Elsewhere (13).
    // Deleting 11 moves User Two down to 11, as the assertion checks.
    other.saveAsNew ("From Elsewhere");
    other.deletePreset (11);
    ASSERT_EQ (other.presetName (11), "User Two");

    // The menu pops up only from a bar on the desktop. Opening it is what makes this manager take
    // in the file's new list; it is then dismissed without a choice.
    bar->addToDesktop (0);
    bar->setVisible (true);
    bar->handleZoneClick (PresetBar::List);
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (dialogsAnswered());

    juce::StringArray listed;
    // Indices from 11 upward are the user presets only.
    for (int i = 11; i < numPresets(); ++i)
        listed.add (manager->presetName (i));
    EXPECT_EQ (listed.joinIntoString (", "), juce::String ("User Two, From Elsewhere")) << "the menu lists what the file held before";
    EXPECT_EQ (manager->currentPresetName(), juce::String ("User Two")) << "the current preset did not stay current";
    const auto menu = PresetBarProbe::presetMenu (*bar);
    juce::StringArray items;
    // Menu IDs are index + 1, so IDs above 11 are the user rows. For example, User Two at index 11
    // has ID 12 and is the ticked one because it stayed current.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID > 11)
            items.add (it.getItem().text + (it.getItem().isTicked ? " (ticked)" : ""));
    EXPECT_EQ (items.joinIntoString (", "), juce::String ("User Two (ticked), From Elsewhere"));

    // The other instance saves one more; NEXT from "From Elsewhere" steps onto it.
    other.saveAsNew ("Newest");
    // Newest was saved after the menu last opened, yet NEXT from index 12 reaches it at 13. So an
    // arrow steps through the list as the file holds it at the press.
    manager->loadPreset (indexOf ("From Elsewhere"));
    bar->handleZoneClick (PresetBar::Next);
    EXPECT_EQ (manager->currentPresetName(), juce::String ("Newest")) << "NEXT stepped through the list as it was";

    // The other instance deletes the preset this one shows: no preset is current, the values stay.
    const auto values = manager->captureXml();
    // The other instance made Newest current by saving it, and this instance reached Newest with
    // NEXT, so both point at the same preset.
    other.deletePreset (other.currentIndex);
    bar->handleZoneClick (PresetBar::List);
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (dialogsAnswered());
    EXPECT_EQ (manager->currentIndex, -1);
    EXPECT_EQ (manager->captureXml(), values);
}

// Per the expectations, x = 700 hits NEXT, x = 20 hits PREV and x = 1000 hits no zone. The fixture
// starts at index 0, so the steps go 0 to 1 to 0, and the last press changes nothing and opens no
// dialog.
TEST_F (PresetBarTest, MouseButtonsAllActAlikeAndAPressOnNoZoneDoesNothing)
{
    bar->mouseDown (mouseAt (*bar, { 700, 20 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (manager->currentIndex, 1) << "a right-click on NEXT acts like a left-click";

    bar->mouseDown (mouseAt (*bar, { 20, 20 }));
    EXPECT_EQ (manager->currentIndex, 0);

    bar->mouseDown (mouseAt (*bar, { 1000, 20 }));
    EXPECT_EQ (manager->currentIndex, 0);
    EXPECT_TRUE (noDialogOpen());
}

//==============================================================================
TEST_F (PresetBarTest, MenuListsFactoryThenUserPresetsWithTheCurrentOneTicked)
{
    // Index 3 is current, so only the row with ID 4 may be ticked.
    addTwoUserPresets();
    manager->loadPreset (3);

    struct Row
    {
        enum Kind
        {
            header,
            item,
            separator
        } kind;
        int id;
        juce::String text;
    };

    // Headers and the separator have ID 0. Item IDs are index + 1, so 0 stays free to mean a
    // dismissed menu, as the last check shows.
    std::vector<Row> expected { { Row::header, 0, "FACTORY PRESETS" } };
    for (int i = 0; i < 11; ++i)
        expected.push_back ({ Row::item, i + 1, FactoryPresets::kPresets[static_cast<size_t> (i)].name });
    expected.push_back ({ Row::separator, 0, {} });
    expected.push_back ({ Row::header, 0, "USER PRESETS" });
    expected.push_back ({ Row::item, 12, "User One" });
    expected.push_back ({ Row::item, 13, "User Two" });

    const auto menu = PresetBarProbe::presetMenu (*bar);
    juce::PopupMenu::MenuItemIterator it (menu);

    for (const auto& row : expected)
    {
        ASSERT_TRUE (it.next()) << "menu ends before \"" << row.text << "\"";
        const auto& item = it.getItem();
        EXPECT_EQ (item.isSectionHeader, row.kind == Row::header) << row.text;
        EXPECT_EQ (item.isSeparator, row.kind == Row::separator) << row.text;
        EXPECT_EQ (item.text, row.text);

        if (row.kind == Row::item)
        {
            EXPECT_EQ (item.itemID, row.id) << row.text;
            EXPECT_TRUE (item.isEnabled) << row.text;
            EXPECT_EQ (item.isTicked, row.id == 4) << row.text << ": only the current preset is ticked";
        }
    }
    EXPECT_FALSE (it.next()) << "items after the last user preset";

    // Choosing ID 12 maps back to index 11, User One.
    PresetBarProbe::choosePreset (*bar, 12);
    EXPECT_EQ (manager->currentIndex, 11) << "item 12 loads preset index 11";

    PresetBarProbe::choosePreset (*bar, 0);
    EXPECT_EQ (manager->currentIndex, 11) << "a dismissed menu loads nothing";
}

TEST_F (PresetBarTest, MenuWithoutUserPresetsHasNoSeparatorAndNoUserSection)
{
    // The fixture has no user presets, so the menu has one header and eleven items, with no
    // separator and no user section.
    const auto menu = PresetBarProbe::presetMenu (*bar);
    juce::PopupMenu::MenuItemIterator it (menu);

    int items = 0, headers = 0;
    while (it.next())
    {
        EXPECT_FALSE (it.getItem().isSeparator);
        headers += it.getItem().isSectionHeader ? 1 : 0;
        items += (! it.getItem().isSectionHeader && ! it.getItem().isSeparator) ? 1 : 0;
        EXPECT_NE (it.getItem().text, "USER PRESETS");
    }
    EXPECT_EQ (headers, 1);
    EXPECT_EQ (items, 11);
}

// The modal component after the press is the menu window, and its look and feel must be the bar's
// own menu look, compared by address.
TEST_F (PresetBarTest, NameBoxOpensTheMenuInTheMenuLookAndDismissingItLoadsNothing)
{
    bar->addToDesktop (0);
    bar->setVisible (true);
    manager->loadPreset (2);

    bar->handleZoneClick (PresetBar::List);
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    auto* menuWindow = juce::Component::getCurrentlyModalComponent();
    EXPECT_EQ (&menuWindow->getLookAndFeel(), &PresetBarProbe::menuLook (*bar));

    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissing the menu chooses nothing, so preset 2 stays current.
    ASSERT_TRUE (dialogsAnswered());
    EXPECT_EQ (manager->currentIndex, 2);
}

//==============================================================================
TEST_F (PresetBarTest, SaveOnAFactoryPresetAsksForANameAndAddsTheUserPreset)
{
    // The fixture opens on a factory preset. SAVE cannot overwrite a factory preset, so it falls
    // back to the save-as prompt, proposing the name with " (User)" appended.
    ASSERT_EQ (manager->currentPresetName(), "The Dead Rock");
    bar->handleZoneClick (PresetBar::Save);

    auto* window = openAlert (*bar);
    ASSERT_NE (window, nullptr) << "SAVE on a factory preset opens the name prompt";
    EXPECT_EQ (window->getName(), "Save As New Preset");
    // The description is the title, ". ", and the message, the same pattern the prompt test below
    // checks case by case.
    EXPECT_EQ (window->getDescription(), "Save As New Preset. Preset name:");
    EXPECT_EQ (window->getTextEditorContents ("name"), "The Dead Rock (User)");
    EXPECT_EQ (window->getNumButtons(), 2);
    EXPECT_EQ (&window->getLookAndFeel(), &PresetBarProbe::dialogLook (*bar));

    // Confirming the unchanged proposal appends the preset at the last index, makes it current and
    // writes it to the user file.
    window->triggerButtonClick ("OK");
    ASSERT_TRUE (dialogsAnswered());

    EXPECT_EQ (manager->currentPresetName(), "The Dead Rock (User)");
    EXPECT_EQ (manager->currentIndex, numPresets() - 1);
    EXPECT_TRUE (userFileHolds ("The Dead Rock (User)"));
}

TEST_F (PresetBarTest, SaveOnAUserPresetOverwritesItWithoutADialog)
{
    // saveAsNew leaves Mine as the current user preset. The modified flag is awaited by pumping,
    // since the parameter change reaches the manager through the message loop.
    manager->saveAsNew ("Mine");
    setParam (processor->apvts, "gate", 0.77f);
    ASSERT_TRUE (pumpUntil ([this] { return manager->modified; }));

    // SAVE on a user preset overwrites it in place, opens no prompt and clears the modified flag.
    bar->handleZoneClick (PresetBar::Save);
    EXPECT_TRUE (noDialogOpen());
    EXPECT_FALSE (manager->modified);

    // The live value is moved away and the preset reloaded, so 0.77 can only come from what SAVE
    // stored.
    setParam (processor->apvts, "gate", 0.1f);
    manager->loadPreset (manager->currentIndex);
    EXPECT_NEAR (paramValue (processor->apvts, "gate"), 0.77f, 1e-6f) << "the stored preset holds the saved value";
}

TEST_F (PresetBarTest, SaveWithoutACurrentPresetDoesNothing)
{
    // With no current preset, SAVE opens nothing and adds nothing. The user file is never created.
    openWithoutCurrentPreset();
    bar->handleZoneClick (PresetBar::Save);
    EXPECT_TRUE (noDialogOpen());
    EXPECT_EQ (numPresets(), 11);
    EXPECT_FALSE (userPresetFile().exists());
}

TEST_F (PresetBarTest, PromptsProposeTheirDefaultNames)
{
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
        PresetBar::Zone zone;
        const char* title;
        const char* message;
        const char* proposal;
    };

    // The setUps run one after another on the same fixture, but each one sets the current preset
    // itself, so every proposal depends only on its own case. A factory name gets " (User)", a
    // user name is proposed as it is, no preset proposes nothing, and COPY appends " (Copy)" even
    // to the empty name.
    const Case cases[] = {
        { "SAVE AS on a factory preset", [this] { manager->loadPreset (5); }, PresetBar::SaveAs,
          "Save As New Preset", "Preset name:", "Arena Monster (User)" },
        { "SAVE AS on a user preset", [this] { manager->saveAsNew ("Night Shift"); }, PresetBar::SaveAs,
          "Save As New Preset", "Preset name:", "Night Shift" },
        { "SAVE AS without a current preset", [this] { openWithoutCurrentPreset(); }, PresetBar::SaveAs,
          "Save As New Preset", "Preset name:", "" },
        { "COPY of a factory preset", [this] { manager->loadPreset (4); }, PresetBar::Copy, "Copy Preset",
          "New preset name:", "Crypt Slap (Copy)" },
        { "COPY without a current preset", [this] { openWithoutCurrentPreset(); }, PresetBar::Copy, "Copy Preset",
          "New preset name:", " (Copy)" },
    };

    for (const auto& c : cases)
    {
        c.setUp();
        bar->handleZoneClick (c.zone);

        auto* window = openAlert (*bar);
        ASSERT_NE (window, nullptr) << c.what;
        EXPECT_EQ (window->getName(), c.title) << c.what;
        EXPECT_EQ (window->getDescription(), juce::String (c.title) + ". " + c.message) << c.what;
        EXPECT_EQ (window->getTextEditorContents ("name"), c.proposal) << c.what;

        // Cancel adds nothing, so a later case's user presets are only those its own setUp saved.
        window->triggerButtonClick ("Cancel");
        ASSERT_TRUE (dialogsAnswered()) << c.what;
        // After the answer the bar no longer holds the dialog.
        EXPECT_EQ (bar->getOpenDialog(), nullptr) << c.what << ": the window is deleted";
    }
}

// Names need not be unique. SAVE AS on a user preset proposes its own name, and OK adds a second
// preset under that name at index 11 + 1 = 12.
TEST_F (PresetBarTest, SaveAsOnAUserPresetAddsASecondPresetOfTheSameName)
{
    manager->saveAsNew ("Night Shift");
    bar->handleZoneClick (PresetBar::SaveAs);
    auto* window = openAlert (*bar);
    ASSERT_NE (window, nullptr);
    window->triggerButtonClick ("OK");
    ASSERT_TRUE (dialogsAnswered());

    ASSERT_EQ (manager->userPresets.size(), 2u);
    EXPECT_EQ (manager->userPresets[0].name, "Night Shift");
    EXPECT_EQ (manager->userPresets[1].name, "Night Shift");
    EXPECT_EQ (manager->currentIndex, 12);
}

TEST_F (PresetBarTest, PromptNamesAreTrimmedAndBlankOrCancelledNamesDoNothing)
{
    struct Case
    {
        juce::String typed;
        juce::String button;
        juce::String saved; // empty: nothing is added
    };

    // A name keeps only what the preset files can carry, then loses its blanks at either end.
    const auto c0 = [] (int c) { return juce::String::charToString (static_cast<juce::juce_wchar> (c)); };
    // For example, c0 (1) + " Lead" + c0 (0x1f) + " Vox " + c0 (0xfffe) loses its three special
    // characters, leaving " Lead Vox ", and is then trimmed to "Lead Vox". When nothing or only
    // blanks remain, nothing is saved.
    const Case cases[] = {
        { "  Lead Vox \t", "OK", "Lead Vox" },
        { "    ", "OK", {} },
        { "", "OK", {} },
        { "Never Saved", "Cancel", {} },
        { c0 (1) + " Lead" + c0 (0x1f) + " Vox " + c0 (0xfffe), "OK", "Lead Vox" },
        { juce::String (juce::CharPointer_UTF8 ("Half\xED\xA0\x80Moon")), "OK", "Half" + c0 (0xfffd) + "Moon" },
        { c0 (1) + c0 (2), "OK", {} },
    };

    for (const auto& c : cases)
    {
        // Counted per case, because each confirmed name adds one preset to those before it.
        const auto before = manager->userPresets.size();
        bar->handleZoneClick (PresetBar::SaveAs);
        auto* window = openAlert (*bar);
        ASSERT_NE (window, nullptr);
        answerPrompt (*window, c.typed, c.button);
        ASSERT_TRUE (dialogsAnswered());

        if (c.saved.isEmpty())
        {
            EXPECT_EQ (manager->userPresets.size(), before) << "\"" << c.typed << "\" with " << c.button;
        }
        else
        {
            ASSERT_EQ (manager->userPresets.size(), before + 1);
            EXPECT_EQ (manager->userPresets.back().name, c.saved);
        }
    }
    // A cancelled name never reaches the file.
    EXPECT_FALSE (userFileHolds ("Never Saved"));
}

TEST_F (PresetBarTest, ANamePastedIntoThePromptIsCleanedOfWhatThePresetFilesCannotCarry)
{
    bar->handleZoneClick (PresetBar::SaveAs);
    auto* window = openAlert (*bar);
    ASSERT_NE (window, nullptr);
    auto* field = window->getTextEditor ("name");
    ASSERT_NE (field, nullptr);

    // The clipboard is shared with every other program, which may hold it for a moment or put
    // something else on it: a paste that found it so is made again, until the name has arrived.
    const auto name = "Bell" + juce::String::charToString (1) + "Tone";
    // Each try selects all before pasting, so a repeated paste replaces the field's text instead
    // of adding to it. The field keeps the control character as pasted, and cleaning happens only
    // on confirmation.
    ASSERT_TRUE (pumpUntil ([field, &name]
                            {
                                juce::SystemClipboard::copyTextToClipboard (name);
                                field->selectAll();
                                field->paste();
                                return field->getText() == name;
                            }))
        << "the paste did not arrive: the field holds \"" << field->getText() << "\"";
    pressKey (*window, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (dialogsAnswered()) << "Return confirms";

    ASSERT_FALSE (manager->userPresets.empty());
    // Confirming with Return stores the pasted name without its control character.
    EXPECT_EQ (manager->userPresets.back().name, "BellTone");
    EXPECT_TRUE (userFileHolds ("BellTone"));
}

TEST_F (PresetBarTest, CopyStoresTheStoredPresetUnderTheNewNameAndResetsTheLiveValues)
{
    // The stored value is read straight after loading, then the live value is changed, so the
    // copy's contents show which of the two COPY used.
    manager->loadPreset (4); // Crypt Slap
    const auto stored = paramValue (processor->apvts, "schlapp");
    setParam (processor->apvts, "schlapp", 0.05f);

    bar->handleZoneClick (PresetBar::Copy);
    auto* window = openAlert (*bar);
    ASSERT_NE (window, nullptr);
    window->triggerButtonClick ("OK");
    ASSERT_TRUE (dialogsAnswered());

    // COPY adds a user preset and makes it current, leaves factory preset 4 a factory preset, and
    // puts the live settings back to the stored preset's values.
    EXPECT_EQ (manager->currentPresetName(), "Crypt Slap (Copy)");
    EXPECT_TRUE (manager->isFactoryPreset (4));
    EXPECT_FALSE (manager->isFactoryPreset (manager->currentIndex));
    EXPECT_NEAR (paramValue (processor->apvts, "schlapp"), stored, 1e-6f) << "the live value returns to the stored one";
    EXPECT_TRUE (userFileHolds ("Crypt Slap (Copy)"));
}

TEST_F (PresetBarTest, CopyWithoutACurrentPresetStoresTheLiveSettings)
{
    // With no current preset there is no stored preset to copy, so the live settings are stored.
    // Reloading after moving widen to 0.9 brings back 0.33.
    openWithoutCurrentPreset();
    setParam (processor->apvts, "widen", 0.33f);

    bar->handleZoneClick (PresetBar::Copy);
    auto* window = openAlert (*bar);
    ASSERT_NE (window, nullptr);
    answerPrompt (*window, "Live Copy", "OK");
    ASSERT_TRUE (dialogsAnswered());

    ASSERT_EQ (manager->currentPresetName(), "Live Copy");
    setParam (processor->apvts, "widen", 0.9f);
    manager->loadPreset (manager->currentIndex);
    EXPECT_NEAR (paramValue (processor->apvts, "widen"), 0.33f, 1e-6f);
}

//==============================================================================
TEST_F (PresetBarTest, TheNamePromptIsDrivenFromTheKeyboard)
{
    bar->handleZoneClick (PresetBar::SaveAs);
    auto* window = openAlert (*bar);
    ASSERT_NE (window, nullptr);
    auto* field = window->getTextEditor ("name");

    // The field has the focus with the whole proposal selected, so typing replaces it.
    ASSERT_TRUE (window->isShowing());
    // The field has the focus with its whole text selected, so the first typed character replaces
    // the proposal.
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), field);
    EXPECT_EQ (field->getHighlightedText(), field->getText());

    typeText (*window, "Stage Voice");
    EXPECT_EQ (field->getText(), "Stage Voice");
    pressKey (*window, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (dialogsAnswered()) << "Return confirms";

    EXPECT_EQ (manager->currentPresetName(), "Stage Voice");
    EXPECT_TRUE (userFileHolds ("Stage Voice")) << "the user preset is in the file";
}

TEST_F (PresetBarTest, EscapeCancelsTheNamePrompt)
{
    bar->handleZoneClick (PresetBar::SaveAs);
    auto* window = openAlert (*bar);
    ASSERT_NE (window, nullptr);
    // Text typed before Escape is discarded, and no user preset is added.
    typeText (*window, "Dropped");
    pressKey (*window, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (dialogsAnswered());
    EXPECT_TRUE (manager->userPresets.empty());
}

//==============================================================================
TEST_F (PresetBarTest, DeleteAsksWithTheNameInQuotesAndReturnDeletesEscapeKeeps)
{
    addTwoUserPresets();
    // Index 11 is the first user preset. The confirmation quotes its name and uses the bar's
    // dialog look.
    manager->loadPreset (11); // User One

    bar->handleZoneClick (PresetBar::Delete);
    auto* window = openAlert (*bar);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Delete Preset");
    EXPECT_EQ (window->getDescription(), "Delete Preset. Delete \"User One\"? This cannot be undone.");
    EXPECT_EQ (&window->getLookAndFeel(), &PresetBarProbe::dialogLook (*bar));

    // Escape keeps the preset. The prompt is then opened again and Return deletes it, from both
    // the list and the file.
    pressKey (*window, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (dialogsAnswered());
    EXPECT_EQ (manager->userPresets.size(), 2u) << "Escape keeps the preset";

    bar->handleZoneClick (PresetBar::Delete);
    window = openAlert (*bar);
    ASSERT_NE (window, nullptr);
    pressKey (*window, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (dialogsAnswered());

    ASSERT_EQ (manager->userPresets.size(), 1u) << "Return deletes";
    EXPECT_EQ (manager->userPresets[0].name, "User Two");
    EXPECT_FALSE (userFileHolds ("User One"));
}

TEST_F (PresetBarTest, DeleteOpensNothingOnAFactoryPresetOrWithoutACurrentPreset)
{
    addTwoUserPresets();
    // Index 3 is a factory preset, so DELETE opens nothing. With no current preset it opens
    // nothing either, and both user presets remain.
    manager->loadPreset (3);
    bar->handleZoneClick (PresetBar::Delete);
    EXPECT_TRUE (noDialogOpen()) << "factory presets cannot be deleted";

    openWithoutCurrentPreset();
    bar->handleZoneClick (PresetBar::Delete);
    EXPECT_TRUE (noDialogOpen()) << "nothing to delete";
    EXPECT_EQ (manager->userPresets.size(), 2u);
}

//==============================================================================
TEST_F (PresetBarTest, SnapshotsCaptureOnTheInactiveSlotAndRecallOnTheActiveOne)
{
    // A press on a slot that is not active captures the live settings into it and makes it active.
    // A press on the active slot recalls it. Traced: A takes 0.2; A again brings 0.6 back to 0.2;
    // B takes 0.7; B again brings 0.9 back to 0.7; A, now inactive, takes 0.4; A again brings 0.0
    // back to 0.4.
    const auto gate = [this] { return paramValue (processor->apvts, "gate"); };

    setParam (processor->apvts, "gate", 0.2f);
    bar->handleZoneClick (PresetBar::SlotA);
    EXPECT_EQ (PresetBarProbe::activeSlot (*bar), 0) << "A captured and highlighted";
    // The captured text contains the state's type name, the same one the recall test checks stays
    // on the state.
    EXPECT_TRUE (PresetBarProbe::slot (*bar, 0).contains ("Brackenvox"));

    setParam (processor->apvts, "gate", 0.6f);
    bar->handleZoneClick (PresetBar::SlotA);
    EXPECT_NEAR (gate(), 0.2f, 1e-6f) << "pressing the active A brings the knob back";
    EXPECT_EQ (PresetBarProbe::activeSlot (*bar), 0);

    setParam (processor->apvts, "gate", 0.7f);
    bar->handleZoneClick (PresetBar::SlotB);
    EXPECT_EQ (PresetBarProbe::activeSlot (*bar), 1) << "B captured and highlighted";
    EXPECT_NEAR (gate(), 0.7f, 1e-6f);

    setParam (processor->apvts, "gate", 0.9f);
    bar->handleZoneClick (PresetBar::SlotB);
    EXPECT_NEAR (gate(), 0.7f, 1e-6f) << "pressing the active B recalls it";

    setParam (processor->apvts, "gate", 0.4f);
    bar->handleZoneClick (PresetBar::SlotA);
    EXPECT_EQ (PresetBarProbe::activeSlot (*bar), 0);
    EXPECT_NEAR (gate(), 0.4f, 1e-6f) << "A was not active: the live settings replace its snapshot";

    setParam (processor->apvts, "gate", 0.0f);
    bar->handleZoneClick (PresetBar::SlotA);
    EXPECT_NEAR (gate(), 0.4f, 1e-6f) << "A now holds the settings taken at the last press";
}

TEST_F (PresetBarTest, RecallLeavesTheCurrentPresetAndNameAlone)
{
    // Preset 6 is captured in A and preset 7 is loaded. Recalling A restores the sound and the
    // current-preset property it carried, but the current index and the name box stay on preset 7.
    manager->loadPreset (6);
    bar->handleZoneClick (PresetBar::SlotA);
    manager->loadPreset (7);
    bar->handleZoneClick (PresetBar::SlotA); // recall the Garage Demon sound

    EXPECT_EQ (manager->currentIndex, 7);
    EXPECT_EQ (PresetBarProbe::nameBox (*bar).name, "Trailer Voice");
    EXPECT_EQ (processor->apvts.state.getProperty (PresetManager::kCurrentPresetProperty).toString(), "Garage Demon")
        << "the snapshot brings back the name it carried";
}

TEST_F (PresetBarTest, RecallAppliesOnlySnapshotsOfThisPluginsState)
{
    struct Case
    {
        const char* what;
        juce::String text;
    };

    // Slot text whose root is another document, or which does not parse, is ignored on recall.
    const Case cases[] = {
        { "another document", "<VelloranPreset name=\"X\"><PARAM id=\"gate\" value=\"0.9\"/></VelloranPreset>" },
        { "text that does not parse", "<Brackenvox" },
    };

    for (const auto& c : cases)
    {
        const auto before = paramValue (processor->apvts, "gate");
        // The slot is written and made active directly, so the next press on B is a recall rather
        // than a capture.
        PresetBarProbe::slot (*bar, 1) = c.text;
        PresetBarProbe::setActiveSlot (*bar, 1);

        bar->handleZoneClick (PresetBar::SlotB);
        // The state keeps its type and the parameter keeps its value, while the slot stays active.
        EXPECT_EQ (processor->apvts.state.getType().toString(), "Brackenvox") << c.what;
        EXPECT_EQ (paramValue (processor->apvts, "gate"), before) << c.what;
        EXPECT_EQ (PresetBarProbe::activeSlot (*bar), 1) << c.what;
    }
}

TEST_F (PresetBarTest, ANewWindowStartsWithEmptyUnhighlightedSlots)
{
    // Slots belong to the window: after it is closed and reopened both are empty and neither is
    // active.
    bar->handleZoneClick (PresetBar::SlotA);
    bar->handleZoneClick (PresetBar::SlotB);
    closeWindow();
    openWindow();

    EXPECT_EQ (PresetBarProbe::activeSlot (*bar), -1);
    EXPECT_TRUE (PresetBarProbe::slot (*bar, 0).isEmpty());
    EXPECT_TRUE (PresetBarProbe::slot (*bar, 1).isEmpty());

    setParam (processor->apvts, "gate", 0.3f);
    // On the fresh window the first press captures 0.3, and the second press recalls it over 0.8.
    bar->handleZoneClick (PresetBar::SlotB);
    setParam (processor->apvts, "gate", 0.8f);
    EXPECT_EQ (PresetBarProbe::activeSlot (*bar), 1) << "the first press captures";
    bar->handleZoneClick (PresetBar::SlotB);
    EXPECT_NEAR (paramValue (processor->apvts, "gate"), 0.3f, 1e-6f);
}

//==============================================================================
TEST (PresetBarExportName, ProposesAPlainFileInTheDocumentsFolder)
{
    // The folder is only used to build paths, so it need not exist.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("docs");

    struct Case
    {
        juce::String presetName;
        juce::String fileName;
    };

    // Path separators, dots, control characters and characters not allowed in file names are
    // removed, the ends are trimmed and ".vlpreset" is appended. For example, "  Odd <Name>?
    // \"1|2\"*  " becomes "Odd Name 12.vlpreset", while parentheses survive.
    const Case cases[] = {
        { "Arena Monster", "Arena Monster.vlpreset" },
        { "", ".vlpreset" },
        { "../../.ssh/id_rsa", "sshid_rsa.vlpreset" },
        { "..", ".vlpreset" },
        { "C:\\Windows\\evil", "CWindowsevil.vlpreset" },
        { "Night\nRider\t\x7f", "NightRider.vlpreset" },
        { "Wait...", "Wait.vlpreset" },
        { "  Odd <Name>? \"1|2\"*  ", "Odd Name 12.vlpreset" },
        { "Night (2)", "Night (2).vlpreset" },
    };

    for (const auto& c : cases)
    {
        const auto file = ExportFileName::proposal (folder, c.presetName);
        // Whatever the preset name, the proposal's parent must be the given folder and its name
        // must never contain "..".
        EXPECT_EQ (file.getParentDirectory(), folder) << "\"" << c.presetName << "\" leaves the folder: " << file.getFullPathName();
        EXPECT_EQ (file.getFileName(), c.fileName) << "preset \"" << c.presetName.replace ("\n", "\\n") << "\"";
        EXPECT_FALSE (file.getFileName().contains ("..")) << file.getFileName();
    }
}
