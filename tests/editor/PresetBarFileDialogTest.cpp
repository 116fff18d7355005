// IMPORT and EXPORT through the framework's own file dialog, their failure boxes (and the box of
// a change the user preset file did not take), and dialogs that are still open when the plug-in
// window closes.
#include "PresetBarProbe.h"
#include "presets/PresetExchange.h"
#include "presets/UserPresetList.h"
#include "support/ExchangeFile.h"
#include "support/HostileDocuments.h"

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

using namespace presetbar_test;

namespace
{
// Searches depth-first in child order and tests each child before descending into it. It returns
// the first component of Type that matches, or nullptr when none does.
template <typename Type>
Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && matches (*typed))
            return typed;
        if (auto* found = findChild<Type> (*child, matches))
            return found;
    }
    return nullptr;
}

// The file dialog that IMPORT or EXPORT opened, settled.
juce::FileChooserDialogBox* openFileDialog()
{
    // EXPECT is used rather than ASSERT, because an ASSERT cannot return a value from a function
    // that returns a pointer. On failure the failure is still recorded, the pointer returned is
    // then nullptr, and every caller stops on ASSERT_NE.
    EXPECT_TRUE (pumpUntil ([] { return modal<juce::FileChooserDialogBox>() != nullptr; })) << "no file dialog opened";
    return settled (modal<juce::FileChooserDialogBox>());
}

