#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The dialogs the preset bar opens: a name prompt, a confirmation, and the file choosers of
// IMPORT and EXPORT. One prompt or confirmation and one file chooser at a time. Their answers
// reach the callbacks only while the component that owns the dialogs exists; a prompt or
// confirmation still open when the dialogs go is closed and only deleted.
class PresetDialogs
{
public:
    using NameCallback = std::function<void (const juce::String&)>;
    using FileCallback = std::function<void (const juce::FileChooser&)>;

    // `owner` holds these dialogs; prompts and confirmations are drawn with `look`, which must
    // outlive them.
    PresetDialogs (juce::Component& owner, juce::LookAndFeel& look);
    ~PresetDialogs();

    // A prompt with a name field holding `defaultText`, selected. OK gives the typed name, cleaned
    // of what the preset files cannot carry and trimmed; Cancel gives nothing.
    void promptName (const juce::String& title, const juce::String& message, const juce::String& defaultText,
                     NameCallback onName);

    // A question with the button `confirmCaption` and Cancel; `onConfirmed` runs when the first is
    // pressed.
    void confirm (const juce::String& title, const juce::String& message, const juce::String& confirmCaption,
                  std::function<void()> onConfirmed);

    // File choosers for one preset exchange file, opening in `folder` or proposing `proposal`.
    void chooseFileToOpen (const juce::String& title, const juce::File& folder, FileCallback onChosen);
    void chooseFileToSave (const juce::String& title, const juce::File& proposal, FileCallback onChosen);

    juce::AlertWindow* getOpenDialog() const noexcept { return openDialog.getComponent(); }
    juce::FileChooser* getFileChooser() const noexcept { return chooser.get(); }
    void setUseNativeFileDialogs (bool shouldUseNative) noexcept { nativeFileDialogs = shouldUseNative; }

private:
    // Shows a prompt or confirmation; `onClosed` gets its answer while the owner exists, and the
    // window is deleted after it.
    void show (juce::AlertWindow* window, std::function<void (int, juce::AlertWindow&)> onClosed);
    void launchChooser (int browserFlags, FileCallback onChosen);

    juce::Component& owner;
    juce::LookAndFeel& look;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Component::SafePointer<juce::AlertWindow> openDialog;
    bool nativeFileDialogs = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialogs)
};
