#include "presets/PresetManager.h"

#include "io/OutsideXml.h"
#include "plugin/StateRestore.h"
#include "io/PresetName.h"
#include "presets/ParameterStateHost.h"
#include "presets/PresetExchange.h"

#include <algorithm>

PresetManager::PresetManager (ParameterState& state, const juce::String& name)
    : apvts (state), pluginName (name), storage (userFile()),
      changeWatch (state, [this]
                   {
                       modified = true;
                       sendChangeMessage();
                   })
{
    loadUserFile();
}

PresetManager::~PresetManager() = default;

void PresetManager::addFactoryPreset (const juce::String& name, ApplyFunction apply)
{
    factoryPresets.push_back ({ name, std::move (apply) });
}

int PresetManager::totalPresets() const noexcept
{
    return static_cast<int> (factoryPresets.size() + userPresets.size());
}

//==============================================================================
juce::String PresetManager::captureStateXml (juce::AudioProcessorValueTreeState& state)
{
    if (auto xml = state.copyState().createXml())
        return xml->toString();
    return {};
}

bool PresetManager::applyStateXml (ParameterState& state, const juce::String& stateXml)
{
    // Another document (an exported preset, the user preset file, another product's state)
    // applies nothing.
    const auto xml = OutsideXml::parse (stateXml);
    return xml != nullptr && StateRestore::restore (state, *xml);
}

std::optional<juce::String> PresetManager::convertedStateXml (const juce::String& stateXml) const
{
    const auto document = OutsideXml::parse (stateXml);
    const auto tree = document != nullptr ? StateRestore::convert (apvts, *document) : std::nullopt;
    if (const auto xml = tree.has_value() ? tree->createXml() : nullptr)
        return xml->toString();
    return std::nullopt;
}

juce::String PresetManager::captureXml() const
{
    return captureStateXml (apvts);
}

void PresetManager::applyPreset (int index)
{
    const auto numFactory = static_cast<int> (factoryPresets.size());

    if (index >= 0 && index < numFactory)
    {
        if (auto& apply = factoryPresets[static_cast<size_t> (index)].apply)
            apply (apvts);
    }
    else if (index >= numFactory && index < totalPresets())
    {
        applyStateXml (apvts, userPresets[static_cast<size_t> (index - numFactory)].state);
    }
}

// The live state for a preset to be saved with. A change not looked at yet goes into the preset,
// so it no longer counts as a modification afterwards; it is reported first, so that a save that
// is refused leaves it marked.
juce::String PresetManager::captureToSave()
{
    changeWatch.look();
    changeWatch.acceptCurrentValues();
    return captureXml();
}

//==============================================================================
void PresetManager::loadPreset (int index)
{
    if (index < 0 || index >= totalPresets())
        return;

    // The values the preset sets are the manager's own change, never a modification.
    applyPreset (index);
    changeWatch.acceptCurrentValues();
    currentIndex = index;
    apvts.setRootProperty (kCurrentPresetProperty, presetName (index));
    modified = false;
    sendChangeMessage();
}

void PresetManager::restoreFromState()
{
    const auto name = apvts.rootProperty (kCurrentPresetProperty).toString();

    for (int i = 0; i < totalPresets(); ++i)
    {
        if (presetName (i) == name)
        {
            currentIndex = i;
            modified = false;
            sendChangeMessage();
            return;
        }
    }

    currentIndex = -1;
    modified = true;
    sendChangeMessage();
}

juce::Result PresetManager::saveCurrentPreset()
{
    const auto numFactory = static_cast<int> (factoryPresets.size());

    if (isFactoryPreset (currentIndex))
        return saveAsNew (presetName (currentIndex) + " (User)");

    if (currentIndex < numFactory || currentIndex >= totalPresets())
        return juce::Result::ok();

    // The preset this instance shows gets the live state, wherever it is in the file now;
    // when another instance has changed or deleted it, it is saved as a new preset.
    auto change = changeOfUserPreset (ListChange::Kind::replace, currentIndex);
    change.newState = captureToSave();
    const auto committed = commitChange (std::move (change));
    if (! committed.refused)
    {
        currentIndex = numFactory + committed.position;
        modified = false;
    }
    sendChangeMessage();
    return committed.saved;
}

