#include "presets/PresetManager.h"

#include "engine/BoundedFileReader.h"
#include "engine/OutsideXml.h"
#include "engine/StateRestore.h"
#include "engine/XmlSafeText.h"
#include "presets/ParameterStateHost.h"

#include <algorithm>
#include <optional>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
constexpr int kFileBufferSize = 16384;

// The largest files read: an exchange file holds one preset (about 2 KB); a user preset file
// larger than this (some 35,000 presets) is not one the plug-in wrote, and reads as unreadable.
constexpr size_t kMaxExchangeFileBytes = 1024 * 1024;
constexpr size_t kMaxUserFileBytes = 64 * 1024 * 1024;

// Another instance holds the user preset file for as long as it reads and writes it, which
// takes milliseconds. A lock held longer than this belongs to a host that has stopped; the
// change then goes ahead without it. A host that ended lets go of the lock with its process.
constexpr double kLockWaitMs = 5000.0;

// A preset file that is a link to a link to... is followed this far, then taken as it is.
constexpr int kMaxLinkHops = 40;

const juce::Identifier kUserPresetsTag { "UserPresets" };
const juce::Identifier kPresetTag { "Preset" };
const juce::Identifier kExportTag { "VelloranPreset" };
const juce::Identifier kNameAttribute { "name" };
const juce::Identifier kStateAttribute { "state" };
const juce::Identifier kProductAttribute { "product" };

// Writes a whole document to a file, replacing what was there. Used for exported presets, where
// the user picked the file and the old content is meant to go.
bool writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    juce::FileOutputStream stream (file, kFileBufferSize);
    if (! stream.openedOk())
        return false;

    stream.setPosition (0);
    stream.truncate();
    document.writeTo (stream, juce::XmlElement::TextFormat());
    return true;
}

// The presets in the text of a user preset file, in file order; nothing when the text is not a
// preset list (not XML, or another root). Every read of the user preset file parses it here.
std::optional<std::vector<PresetManager::UserPreset>> parseUserPresets (const juce::MemoryBlock& content)
{
    const auto xml = OutsideXml::parseFileContent (content);
    if (xml == nullptr || xml->getTagName() != kUserPresetsTag.toString())
        return std::nullopt;

    std::vector<PresetManager::UserPreset> presets;
    for (auto* child : xml->getChildIterator())
    {
        if (child->getTagName() != kPresetTag.toString())
            continue;

        const auto name = child->getStringAttribute (kNameAttribute);
        if (name.isNotEmpty())
            presets.push_back ({ name, child->getStringAttribute (kStateAttribute) });
    }
    return presets;
}

bool samePreset (const PresetManager::UserPreset& a, const PresetManager::UserPreset& b)
{
    return a.name == b.name && a.state == b.state;
}

// Where a preset is in a list: the `occurrence`-th (from 0) of the presets with its name and
// state, or the last of them when there are fewer; -1 when there is none.
int findPreset (const std::vector<PresetManager::UserPreset>& list, const PresetManager::UserPreset& preset, int occurrence)
{
    int found = -1;
    for (int i = 0, seen = 0; i < static_cast<int> (list.size()); ++i)
    {
        if (samePreset (list[static_cast<size_t> (i)], preset))
        {
            found = i;
            if (seen++ == occurrence)
                break;
        }
    }
    return found;
}

bool sameList (const std::vector<PresetManager::UserPreset>& a, const std::vector<PresetManager::UserPreset>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), samePreset);
}

// The lock that every instance and process takes while it reads or writes one user preset
// file, named after the file (the account's own path to it), so that the instances of one
// account share it and nothing else waits for it.
juce::String userFileLockName (const juce::String& pluginName, const juce::File& file)
{
    return pluginName + "-presets-" + juce::String::toHexString (file.getFullPathName().hashCode64());
}

