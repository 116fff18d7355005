/*
 * Turns the text of the user preset file into a list of name and state pairs and back, checks a
 * list against what the reader takes, and applies one append, replace or remove to a list. A
 * preset is found by its name, state and occurrence, not by its index. changeOf records that
 * triple from a position. findPreset turns it back into a position in whatever list the file holds
 * when the change is applied. applyChange numbers an imported name once, so a change applied again
 * to newer content keeps that name.
 */
#include "presets/UserPresetList.h"

#include "io/OutsideXml.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace
{
const juce::Identifier kUserPresetsTag { "UserPresets" };
const juce::Identifier kPresetTag { "Preset" };
const juce::Identifier kNameAttribute { "name" };
const juce::Identifier kStateAttribute { "state" };

struct NameHash
{
    // Uses the string's 64-bit hash code, narrowed to size_t where size_t is smaller.
    size_t operator() (const juce::String& name) const noexcept { return static_cast<size_t> (name.hashCode64()); }
};

// `name`, or the first of `name (2)`, `name (3)`... that no preset in the list and nothing
// elsewhere has. The list's names are gathered once, so trying a number costs one look-up.
juce::String firstFreeName (const juce::String& name, const UserPresetList::Presets& list,
                            const UserPresetList::NameTaken& takenElsewhere)
{
    std::unordered_set<juce::String, NameHash> names;
    names.reserve (list.size());
    for (const auto& preset : list)
        names.insert (preset.name);

    const auto inUse = [&] (const juce::String& candidate)
    {
        return names.count (candidate) > 0 || (takenElsewhere != nullptr && takenElsewhere (candidate));
    };

    // Each number goes after the original name. So "Warm", with "Warm" and "Warm (2)" already
    // taken, becomes "Warm (3)", never "Warm (2) (2)". When takenElsewhere is null, only the
    // list's own names are avoided.
    auto candidate = name;
    for (int n = 2; inUse (candidate); ++n)
        candidate = name + " (" + juce::String (n) + ")";
    return candidate;
}

juce::String megabytes (size_t bytes)
{
    // Whole megabytes, rounded down: one and a half megabytes of bytes shows as "1 MB".
    return juce::String (static_cast<juce::int64> (bytes / (1024 * 1024))) + " MB";
}
} // namespace

std::optional<UserPresetList::Presets> UserPresetList::parse (const juce::MemoryBlock& content)
{
    const auto xml = OutsideXml::parseFileContent (content);
    // Text that is not XML, or XML with another root, gives nothing rather than an empty list. A
    // well-formed root with no presets gives an empty list.
    if (xml == nullptr || xml->getTagName() != kUserPresetsTag.toString())
        return std::nullopt;

    Presets presets;
    for (auto* child : xml->getChildIterator())
    {
        // Elements with other tags are skipped, and so is a preset with no name. A missing state
        // attribute reads as an empty string.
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
    // The framework's element appends a child by walking to the end of its children; putting
    // each in front, last preset first, is one step each.
    juce::XmlElement document (kUserPresetsTag);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
    {
        auto child = std::make_unique<juce::XmlElement> (kPresetTag);
        child->setAttribute (kNameAttribute, it->name);
        child->setAttribute (kStateAttribute, it->state);
        document.prependChildElement (child.release());
    }

    // Written straight into the block that is returned: a file of many megabytes is not copied.
    juce::MemoryBlock text;
    {
        // false: the stream writes from the start of the block. It is destroyed at the end of this
        // scope, before the return, and that leaves the block at the size of the text.
        juce::MemoryOutputStream out (text, false);
        document.writeTo (out, juce::XmlElement::TextFormat());
    }
    return text;
}

juce::String UserPresetList::whyNotWritable (const Presets& list, const juce::MemoryBlock& document)
{
    // Size is checked first, so a list too large in both ways is refused for its size.
    if (document.getSize() > kMaxFileBytes)
        return "the preset file would be larger than " + megabytes (kMaxFileBytes);
    if (list.size() > static_cast<size_t> (kMaxPresets))
        return "the preset file would hold more than " + juce::String (kMaxPresets) + " presets";
    return {};
}

bool UserPresetList::samePreset (const Preset& a, const Preset& b)
{
    return a.name == b.name && a.state == b.state;
}

bool UserPresetList::sameList (const Presets& a, const Presets& b)
{
    // Lists of different lengths never match, and order counts: the same presets in another order
    // differ.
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
            // seen is compared before it is counted up. With matches at 1, 4 and 6, occurrence 1
            // stops at 4. Occurrence 5 runs out of matches and leaves found at 6, the last one.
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
    // Counts the identical presets in front of position, so findPreset on the unchanged list gives
    // position back. With identical presets at 2 and 5, position 5 gets occurrence 1.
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
        change.preset.name = firstFreeName (change.preset.name, list, takenElsewhere);
        change.numberUntilUnique = false;
    }

    // A replace or remove searches with the name as numbered above.
    const auto found = change.kind == Change::Kind::append ? -1 : findPreset (list, change.preset, change.occurrence);

    switch (change.kind)
    {
        case Change::Kind::append:
            list.push_back (change.preset);
            return static_cast<int> (list.size()) - 1;

        case Change::Kind::replace:
            if (found < 0)
            {
                // A preset that another instance removed comes back at the end, with the new
                // state.
                list.push_back ({ change.preset.name, change.newState });
                return static_cast<int> (list.size()) - 1;
            }
            list[static_cast<size_t> (found)].state = change.newState;
            return found;

        case Change::Kind::remove:
            // The returned index is where the preset was; after the erase it holds the next preset
            // or lies past the end.
            if (found >= 0)
                list.erase (list.begin() + found);
            return found;
    }

    // Reached only for a value outside the three kinds.
    return -1;
}