PresetManager::Committed PresetManager::appendUserPreset (const juce::String& name, const juce::String& state, bool numberUntilUnique)
{
    // A name holds only what the preset files can carry, and is never so long that they could
    // not hold it, so it always reads back.
    const auto cleanName = PresetName::cleaned (name);
    if (cleanName.isEmpty())
        return {}; // nothing to save

    ListChange change;
    change.preset = { cleanName, state };
    change.numberUntilUnique = numberUntilUnique;
    const auto committed = commitChange (std::move (change));
    if (! committed.refused)
    {
        currentIndex = static_cast<int> (factoryPresets.size()) + committed.position;
        modified = false;
    }
    sendChangeMessage();
    return committed;
}

juce::Result PresetManager::saveAsNew (const juce::String& name)
{
    return appendUserPreset (name, captureToSave(), false).saved;
}

juce::Result PresetManager::copyToUser (int index, const juce::String& name)
{
    // The copy holds the stored preset's values, not the live ones: the state the live parameters
    // take when the preset is applied, which they then do once the copy is kept. A copy that is
    // refused leaves them as they were.
    const auto numFactory = static_cast<int> (factoryPresets.size());
    juce::String text;
    if (isFactoryPreset (index))
        text = factoryStateXml (index);
    else if (index >= numFactory && index < totalPresets())
        text = convertedStateXml (userPresets[static_cast<size_t> (index - numFactory)].state).value_or (captureXml());
    else
        text = captureXml();

    changeWatch.look();
    const auto committed = appendUserPreset (name, text, false);
    if (! committed.refused)
    {
        applyPreset (index);
        changeWatch.acceptCurrentValues();
    }
    return committed.saved;
}

juce::Result PresetManager::deletePreset (int index)
{
    const auto numFactory = static_cast<int> (factoryPresets.size());
    if (index < numFactory || index >= totalPresets())
        return juce::Result::ok();

    const auto deletingCurrent = index == currentIndex;
    const auto noneWasCurrent = currentIndex < 0;
    const auto wasModified = modified;
    const auto committed = commitChange (changeOfUserPreset (ListChange::Kind::remove, index));

    // Deleting the current preset: the index keeps its number, so it names the preset that
    // moved into the deleted one's place, or the one before it when the deleted one was last.
    // Nothing is applied and the modified mark stays. Any other current preset stays current.
    if (deletingCurrent && committed.position >= 0)
    {
        currentIndex = juce::jmin (numFactory + committed.position, juce::jmax (totalPresets(), 1) - 1);
        modified = wasModified;
    }
    else if (noneWasCurrent && ! committed.refused)
    {
        currentIndex = 0;
    }

    sendChangeMessage();
    return committed.saved;
}

juce::String PresetManager::presetName (int index) const
{
    const auto numFactory = static_cast<int> (factoryPresets.size());

    if (index >= 0 && index < numFactory)
        return factoryPresets[static_cast<size_t> (index)].name;
    if (index >= numFactory && index < totalPresets())
        return userPresets[static_cast<size_t> (index - numFactory)].name;
    return {};
}

juce::String PresetManager::currentPresetName() const
{
    return currentIndex < 0 ? juce::String() : presetName (currentIndex);
}

bool PresetManager::isFactoryPreset (int index) const
{
    return index >= 0 && index < static_cast<int> (factoryPresets.size());
}

//==============================================================================
juce::File PresetManager::userFile() const
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VelloranAudio")
        .getChildFile (pluginName + "-presets.xml");
}

void PresetManager::loadUserFile()
{
    const auto snapshot = storage.read();
    if (snapshot.content.has_value())
        userPresets = UserPresetList::parse (*snapshot.content).value_or (std::vector<UserPreset>());
}

void PresetManager::refreshFromFile()
{
    const auto snapshot = storage.read();
    if (! snapshot.changed)
        return;

    std::vector<UserPreset> list;
    if (snapshot.content.has_value())
        list = UserPresetList::parse (*snapshot.content).value_or (std::vector<UserPreset>());

    // What this instance changed and could not write yet stays in its list.
    for (auto& change : unsavedChanges)
        applyChange (list, change);

    const auto previousIndex = currentIndex;
    const auto previousList = userPresets;
    showUserList (std::move (list));

    if (currentIndex != previousIndex || ! UserPresetList::sameList (userPresets, previousList))
        sendChangeMessage();
}

// Makes `list` the user list and finds the current user preset in it again by its name and
// stored state. When it is gone, no preset is current, and the parameters (which match no
// preset now) keep their values.
void PresetManager::showUserList (std::vector<UserPreset> list)
{
    const auto numFactory = static_cast<int> (factoryPresets.size());
    const auto current = changeOfUserPreset (ListChange::Kind::replace, currentIndex); // what is known of it

    userPresets = std::move (list);

    if (currentIndex < numFactory)
        return;

    const auto found = UserPresetList::findPreset (userPresets, current.preset, current.occurrence);
    if (found >= 0)
    {
        currentIndex = numFactory + found;
    }
    else
    {
        currentIndex = -1;
        modified = true;
    }
}

