#include "presets/PresetManager.h"

#include "engine/OutsideXml.h"
#include "engine/StateRestore.h"
#include "presets/ParameterStateHost.h"

namespace
{
constexpr int kFileBufferSize = 16384;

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
    const auto xml = OutsideXml::parse (stateXml);
    if (xml == nullptr)
        return false;

    // Another document (an exported preset, the user preset file, another product's state)
    // would change the state's type, and the processor would then refuse its own saved state.
    if (xml->getTagName() != state.state.getType().toString())
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    StateRestore::replaceState (state, tree);
    return true;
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
        userPresets[static_cast<size_t> (currentIndex - numFactory)].state = captureXml();
        modified = false;
        saveUserFile();
        sendChangeMessage();
    }
}

void PresetManager::appendUserPreset (const juce::String& name, const juce::String& state)
{
    userPresets.push_back ({ name, state });
    currentIndex = totalPresets() - 1;
    modified = false;
    saveUserFile();
    sendChangeMessage();
}

void PresetManager::saveAsNew (const juce::String& name)
{
    appendUserPreset (name, captureXml());
}

void PresetManager::copyToUser (int index, const juce::String& name)
{
    // The stored preset is applied first, so the copy holds its values, not the live ones.
    applyWhileLoading (index);
    appendUserPreset (name, captureXml());
}

void PresetManager::deletePreset (int index)
{
    const auto numFactory = static_cast<int> (factoryPresets.size());
    if (index < numFactory || index >= totalPresets())
        return;

    userPresets.erase (userPresets.begin() + (index - numFactory));

    // The index keeps its number: it now names the preset that moved into the deleted one's
    // place, or the one before it when the deleted one was last. Nothing is applied.
    currentIndex = currentIndex < 0 ? 0 : juce::jmin (currentIndex, juce::jmax (totalPresets(), 1) - 1);

    saveUserFile();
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
    const auto file = userFile();
    if (! file.existsAsFile())
        return;

    const auto xml = OutsideXml::parseFile (file);
    if (xml == nullptr || xml->getTagName() != kUserPresetsTag.toString())
    {
        userFileNeedsBackup = true;
        return;
    }

    for (auto* child : xml->getChildIterator())
    {
        if (child->getTagName() != kPresetTag.toString())
            continue;

        const auto name = child->getStringAttribute (kNameAttribute);
        if (name.isNotEmpty())
            userPresets.push_back ({ name, child->getStringAttribute (kStateAttribute) });
    }
}

void PresetManager::saveUserFile()
{
    juce::XmlElement document (kUserPresetsTag);
    for (const auto& preset : userPresets)
    {
        auto* child = document.createNewChildElement (kPresetTag);
        child->setAttribute (kNameAttribute, preset.name);
        child->setAttribute (kStateAttribute, preset.state);
    }

    const auto file = userFile();
    file.getParentDirectory().createDirectory();

    // A read-only file stays as it is.
    if (file.existsAsFile() && ! file.hasWriteAccess())
        return;

    // A file that could not be read keeps its content in a copy beside it before it is replaced.
    if (userFileNeedsBackup && file.existsAsFile())
    {
        const auto backup = file.getSiblingFile (file.getFileName() + ".bak");
        const auto target = backup.exists() ? backup.getNonexistentSibling (false) : backup;
        if (! file.copyFileTo (target))
            return;
    }
    userFileNeedsBackup = false;

    // The new content goes into a file beside the old one and then replaces it in one move, so
    // a failed write never leaves the presets truncated.
    const juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream stream (temporary.getFile(), kFileBufferSize);
        if (! stream.openedOk())
            return;

        document.writeTo (stream, juce::XmlElement::TextFormat());
        stream.flush();
        if (stream.getStatus().failed())
            return;
    }

    temporary.overwriteTargetFileWithTemporary();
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
    const auto xml = OutsideXml::parseFile (file);
    if (xml == nullptr || xml->getTagName() != kExportTag.toString())
        return false;

    const auto baseName = xml->getStringAttribute (kNameAttribute);
    const auto text = xml->getStringAttribute (kStateAttribute);
    if (baseName.isEmpty() || text.isEmpty())
        return false;

    const auto nameInUse = [this] (const juce::String& candidate)
    {
        for (int i = 0; i < totalPresets(); ++i)
            if (presetName (i) == candidate)
                return true;
        return false;
    };

    auto name = baseName;
    for (int n = 2; nameInUse (name); ++n)
        name = baseName + " (" + juce::String (n) + ")";

    appendUserPreset (name, text);
    return true;
}