// The lock on the user preset file, held while this object lives. Whoever waits for
// it holds a second lock, the turn, meanwhile: a process that has just let go of the file must
// take the turn before it can wait for the file again, so a waiting process is never shut out by
// one that saves again and again; they take turns. Each is tried every millisecond (the
// framework's own wait tries every 10 ms), both together for at most kLockWaitMs.
class ScopedUserFileLock
{
public:
    ScopedUserFileLock (const juce::String& pluginName, const juce::File& userFile)
        : turn (userFileLockName (pluginName, userFile) + "-turn"), file (userFileLockName (pluginName, userFile))
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + kLockWaitMs;
        enterBefore (turn, deadline);
        enterBefore (file, deadline);
        turn.exit();
    }

    ~ScopedUserFileLock() { file.exit(); }

    ScopedUserFileLock (const ScopedUserFileLock&) = delete;
    ScopedUserFileLock& operator= (const ScopedUserFileLock&) = delete;

private:
    static void enterBefore (juce::InterProcessLock& lock, double deadline)
    {
        while (! lock.enter (0) && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::Thread::sleep (1);
    }

    juce::InterProcessLock turn, file;
};

// The file a preset file that is a symbolic link points to, through any chain of links. The
// presets are written there, so the link stays a link.
juce::File linkTarget (juce::File file)
{
    for (int hop = 0; hop < kMaxLinkHops && file.isSymbolicLink(); ++hop)
        file = file.getLinkedTarget();
    return file;
}

// The whole file, or nothing when there is no file. A file that cannot be read (also one that
// is not a regular file, or is too large) gives no bytes.
std::optional<juce::MemoryBlock> readWhole (const juce::File& file)
{
    juce::MemoryBlock content;
    if (BoundedFileReader::read (file, kMaxUserFileBytes, content) == BoundedFileReader::Outcome::missing)
        return std::nullopt;
    return content;
}

// Tells one content of the file from another: its size and a 64-bit FNV-1a hash of its bytes.
// Empty when there is no file.
juce::String fingerprintOf (const std::optional<juce::MemoryBlock>& content)
{
    if (! content.has_value())
        return {};

    juce::uint64 hash = 14695981039346656037ull;
    for (size_t i = 0; i < content->getSize(); ++i)
    {
        hash ^= static_cast<juce::uint8> (content->begin()[i]);
        hash *= 1099511628211ull;
    }
    return juce::String (static_cast<juce::int64> (content->getSize())) + ":" + juce::String::toHexString (static_cast<juce::int64> (hash));
}