// Looks only among the direct children of the first FileBrowserComponent found, and takes the
// first TextEditor there. Returns nullptr if the dialog has no browser or the browser has no such
// field.
juce::TextEditor* fileNameField (juce::FileChooserDialogBox& dialog)
{
    auto* browser = findChild<juce::FileBrowserComponent> (dialog, [] (auto&) { return true; });
    if (browser == nullptr)
        return nullptr;
    for (auto* child : browser->getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;
    return nullptr;
}

// Types a file name into the dialog and presses its Save or Open button.
void chooseFile (juce::FileChooserDialogBox& dialog, const juce::String& fileName)
{
    // ASSERT in a void helper returns only from this helper, so the calling test continues unless
    // it checks for fatal failures.
    auto* field = fileNameField (dialog);
    ASSERT_NE (field, nullptr);
    // The true argument sends the text-change message, so the dialog re-evaluates the typed name
    // before the wait below.
    field->setText (fileName, true);

    // "Save" matches the EXPORT dialog and "Open" matches the IMPORT dialog, so one helper serves
    // both.
    auto* ok = findChild<juce::TextButton> (dialog, [] (juce::TextButton& b)
                                            { return b.getButtonText() == "Save" || b.getButtonText() == "Open"; });
    ASSERT_NE (ok, nullptr);
    // The button may enable only after events are pumped. A name the dialog rejects times out
    // here, and the message shows what the field really holds.
    ASSERT_TRUE (pumpUntil ([ok] { return ok->isEnabled(); }))
        << "the dialog does not accept \"" << fileName << "\"; its field holds \"" << field->getText() << "\"";
    ok->triggerClick();
}

void cancelFileDialog (juce::FileChooserDialogBox& dialog)
{
    auto* cancel = findChild<juce::TextButton> (dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Cancel"; });
    ASSERT_NE (cancel, nullptr);
    cancel->triggerClick();
}

// The failure box with the given title, once it shows; it is closed again before returning.
::testing::AssertionResult failureBoxShown (const juce::String& title, const juce::String& message)
{
    // Returns an AssertionResult instead of asserting, so callers can add context with << and keep
    // going to check what the failed change left behind.
    if (! pumpUntil ([] { return modal<juce::AlertWindow>() != nullptr; }))
        return ::testing::AssertionFailure() << "no message box opened";

    // The name, text and look are read before exitModalState; after that call the pointer is not
    // used again.
    auto* box = modal<juce::AlertWindow>();
    const auto name = box->getName();
    const auto description = box->getDescription();
    // Compares object addresses: the box must use the framework's default LookAndFeel instance,
    // not any look the bar set.
    const auto defaultLook = &box->getLookAndFeel() == &juce::LookAndFeel::getDefaultLookAndFeel();
    box->exitModalState (0);
    // When dialogsAnswered fails, its result is returned with a note appended, so its own
    // explanation is kept.
    if (auto answered = dialogsAnswered(); ! answered)
        return answered << " (the message box did not close)";

    // The description must be the title, a full stop, and the message. For example, "Export
    // Failed" and "Could not write preset file." give "Export Failed. Could not write preset
    // file."
    if (name != title || description != title + ". " + message)
        return ::testing::AssertionFailure() << "the box says \"" << description << "\"";
    if (! defaultLook)
        return ::testing::AssertionFailure() << "the box does not use the framework's default look";
    return ::testing::AssertionSuccess();
}

// An exchange file in the documents folder, as EXPORT writes one.
juce::File exchangeFileInDocuments (const juce::String& fileName, const juce::String& presetName, const juce::String& state)
{
    // The file is returned even if writing failed; that failure is recorded by the EXPECT, and
    // later steps then report what follows from it.
    const auto file = documents().getChildFile (fileName);
    EXPECT_TRUE (writeExchangeFile (file, presetName, state));
    return file;
}

juce::String rootOf (const juce::File& file)
{
    // Returns an empty string for a file that does not parse as XML, so a comparison fails instead
    // of dereferencing null.
    const auto xml = juce::XmlDocument::parse (file);
    return xml != nullptr ? xml->getTagName() : juce::String();
}
} // namespace

class PresetBarFileDialogTest : public PresetBarTest
{
protected:
    // Deletes only the files directly in documents, not its subfolders, so exchange files from
    // earlier tests cannot satisfy this test's existence checks.
    void SetUp() override
    {
        PresetBarTest::SetUp();
        for (const auto& f : documents().findChildFiles (juce::File::findFiles, false))
            f.deleteFile();
    }
};

//==============================================================================
TEST_F (PresetBarFileDialogTest, ExportProposesThePresetNameWithTheFieldFocusedAndReturnSaves)
{
    // Preset 5 is the one whose name the dialog must propose, "Arena Monster".
    manager->loadPreset (5);
    bar->handleZoneClick (PresetBar::Export);

    auto* dialog = openFileDialog();
    ASSERT_NE (dialog, nullptr) << "EXPORT opens the save dialog";
    EXPECT_EQ (dialog->getName(), "Export Preset");
    auto* field = fileNameField (*dialog);
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "Arena Monster.vlpreset");

    ASSERT_TRUE (dialog->isShowing());
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), field) << "the file name field has the focus";
    EXPECT_EQ (field->getHighlightedText(), field->getText()) << "the name is selected";

    // The whole proposed name is selected, so typing replaces it instead of appending to it.
    typeText (*dialog, "Stadium");
    EXPECT_EQ (field->getText(), "Stadium");
    // Return presses the default button. The written file is named from the field, but its name
    // attribute is still the preset's own name.
    pressKey (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (dialogsAnswered());

    const auto written = documents().getChildFile ("Stadium.vlpreset");
    ASSERT_TRUE (written.existsAsFile()) << "the extension is added to a name typed without it";
    EXPECT_EQ (rootOf (written), "VelloranPreset");
    EXPECT_EQ (juce::XmlDocument::parse (written)->getStringAttribute ("name"), "Arena Monster");
}

TEST_F (PresetBarFileDialogTest, ExportWritesTheVlpresetExtension)
{
    struct Case
    {
        juce::String typed;
        juce::String written;
        const char* what;
    };

    // The extension check ignores case: ".VLPRESET" is kept, while ".txt" is replaced rather than
    // having ".vlpreset" appended to it.
    const Case cases[] = {
        { "Plain", "Plain.vlpreset", "added when missing" },
        { "Other.txt", "Other.vlpreset", "replaces another extension" },
        { "Loud.VLPRESET", "Loud.VLPRESET", "kept in capitals" },
        { "Kept.vlpreset", "Kept.vlpreset", "kept as typed" },
    };

    // Each case opens a fresh dialog, and files from earlier cases stay in documents. The two
    // checks after the loop therefore also cover names that no case may have created.
    for (const auto& c : cases)
    {
        bar->handleZoneClick (PresetBar::Export);
        auto* dialog = openFileDialog();
        ASSERT_NE (dialog, nullptr) << c.what;
        chooseFile (*dialog, c.typed);
        ASSERT_TRUE (dialogsAnswered()) << c.what;

        EXPECT_TRUE (documents().getChildFile (c.written).existsAsFile()) << c.what << ": \"" << c.typed << "\"";
        EXPECT_EQ (rootOf (documents().getChildFile (c.written)), "VelloranPreset") << c.what;
    }

    EXPECT_FALSE (documents().getChildFile ("Plain").exists());
    EXPECT_FALSE (documents().getChildFile ("Other.txt").exists());
}

