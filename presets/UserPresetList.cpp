#include "presets/UserPresetList.h"

#include "engine/OutsideXml.h"

#include <algorithm>

namespace
{
const juce::Identifier kUserPresetsTag { "UserPresets" };
const juce::Identifier kPresetTag { "Preset" };
const juce::Identifier kNameAttribute { "name" };
const juce::Identifier kStateAttribute { "state" };

bool nameInUse (const juce::String& name, const UserPresetList::Presets& list,
                const UserPresetList::NameTaken& takenElsewhere)
{
    if (takenElsewhere != nullptr && takenElsewhere (name))
        return true;
    for (const auto& preset : list)
        if (preset.name == name)
            return true;
    return false;
}
} // namespace

std::optional<UserPresetList::Presets> UserPresetList::parse (const juce::MemoryBlock& content)
{
    const auto xml = OutsideXml::parseFileContent (content);
    if (xml == nullptr || xml->getTagName() != kUserPresetsTag.toString())
        return std::nullopt;

    Presets presets;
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

juce::MemoryBlock UserPresetList::documentOf (const Presets& list)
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
    return text.getMemoryBlock();
}

bool UserPresetList::samePreset (const Preset& a, const Preset& b)
{
    return a.name == b.name && a.state == b.state;
}

bool UserPresetList::sameList (const Presets& a, const Presets& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), samePreset);
}

int UserPresetList::findPreset (const Presets& list, const Preset& preset, int occurrence)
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

UserPresetList::Change UserPresetList::changeOf (const Presets& list, Change::Kind kind, int position)
{
    Change change;
    change.kind = kind;

    if (position < 0 || position >= static_cast<int> (list.size()))
        return change;

    change.preset = list[static_cast<size_t> (position)];
    for (int i = 0; i < position; ++i)
        if (samePreset (list[static_cast<size_t> (i)], change.preset))
            ++change.occurrence;

    return change;
}

int UserPresetList::applyChange (Presets& list, Change& change, const NameTaken& takenElsewhere)
{
    if (change.numberUntilUnique)
    {
        // Numbered against the list as it is now, once: a change written later keeps its name.
        const auto baseName = change.preset.name;
        for (int n = 2; nameInUse (change.preset.name, list, takenElsewhere); ++n)
            change.preset.name = baseName + " (" + juce::String (n) + ")";
        change.numberUntilUnique = false;
    }

    const auto found = change.kind == Change::Kind::append ? -1 : findPreset (list, change.preset, change.occurrence);

    switch (change.kind)
    {
        case Change::Kind::append:
            list.push_back (change.preset);
            return static_cast<int> (list.size()) - 1;

        case Change::Kind::replace:
            if (found < 0)
            {
                list.push_back ({ change.preset.name, change.newState });
                return static_cast<int> (list.size()) - 1;
            }
            list[static_cast<size_t> (found)].state = change.newState;
            return found;

        case Change::Kind::remove:
            if (found >= 0)
                list.erase (list.begin() + found);
            return found;
    }

    return -1;
}