// Whether a file or folder may be written: the account has the right, and its permissions
// grant someone write access at all. A file or folder that nobody may write is left alone by
// a host that runs with administrator rights too, although the system would let it write.
bool mayWrite (const juce::File& file)
{
    if (! file.hasWriteAccess())
        return false;

   #if ! JUCE_WINDOWS
    struct stat info;
    if (stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
   #endif

    return true;
}

// The new file gets the permissions of the one it replaces (a private 0600 file stays private),
// and its owner and group where the account may give them (a host run with administrator
// rights does not take the user's file away from the user).
void copyOwnerAndPermissions (const juce::File& from, const juce::File& to)
{
   #if ! JUCE_WINDOWS
    struct stat info;
    if (stat (from.getFullPathName().toRawUTF8(), &info) != 0)
        return;

    const auto path = to.getFullPathName();
    juce::ignoreUnused (chown (path.toRawUTF8(), info.st_uid, info.st_gid));
    chmod (path.toRawUTF8(), info.st_mode & 07777);
   #else
    juce::ignoreUnused (from, to);
   #endif
}

// Writes a whole new file beside the old one, then moves it over the old one in one step, so
// a reader never sees the presets truncated.
bool replaceWhole (const juce::File& file, const juce::MemoryBlock& content)
{
    const juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream stream (temporary.getFile(), kFileBufferSize);
        if (! stream.openedOk())
            return false;

        // Before any preset is in it.
        if (file.existsAsFile())
            copyOwnerAndPermissions (file, temporary.getFile());

        stream.write (content.getData(), content.getSize());
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

bool overwrite (const juce::File& file, const juce::MemoryBlock& content)
{
    juce::FileOutputStream stream (file, kFileBufferSize);
    if (! stream.openedOk())
        return false;

    stream.setPosition (0);
    stream.truncate();
    stream.write (content.getData(), content.getSize());
    stream.flush();
    return ! stream.getStatus().failed();
}

// Writes the user preset file, which held `previous` (nothing: there was none). Returns
// whether the new content is on disk.
bool writeUserFile (const juce::File& file, const juce::MemoryBlock& content,
                    const std::optional<juce::MemoryBlock>& previous, bool previousUnreadable)
{
    // A read-only file stays as it is, and so does a FIFO or a device in the file's place: it is
    // never copied or replaced.
    if ((file.existsAsFile() && ! mayWrite (file)) || BoundedFileReader::isSpecialFile (file))
        return false;

    // A file that could not be read keeps its content in a copy beside it before it is replaced.
    if (previous.has_value() && previousUnreadable)
    {
        const auto backup = file.getSiblingFile (file.getFileName() + ".bak");
        const auto copy = backup.exists() ? backup.getNonexistentSibling (false) : backup;
        if (! file.copyFileTo (copy))
            return false;
    }

    if (mayWrite (file.getParentDirectory()) && replaceWhole (file, content))
        return true;

    // A folder that takes no new files, holding a file that may be written: the file is
    // rewritten where it is. Should that fail half-way, what it held goes back.
    if (! previous.has_value() || ! file.existsAsFile())
        return false;

    if (overwrite (file, content))
        return true;

    overwrite (file, *previous);
    return false;
}

// The layout of another parameter state: the same parameters with the same ranges and choices.
// A factory preset applied to a copy built from it gives the document it would give on the real
// state, while the real parameters (and the audio the host hears) stay untouched.
juce::AudioProcessorValueTreeState::ParameterLayout mirrorLayout (juce::AudioProcessor& processor)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const juce::ParameterID id { ranged->paramID, ranged->getVersionHint() };
        const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            layout.add (std::make_unique<juce::AudioParameterChoice> (id, choice->name, choice->choices,
                                                                      juce::roundToInt (defaultValue)));
        else if (auto* toggle = dynamic_cast<juce::AudioParameterBool*> (ranged))
            layout.add (std::make_unique<juce::AudioParameterBool> (id, toggle->name, defaultValue >= 0.5f));
        else if (auto* integer = dynamic_cast<juce::AudioParameterInt*> (ranged))
            layout.add (std::make_unique<juce::AudioParameterInt> (id, integer->name, integer->getRange().getStart(),
                                                                   integer->getRange().getEnd(),
                                                                   juce::roundToInt (defaultValue)));
        else if (auto* floating = dynamic_cast<juce::AudioParameterFloat*> (ranged))
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, floating->name, floating->range, defaultValue));
    }

    return layout;
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, const juce::String& name)
    : apvts (state), pluginName (name)
{
    apvts.state.addListener (this);
    loadUserFile();
}

PresetManager::~PresetManager()
{
    apvts.state.removeListener (this);
}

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

