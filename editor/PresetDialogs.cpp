#include "editor/PresetDialogs.h"

#include "io/PresetName.h"
#include "presets/PresetExchange.h"

namespace
{
// The file name field of the framework's own file dialog: the text field of its browser.
juce::TextEditor* fileNameField (juce::Component& c)
{
    if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&c))
    {
        for (auto* child : browser->getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                return field;
        return nullptr;
    }

    for (auto* child : c.getChildren())
        if (auto* field = fileNameField (*child))
            return field;

    return nullptr;
}
} // namespace

PresetDialogs::PresetDialogs (juce::Component& ownerComponent, juce::LookAndFeel& dialogLook)
    : owner (ownerComponent), look (dialogLook)
{
}

PresetDialogs::~PresetDialogs()
{
    // A prompt or confirmation that is still open goes with its owner: it stops using the look,
    // and its callback finds no owner and only deletes the window.
    if (auto* window = openDialog.getComponent())
    {
        window->setLookAndFeel (nullptr);
        window->exitModalState (0);
    }
}

//==============================================================================
void PresetDialogs::show (juce::AlertWindow* window, std::function<void (int, juce::AlertWindow&)> onClosed)
{
    window->setLookAndFeel (&look);
    openDialog = window;

    // The answer reaches the owner only while it exists; a window whose owner has gone is only
    // deleted (the owner's going already took its look away).
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [alive = juce::Component::SafePointer<juce::Component> (&owner),
                                  safeWindow = juce::Component::SafePointer<juce::AlertWindow> (window),
                                  closed = std::move (onClosed)] (int result)
                                 {
                                     auto* w = safeWindow.getComponent();
                                     if (w == nullptr)
                                         return;

                                     w->setLookAndFeel (nullptr);

                                     if (alive != nullptr)
                                         closed (result, *w);

                                     // The framework deletes a dismissed window only when it still
                                     // exists after this callback.
                                     delete w;
                                 }),
                             true);
}

void PresetDialogs::promptName (const juce::String& title, const juce::String& message, const juce::String& defaultText,
                                NameCallback onName)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
    window->addTextEditor ("name", defaultText, {}, false);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    show (window, [callback = std::move (onName)] (int result, juce::AlertWindow& w)
          {
              // A typed or pasted name may hold characters that the preset files cannot carry, or
              // be longer than they hold.
              if (result == 1)
                  callback (PresetName::cleaned (w.getTextEditorContents ("name")).trim());
          });

    // The window hands its first focus to its buttons; the name field takes it instead, with
    // the proposed name selected, so typing replaces it and Return confirms.
    if (auto* editor = window->getTextEditor ("name"))
    {
        editor->grabKeyboardFocus();
        editor->selectAll();
    }
}

void PresetDialogs::confirm (const juce::String& title, const juce::String& message, const juce::String& confirmCaption,
                             std::function<void()> onConfirmed)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
    window->addButton (confirmCaption, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    show (window, [confirmed = std::move (onConfirmed)] (int result, juce::AlertWindow&)
          {
              if (result == 1)
                  confirmed();
          });
}

//==============================================================================
void PresetDialogs::launchChooser (int browserFlags, FileCallback onChosen)
{
    // The chooser belongs to the owner and closes with it; its answer arrives only while the
    // owner exists.
    chooser->launchAsync (browserFlags, [alive = juce::Component::SafePointer<juce::Component> (&owner),
                                         chosen = std::move (onChosen)] (const juce::FileChooser& fc)
                          {
                              if (alive != nullptr)
                                  chosen (fc);
                          });
}

void PresetDialogs::chooseFileToOpen (const juce::String& title, const juce::File& folder, FileCallback onChosen)
{
    chooser = std::make_unique<juce::FileChooser> (title, folder, PresetExchange::kFilePattern, nativeFileDialogs, false,
                                                   nullptr);

    launchChooser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (onChosen));
}

void PresetDialogs::chooseFileToSave (const juce::String& title, const juce::File& proposal, FileCallback onChosen)
{
    chooser = std::make_unique<juce::FileChooser> (title, proposal, PresetExchange::kFilePattern, nativeFileDialogs, false,
                                                   nullptr);

    launchChooser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, std::move (onChosen));

    // Where the framework's own dialog is used, its file name field takes the focus with the
    // proposed name selected, so typing replaces it and Return saves. The window itself takes
    // no focus: when the window system tells it a moment later that it has the focus, the
    // field keeps it.
    if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
    {
        if (auto* nameField = fileNameField (*dialog))
        {
            dialog->setWantsKeyboardFocus (false);
            nameField->grabKeyboardFocus();
            nameField->selectAll();
        }
    }
}