TEST_F (PresetBarFileDialogTest, ExportOfAnImportedNameStaysInTheDocumentsFolder)
{
    // An imported preset named like a path.
    ASSERT_TRUE (manager->importPreset (exchangeFileInDocuments ("source.vlpreset", "../../escape/me", manager->captureXml())));

    bar->handleZoneClick (PresetBar::Export);
    auto* dialog = openFileDialog();
    ASSERT_NE (dialog, nullptr);
    // Slashes and dots are dropped from the preset name: "../../escape/me" becomes "escapeme". The
    // proposal is thus a plain file name inside the documents folder.
    EXPECT_EQ (fileNameField (*dialog)->getText(), "escapeme.vlpreset");
    EXPECT_EQ (dialog->getName(), "Export Preset");

    // Only cancelling is tested here; the file must not exist afterwards.
    cancelFileDialog (*dialog);
    ASSERT_TRUE (dialogsAnswered());
    EXPECT_FALSE (documents().getChildFile ("escapeme.vlpreset").exists()) << "a cancelled dialog writes nothing";
}

TEST_F (PresetBarFileDialogTest, ExportOfA300CharacterNameProposesAFileThatIsWritten)
{
    // The characters cycle a to z for 300 characters, all single bytes. The proposal is cut to the
    // first 246 of them plus ".vlpreset", 255 bytes in all, while the written file still carries
    // the full 300-character name.
    juce::String name;
    for (int i = 0; i < 300; ++i)
        name << juce::String::charToString (juce::juce_wchar ('a' + i % 26));
    manager->saveAsNew (name);

    bar->handleZoneClick (PresetBar::Export);
    auto* dialog = openFileDialog();
    ASSERT_NE (dialog, nullptr);
    const auto proposed = fileNameField (*dialog)->getText();
    EXPECT_EQ (proposed, name.substring (0, 246) + ".vlpreset");

    pressKey (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (dialogsAnswered()) << "the proposed name was not accepted (or a failure box is open)";

    const auto written = documents().getChildFile (proposed);
    ASSERT_TRUE (written.existsAsFile()) << "nothing written as " << proposed;
    EXPECT_EQ (juce::XmlDocument::parse (written)->getStringAttribute ("name"), name) << "the file keeps the whole name";
}

TEST_F (PresetBarFileDialogTest, ExportWithoutACurrentPresetProposesOnlyTheExtensionAndFails)
{
    // With no current preset, the proposal is the extension alone. Accepting it must show the
    // export failure box and must leave no file named ".vlpreset".
    openWithoutCurrentPreset();
    bar->handleZoneClick (PresetBar::Export);

    auto* dialog = openFileDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (fileNameField (*dialog)->getText(), ".vlpreset");
    chooseFile (*dialog, ".vlpreset");

    EXPECT_TRUE (failureBoxShown ("Export Failed", "Could not write preset file."));
    EXPECT_FALSE (documents().getChildFile (".vlpreset").exists());
}

TEST_F (PresetBarFileDialogTest, ExportToAFolderThatCannotBeWrittenShowsTheFailureBox)
{
    bar->handleZoneClick (PresetBar::Export);
    auto* dialog = openFileDialog();
    ASSERT_NE (dialog, nullptr);
    // A relative name whose folder does not exist under documents, so the write fails after the
    // dialog has accepted it.
    chooseFile (*dialog, "missing-folder/x.vlpreset");

    EXPECT_TRUE (failureBoxShown ("Export Failed", "Could not write preset file."));
}

// A change that would make a file larger than its reader takes says so in its own box and
// changes nothing: SAVE AS and IMPORT into a user preset file that holds the most presets a file
// may, EXPORT of a preset whose stored state (an earlier version's) is too large for an exchange
// file.
TEST_F (PresetBarFileDialogTest, AChangeTooLargeForItsFileShowsItsFailureBoxWithTheReason)
{
    // The window is closed before the user preset file is replaced, so that the reopened window
    // reads the prepared file.
    closeWindow();
    // "Huge" carries a state of more than 5 MB, and the loop pads the list to exactly kMaxPresets
    // entries. SAVE AS and IMPORT, each adding one preset, therefore both go over the limit named
    // in tooMany.
    UserPresetList::Presets list { { "Huge", "<Brackenvox big='" + juce::String::repeatedString ("x", 5 * 1024 * 1024) + "'/>" } };
    for (int i = 1; i < UserPresetList::kMaxPresets; ++i)
        list.push_back ({ "p" + juce::String (i), "s" });
    const auto full = UserPresetList::documentOf (list);
    userPresetFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (userPresetFile().replaceWithData (full.getData(), full.getSize()));
    openWindow();
    // The first index after the factory presets is the first user preset, which is "Huge".
    manager->loadPreset (static_cast<int> (manager->factoryPresets.size())); // "Huge"
    const auto tooMany = "Could not write " + userPresetFile().getFullPathName() + ": the preset file would hold more than 99999 presets.";

    bar->handleZoneClick (PresetBar::SaveAs);
    ASSERT_TRUE (pumpUntil ([this] { return bar->getOpenDialog() != nullptr; }));
    // OK accepts the proposed name; the save then fails on the preset count, not on the name.
    bar->getOpenDialog()->triggerButtonClick ("OK");
    ASSERT_TRUE (pumpUntil ([this] { return bar->getOpenDialog() == nullptr; }));
    EXPECT_TRUE (failureBoxShown ("Save Failed", tooMany)) << "SAVE AS";

    exchangeFileInDocuments ("imported.vlpreset", "Imported", manager->captureXml());
    bar->handleZoneClick (PresetBar::Import);
    auto* dialog = openFileDialog();
    ASSERT_NE (dialog, nullptr);
    chooseFile (*dialog, "imported.vlpreset");
    EXPECT_TRUE (failureBoxShown ("Import Failed", tooMany)) << "IMPORT";

    bar->handleZoneClick (PresetBar::Export);
    dialog = openFileDialog();
    ASSERT_NE (dialog, nullptr);
    chooseFile (*dialog, "huge.vlpreset");
    // EXPORT fails on size rather than count, because Huge's state alone is over the 4 MB named in
    // the message.
    EXPECT_TRUE (failureBoxShown ("Export Failed", "Could not write preset file: the preset file would be larger than 4 MB.")) << "EXPORT";
    EXPECT_FALSE (documents().getChildFile ("huge.vlpreset").exists());

    // Byte-for-byte equality proves that none of the three failed changes wrote a partial file.
    // The list size and the current name prove nothing changed in memory either.
    juce::MemoryBlock after;
    ASSERT_TRUE (userPresetFile().loadFileAsData (after));
    EXPECT_TRUE (after == full) << "the user preset file changed";
    EXPECT_EQ (manager->userPresets.size(), list.size());
    EXPECT_EQ (manager->currentPresetName(), "Huge");
}

//==============================================================================
TEST_F (PresetBarFileDialogTest, ImportOfAGoodFileMakesItCurrentWithoutChangingTheSound)
{
    // The exported copy holds Shared's state. Loading preset 8 and moving "tone" makes the live
    // state differ from it, so an import that applied its state would show up in the comparison
    // below.
    manager->saveAsNew ("Shared");
    ASSERT_TRUE (manager->exportPreset (manager->currentIndex, documents().getChildFile ("shared.vlpreset")));
    manager->loadPreset (8);
    setParam (processor->apvts, "tone", 0.05f);
    const auto live = processor->apvts.copyState().toXmlString();

    bar->handleZoneClick (PresetBar::Import);
    auto* dialog = openFileDialog();
    ASSERT_NE (dialog, nullptr) << "IMPORT opens the open dialog";
    EXPECT_EQ (dialog->getName(), "Import Preset");
    chooseFile (*dialog, "shared.vlpreset");
    ASSERT_TRUE (dialogsAnswered());

    // "Shared" already exists, so the import is renamed "Shared (2)" and becomes current without
    // being marked modified.
    EXPECT_EQ (manager->currentPresetName(), "Shared (2)");
    EXPECT_FALSE (manager->modified);
    EXPECT_EQ (processor->apvts.copyState().toXmlString(), live) << "importing changes no parameter";
}

TEST_F (PresetBarFileDialogTest, ImportOfAFileThatIsNotAPresetShowsTheFailureBox)
{
    // Plain text, documents that could hang or crash the parser or make it read another file, a
    // FIFO, a link to a device, a file larger than the largest exchange file.
    const auto secret = documents().getChildFile ("secret.txt");
    // hostileDocuments is given this file's path, so any case that made the parser read it would
    // be caught.
    ASSERT_TRUE (secret.replaceWithText ("SECRETWORD"));
    auto texts = hostileDocuments ("VelloranPreset", secret.getFullPathName().toStdString());
    // Plain text is put first in the list of bad documents.
    texts.insert (texts.begin(), { "plain text", "this is not a preset" });

    const auto junk = documents().getChildFile ("junk.vlpreset");
    // hostileFiles is given a valid preset and the largest exchange file size along with the bad
    // documents.
    for (const auto& file : hostileFiles (texts, "<VelloranPreset name=\"N\" state=\"&lt;Brackenvox/&gt;\"/>", PresetExchange::kMaxFileBytes))
    {
        SCOPED_TRACE (file.what);
        // The previous case's file is removed first, so each case's make starts from an empty
        // path.
        junk.deleteFile();
        ASSERT_TRUE (file.make (junk));

        bar->handleZoneClick (PresetBar::Import);
        auto* dialog = openFileDialog();
        ASSERT_NE (dialog, nullptr);
        chooseFile (*dialog, "junk.vlpreset");

        EXPECT_TRUE (failureBoxShown ("Import Failed", "The file is not a valid Velloran preset."));
        // Every rejected file must leave the user list empty, not only the first one.
        EXPECT_TRUE (manager->userPresets.empty());
    }
    junk.deleteFile();
}

TEST_F (PresetBarFileDialogTest, AChangeTheUserPresetFileDidNotTakeShowsSaveFailedAndIsWrittenWithTheNextOne)
{
    struct Breakage
    {
        const char* what;
        // `breakIt` leaves things so that the next write of the user preset file fails, and
        // `mendIt` undoes that. `written` and `reason` give the path and reason the box must name.
        std::function<void()> breakIt; // leaves the user presets "Other" and "Mine" (current), in the file or still to be written
        std::function<void()> mendIt;
        juce::File written;             // the file the box names
        juce::String reason;
    };

    std::vector<Breakage> breakages {
        { "a read-only file",
          [this]
          {
              manager->saveAsNew ("Other");
              manager->saveAsNew ("Mine");
              userPresetFile().setReadOnly (true);
          },
          [] { userPresetFile().setReadOnly (false); }, userPresetFile(), "the file is read-only" },
    };
   #if ! JUCE_WINDOWS
    // Before, the new preset showed as saved and was gone once the host closed.
    const auto unmounted = TestEnvironment::home().getChildFile ("unmounted/presets.xml");
    // The user preset file becomes a symbolic link to a path whose folder is missing, so writing
    // through it fails until mendIt creates that folder.
    breakages.push_back ({ "a link into a folder that does not exist",
                           [this, unmounted]
                           {
                               userPresetFile().getParentDirectory().createDirectory();
                               symlink (unmounted.getFullPathName().toRawUTF8(), userPresetFile().getFullPathName().toRawUTF8());
                               manager->saveAsNew ("Other");
                               manager->saveAsNew ("Mine");
                           },
                           [unmounted] { unmounted.getParentDirectory().createDirectory(); }, unmounted,
                           "the folder it goes in does not exist" });
   #endif

    // Answers the prompt or confirmation the last press opened, and waits until it is gone.
    const auto confirm = [this] (const juce::String& button)
    {
        // Waits for the prompt or confirmation to open, answers it with the given button, and
        // waits for it to close before the action continues.
        ASSERT_TRUE (pumpUntil ([this] { return bar->getOpenDialog() != nullptr; }));
        ASSERT_NE (openAlert (*bar), nullptr);
        bar->getOpenDialog()->triggerButtonClick (button);
        ASSERT_TRUE (pumpUntil ([this] { return bar->getOpenDialog() == nullptr; }));
    };

    struct Action
    {
        const char* what;
        std::function<void()> press;
        const char* fileHoldsLater; // once the file takes changes again and "Next" is saved
    };

    // `fileHoldsLater` lists the file's preset names once it takes writes again and "Next" has
    // been saved. For example, DELETE removes the current preset "Mine", leaving "Other, Next".
    const Action actions[] = {
        { "SAVE", [this] { setParam (processor->apvts, "gate", 0.77f); bar->handleZoneClick (PresetBar::Save); }, "Other, Mine, Next" },
        { "SAVE AS", [&] { bar->handleZoneClick (PresetBar::SaveAs); confirm ("OK"); }, "Other, Mine, Mine, Next" },
        { "COPY", [&] { bar->handleZoneClick (PresetBar::Copy); confirm ("OK"); }, "Other, Mine, Mine (Copy), Next" },
        { "DELETE", [&] { bar->handleZoneClick (PresetBar::Delete); confirm ("Delete"); }, "Other, Next" },
        { "IMPORT",
          [this]
          {
              exchangeFileInDocuments ("imported.vlpreset", "Imported", manager->captureXml());
              bar->handleZoneClick (PresetBar::Import);
              auto* dialog = openFileDialog();
              ASSERT_NE (dialog, nullptr);
              chooseFile (*dialog, "imported.vlpreset");
          },
          "Other, Mine, Imported, Next" },
    };

    // Every action runs against every breakage from a fresh start. Read-only is cleared before the
    // delete so that the delete can succeed, and the written file's folder is removed so that the
    // link case starts with its target missing again.
    for (const auto& breakage : breakages)
    {
        for (const auto& action : actions)
        {
            const auto what = juce::String (action.what) + " with " + breakage.what;
            closeWindow();
            userPresetFile().setReadOnly (false);
            userPresetFile().deleteFile();
            breakage.written.getParentDirectory().deleteRecursively();
            openWindow();
            breakage.breakIt();

            action.press();
            // The box must name the file that actually failed; for the link case that is the
            // link's target, not the link.
            EXPECT_TRUE (failureBoxShown ("Save Failed", "Could not write " + breakage.written.getFullPathName() + ": " + breakage.reason + "."))
                << what;

            // The change stays in the list and is written with the next change the file takes.
            breakage.mendIt();
            EXPECT_TRUE (manager->saveAsNew ("Next").wasOk()) << what;
            juce::StringArray names;
            // A file that does not parse leaves names empty, so the comparison below fails.
            if (const auto xml = juce::XmlDocument::parse (breakage.written))
                for (auto* preset : xml->getChildIterator())
                    names.add (preset->getStringAttribute ("name"));
            EXPECT_EQ (names.joinIntoString (", "), juce::String (action.fileHoldsLater)) << what;
            // A change that was written must not open a box of its own.
            EXPECT_TRUE (noDialogOpen()) << what << ": a box for a change that was written";
        }
    }
}

TEST_F (PresetBarFileDialogTest, ACancelledImportDoesNothing)
{
    // Cancelling IMPORT adds no preset and leaves the current index at 0.
    bar->handleZoneClick (PresetBar::Import);
    auto* dialog = openFileDialog();
    ASSERT_NE (dialog, nullptr);
    cancelFileDialog (*dialog);
    ASSERT_TRUE (dialogsAnswered());
    EXPECT_TRUE (manager->userPresets.empty());
    EXPECT_EQ (manager->currentIndex, 0);
}

TEST_F (PresetBarFileDialogTest, ANewChooserReplacesTheLastOne)
{
    bar->handleZoneClick (PresetBar::Import);
    auto* dialog = openFileDialog();
    ASSERT_NE (dialog, nullptr);
    // The chooser object stays with the bar after its dialog closes. The next EXPORT only has to
    // leave some chooser in place, not the same one.
    const auto* first = bar->getFileChooser();
    cancelFileDialog (*dialog);
    ASSERT_TRUE (dialogsAnswered());
    EXPECT_EQ (bar->getFileChooser(), first) << "the finished chooser stays with the bar";

    bar->handleZoneClick (PresetBar::Export);
    ASSERT_NE (openFileDialog(), nullptr);
    EXPECT_NE (bar->getFileChooser(), nullptr);
}

//==============================================================================
// The host closes the plug-in window while a dialog is open: its answer reaches neither the
// destroyed bar nor the destroyed manager.
TEST_F (PresetBarFileDialogTest, APromptAnsweredAfterTheBarWentReachesNothing)
{
    // The SafePointer turns null once the prompt is deleted, so each later use is guarded.
    bar->handleZoneClick (PresetBar::SaveAs);
    juce::Component::SafePointer<juce::AlertWindow> window (openAlert (*bar));
    ASSERT_NE (window, nullptr);
    typeText (*window, "Ghost");

    // Only the bar is destroyed. A name that still reached the manager would appear in
    // userPresets.
    bar.reset(); // the manager stays, so an answer that got through would show in its list

    if (window != nullptr)
    {
        EXPECT_EQ (&window->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel())
            << "the window no longer uses the destroyed bar's look";
        // Return and OK are both tried, so that every way of answering the prompt is covered.
        pressKey (*window, juce::KeyPress (juce::KeyPress::returnKey));
        window->triggerButtonClick ("OK");
    }

    // The prompt must be deleted, not merely left hidden.
    ASSERT_TRUE (pumpUntil ([&window] { return window == nullptr; })) << "the prompt is deleted";
    EXPECT_TRUE (noDialogOpen());
    EXPECT_TRUE (manager->userPresets.empty()) << "the name reached the manager";
    EXPECT_FALSE (userPresetFile().exists()) << "nothing was saved";
}

TEST_F (PresetBarFileDialogTest, APromptAnsweredAfterTheWindowClosedChangesNothing)
{
    bar->handleZoneClick (PresetBar::Copy);
    juce::Component::SafePointer<juce::AlertWindow> window (openAlert (*bar));
    ASSERT_NE (window, nullptr);

    // Closing the window destroys the bar and its prompt's owner. The only check on saving is that
    // no user preset file was written.
    closeWindow();
    if (window != nullptr)
    {
        pressKey (*window, juce::KeyPress (juce::KeyPress::returnKey));
        window->triggerButtonClick ("OK");
    }

    ASSERT_TRUE (pumpUntil ([&window] { return window == nullptr; })) << "the prompt is deleted";
    EXPECT_TRUE (noDialogOpen());
    EXPECT_FALSE (userPresetFile().exists()) << "nothing was saved";
}

TEST_F (PresetBarFileDialogTest, ADeleteConfirmedAfterTheWindowClosedDeletesNothing)
{
    manager->saveAsNew ("Keep Me");
    bar->handleZoneClick (PresetBar::Delete);
    juce::Component::SafePointer<juce::AlertWindow> window (modal<juce::AlertWindow>());
    ASSERT_NE (window, nullptr);

    // Only the bar goes. The manager is then closed and reopened so that the count is read back
    // from the file as well as from memory.
    bar.reset();
    if (window != nullptr)
        window->triggerButtonClick ("Delete");

    ASSERT_TRUE (pumpUntil ([&window] { return window == nullptr; }));
    EXPECT_EQ (manager->userPresets.size(), 1u) << "the confirmation reached the manager";
    closeWindow();
    openWindow();
    ASSERT_EQ (manager->userPresets.size(), 1u);
    EXPECT_EQ (manager->userPresets[0].name, "Keep Me");
}

TEST_F (PresetBarFileDialogTest, AFileDialogClosesWithTheWindow)
{
    bar->handleZoneClick (PresetBar::Export);
    // The SafePointer shows whether the file dialog itself is deleted when the window closes.
    juce::Component::SafePointer<juce::Component> dialog (openFileDialog());
    ASSERT_NE (dialog, nullptr);

    closeWindow();
    ASSERT_TRUE (pumpUntil ([&dialog] { return dialog == nullptr && noDialogOpen(); }));
    EXPECT_TRUE (documents().findChildFiles (juce::File::findFiles, false).isEmpty()) << "nothing was written";
}

TEST_F (PresetBarFileDialogTest, AMenuOpenWhenTheWindowClosesIsDismissed)
{
    // The bar is put on the desktop and shown before the list menu is opened from it.
    bar->addToDesktop (0);
    bar->setVisible (true);
    bar->handleZoneClick (PresetBar::List);
    // Any modal component counts here; the menu is the only thing this click opens.
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

    closeWindow();
    // dialogsAnswered succeeds only once no modal component is left, that is, once the menu has
    // gone with the bar.
    ASSERT_TRUE (dialogsAnswered()) << "the menu went with the bar";
}