// The change `kind` of the user preset at `index`, which names it by what this instance knows
// of it: its name, its stored state, and which one of several such presets it is.
PresetManager::ListChange PresetManager::changeOfUserPreset (ListChange::Kind kind, int index) const
{
    return UserPresetList::changeOf (userPresets, kind, index - static_cast<int> (factoryPresets.size()));
}

// Applies one change to a list (UserPresetList::applyChange); a name numbered until unique is
// also kept clear of the factory presets' names.
int PresetManager::applyChange (std::vector<UserPreset>& list, ListChange& change) const
{
    return UserPresetList::applyChange (list, change, [this] (const juce::String& name)
    {
        return std::any_of (factoryPresets.begin(), factoryPresets.end(),
                            [&] (const FactoryPreset& preset) { return preset.name == name; });
    });
}

// Makes one change to the user preset file as it is now, under the lock that every instance
// takes: reads the file, applies the changes not written yet and this one, writes the result,
// and shows it. A change that would make a file larger than its reader takes is refused: the
// list shown is then the file's with only the changes not written yet.
PresetManager::Committed PresetManager::commitChange (ListChange change)
{
    std::vector<UserPreset> list;
    ListChange made;
    Committed committed;

    // Made again from scratch when the file must be read again.
    committed.saved = storage.rewrite ([&] (const std::optional<juce::MemoryBlock>& current)
    {
        const auto stored = current.has_value() ? UserPresetList::parse (*current) : std::vector<UserPreset>();
        list = stored.value_or (std::vector<UserPreset>());

        for (auto& unsaved : unsavedChanges)
            applyChange (list, unsaved);
        auto before = list;
        made = change;
        committed.position = applyChange (list, made);
        committed.refused = false;

        UserPresetFile::Rewrite rewrite;
        rewrite.keepOldCopy = ! stored.has_value();
        if (stored.has_value() && UserPresetList::sameList (list, *stored))
            return rewrite;

        rewrite.content = UserPresetList::documentOf (list);
        rewrite.refusal = UserPresetList::whyNotWritable (list, *rewrite.content);
        if (rewrite.refusal.isNotEmpty())
        {
            rewrite.content.reset();
            list = std::move (before);
            committed.position = -1;
            committed.refused = true;
        }
        return rewrite;
    });

    if (committed.saved.wasOk())
        unsavedChanges.clear();
    else if (! committed.refused)
        unsavedChanges.push_back (made);

    showUserList (std::move (list));
    return committed;
}

//==============================================================================
juce::String PresetManager::factoryStateXml (int index) const
{
    ParameterStateHost mirror (apvts.type(), ParameterStateHost::mirrorLayout (apvts.processor));
    mirror.parameters.replaceState (apvts.copyState());
    if (auto& apply = factoryPresets[static_cast<size_t> (index)].apply)
        apply (mirror.parameters);
    return captureStateXml (mirror.parameters);
}

juce::Result PresetManager::exportPreset (int index, const juce::File& file)
{
    const auto numFactory = static_cast<int> (factoryPresets.size());
    juce::String text;

    if (isFactoryPreset (index))
        text = factoryStateXml (index);
    else if (index >= numFactory && index < totalPresets())
        text = userPresets[static_cast<size_t> (index - numFactory)].state;
    else
        return PresetExchange::notWritten();

    return PresetExchange::write (file, presetName (index), pluginName, text);
}

PresetManager::ImportResult PresetManager::importPreset (const juce::File& file)
{
    const auto contents = PresetExchange::read (file);
    if (! contents.has_value())
        return {};

    // The preset keeps what restoring its state would take from it, written as the plug-in
    // writes a state: never the outside text itself, whatever else it carried. A state that
    // restores nothing (not XML, another root) is added all the same, with no state: loading it
    // applies nothing, as loading the text itself would.
    const auto state = convertedStateXml (contents->state).value_or (juce::String());

    // What was changed before the import is not a change of the imported preset, which shows
    // as unmodified; the values are looked at first, so a refused import leaves the mark as it was.
    changeWatch.look();
    const auto committed = appendUserPreset (contents->name, state, true);
    if (! committed.refused)
        changeWatch.acceptCurrentValues();
    return { ! committed.refused, committed.saved };
}