bool PresetManager::applyStateXml (juce::AudioProcessorValueTreeState& state, const juce::String& stateXml)
{
    // Another document (an exported preset, the user preset file, another product's state)
    // applies nothing.
    const auto xml = OutsideXml::parse (stateXml);
    return xml != nullptr && StateRestore::restore (state, *xml);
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

void PresetManager::applyWhileLoading (int index)
{
    const juce::ScopedValueSetter<bool> guard (loading, true);
    applyPreset (index);

    // The parameter state copies new values into its tree later, on its own timer. Flush them
    // now, while the guard holds, so that the values of a load never count as a modification.
    apvts.copyState();
}

//==============================================================================
void PresetManager::loadPreset (int index)
{
    if (index < 0 || index >= totalPresets())
        return;

    {
        const juce::ScopedValueSetter<bool> guard (loading, true);
        applyWhileLoading (index);
        currentIndex = index;
        apvts.state.setProperty (kCurrentPresetProperty, presetName (index), nullptr);
    }

    modified = false;
    sendChangeMessage();
}

void PresetManager::restoreFromState()
{
    const auto name = apvts.state.getProperty (kCurrentPresetProperty, {}).toString();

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

void PresetManager::saveCurrentPreset()
{
    const auto numFactory = static_cast<int> (factoryPresets.size());

    if (isFactoryPreset (currentIndex))
    {
        saveAsNew (presetName (currentIndex) + " (User)");
    }
    else if (currentIndex >= numFactory && currentIndex < totalPresets())
    {
        // The preset this instance shows gets the live state, wherever it is in the file now;
        // when another instance has changed or deleted it, it is saved as a new preset.
        auto change = changeOfUserPreset (ListChange::Kind::replace, currentIndex);
        change.newState = captureXml();
        currentIndex = numFactory + commitChange (std::move (change));
        modified = false;
        sendChangeMessage();
    }
}

void PresetManager::appendUserPreset (const juce::String& name, const juce::String& state, bool numberUntilUnique)
{
    // A name holds only what the preset files can carry, so it always reads back.
    const auto cleanName = XmlSafeText::clean (name);
    if (cleanName.isEmpty())
        return;

    ListChange change;
    change.preset = { cleanName, state };
    change.numberUntilUnique = numberUntilUnique;
    currentIndex = static_cast<int> (factoryPresets.size()) + commitChange (std::move (change));
    modified = false;
    sendChangeMessage();
}

void PresetManager::saveAsNew (const juce::String& name)
{
    appendUserPreset (name, captureXml(), false);
}

void PresetManager::copyToUser (int index, const juce::String& name)
{
    // The stored preset is applied first, so the copy holds its values, not the live ones.
    applyWhileLoading (index);
    appendUserPreset (name, captureXml(), false);
}

void PresetManager::deletePreset (int index)
{
    const auto numFactory = static_cast<int> (factoryPresets.size());
    if (index < numFactory || index >= totalPresets())
        return;

    const auto deletingCurrent = index == currentIndex;
    const auto noneWasCurrent = currentIndex < 0;
    const auto wasModified = modified;
    const auto position = commitChange (changeOfUserPreset (ListChange::Kind::remove, index));

    // Deleting the current preset: the index keeps its number, so it names the preset that
    // moved into the deleted one's place, or the one before it when the deleted one was last.
    // Nothing is applied and the modified mark stays. Any other current preset stays current.
    if (deletingCurrent && position >= 0)
    {
        currentIndex = juce::jmin (numFactory + position, juce::jmax (totalPresets(), 1) - 1);
        modified = wasModified;
    }
    else if (noneWasCurrent)
    {
        currentIndex = 0;
    }

    sendChangeMessage();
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

void PresetManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    if (loading)
        return;

    modified = true;
    sendChangeMessage();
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
    const auto file = linkTarget (userFile());
    const ScopedUserFileLock lock (pluginName, file);

    const auto content = readWhole (file);
    userFileFingerprint = fingerprintOf (content);
    if (content.has_value())
        userPresets = parseUserPresets (*content).value_or (std::vector<UserPreset>());
}

void PresetManager::refreshFromFile()
{
    std::vector<UserPreset> list;
    {
        const auto file = linkTarget (userFile());
        const ScopedUserFileLock lock (pluginName, file);

        const auto content = readWhole (file);
        const auto fingerprint = fingerprintOf (content);
        if (fingerprint == userFileFingerprint)
            return;

        userFileFingerprint = fingerprint;
        if (content.has_value())
            list = parseUserPresets (*content).value_or (std::vector<UserPreset>());
    }

    // What this instance changed and could not write yet stays in its list.
    for (auto& change : unsavedChanges)
        applyChange (list, change);

    const auto previousIndex = currentIndex;
    const auto previousList = userPresets;
    showUserList (std::move (list));

    if (currentIndex != previousIndex || ! sameList (userPresets, previousList))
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

    const auto found = findPreset (userPresets, current.preset, current.occurrence);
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
    ListChange change;
    change.kind = kind;

    const auto position = index - static_cast<int> (factoryPresets.size());
    if (position < 0 || position >= static_cast<int> (userPresets.size()))
        return change;

    change.preset = userPresets[static_cast<size_t> (position)];
    for (int i = 0; i < position; ++i)
        if (samePreset (userPresets[static_cast<size_t> (i)], change.preset))
            ++change.occurrence;

    return change;
}

bool PresetManager::nameInUse (const juce::String& name, const std::vector<UserPreset>& list) const
{
    for (const auto& preset : factoryPresets)
        if (preset.name == name)
            return true;
    for (const auto& preset : list)
        if (preset.name == name)
            return true;
    return false;
}

// Applies one change to a list; returns the position of the preset it added, replaced or
// removed, or -1 when the preset to replace or remove is not in the list.
int PresetManager::applyChange (std::vector<UserPreset>& list, ListChange& change) const
{
    if (change.numberUntilUnique)
    {
        // Numbered against the list as it is now, once: a change written later keeps its name.
        const auto baseName = change.preset.name;
        for (int n = 2; nameInUse (change.preset.name, list); ++n)
            change.preset.name = baseName + " (" + juce::String (n) + ")";
        change.numberUntilUnique = false;
    }

    const auto found = change.kind == ListChange::Kind::append ? -1 : findPreset (list, change.preset, change.occurrence);

    switch (change.kind)
    {
        case ListChange::Kind::append:
            list.push_back (change.preset);
            return static_cast<int> (list.size()) - 1;

        case ListChange::Kind::replace:
            if (found < 0)
            {
                list.push_back ({ change.preset.name, change.newState });
                return static_cast<int> (list.size()) - 1;
            }
            list[static_cast<size_t> (found)].state = change.newState;
            return found;

        case ListChange::Kind::remove:
            if (found >= 0)
                list.erase (list.begin() + found);
            return found;
    }

    return -1;
}

// Makes one change to the user preset file as it is now, under the lock that every instance
// takes: reads the file, applies the changes not written yet and this one, writes the result,
// and shows it. Returns the position of the changed preset in the list shown (-1: a preset
// to remove was not there).
int PresetManager::commitChange (ListChange change)
{
    std::vector<UserPreset> list;
    int position = -1;
    {
        const auto link = userFile();
        link.getParentDirectory().createDirectory();

        const auto file = linkTarget (link);
        const ScopedUserFileLock lock (pluginName, file);

        const auto previous = readWhole (file);
        const auto stored = previous.has_value() ? parseUserPresets (*previous) : std::vector<UserPreset>();
        list = stored.value_or (std::vector<UserPreset>());

        for (auto& unsaved : unsavedChanges)
            applyChange (list, unsaved);
        position = applyChange (list, change);
        unsavedChanges.push_back (change);

        if (stored.has_value() && sameList (list, *stored))
        {
            // The file holds this list already: nothing to write.
            unsavedChanges.clear();
            userFileFingerprint = fingerprintOf (previous);
        }
        else
        {
            juce::XmlElement document (kUserPresetsTag);
            for (const auto& preset : list)
            {
                auto* child = document.createNewChildElement (kPresetTag);
                child->setAttribute (kNameAttribute, preset.name);
                child->setAttribute (kStateAttribute, preset.state);
            }

            juce::MemoryOutputStream text;
            document.writeTo (text, juce::XmlElement::TextFormat());

            if (writeUserFile (file, text.getMemoryBlock(), previous, ! stored.has_value()))
            {
                unsavedChanges.clear();
                userFileFingerprint = fingerprintOf (text.getMemoryBlock());
            }
            else
            {
                userFileFingerprint = fingerprintOf (previous);
            }
        }
    }

    showUserList (std::move (list));
    return position;
}

//==============================================================================
juce::String PresetManager::factoryStateXml (int index) const
{
    ParameterStateHost mirror (apvts.state.getType(), mirrorLayout (apvts.processor));
    mirror.parameters.replaceState (apvts.copyState());
    if (auto& apply = factoryPresets[static_cast<size_t> (index)].apply)
        apply (mirror.parameters);
    return captureStateXml (mirror.parameters);
}

bool PresetManager::exportPreset (int index, const juce::File& file)
{
    const auto numFactory = static_cast<int> (factoryPresets.size());
    juce::String text;

    if (isFactoryPreset (index))
        text = factoryStateXml (index);
    else if (index >= numFactory && index < totalPresets())
        text = userPresets[static_cast<size_t> (index - numFactory)].state;
    else
        return false;

    juce::XmlElement document (kExportTag);
    document.setAttribute (kNameAttribute, presetName (index));
    document.setAttribute (kProductAttribute, pluginName);
    document.setAttribute (kStateAttribute, text);
    return writeDocument (document, file);
}

bool PresetManager::importPreset (const juce::File& file)
{
    const auto xml = OutsideXml::parseFile (file, kMaxExchangeFileBytes);
    if (xml == nullptr || xml->getTagName() != kExportTag.toString())
        return false;

    const auto baseName = XmlSafeText::clean (xml->getStringAttribute (kNameAttribute));
    const auto text = xml->getStringAttribute (kStateAttribute);
    if (baseName.isEmpty() || text.isEmpty())
        return false;

    appendUserPreset (baseName, text, true);
    return true;
}
