#include "presets/PresetExchange.h"

#include "engine/OutsideXml.h"
#include "engine/XmlSafeText.h"

namespace
{
constexpr int kFileBufferSize = 16384;

// An exchange file holds one preset (about 2 KB): a larger one is not one the plug-in wrote.
constexpr size_t kMaxExchangeFileBytes = 1024 * 1024;

const juce::Identifier kExportTag { "VelloranPreset" };
const juce::Identifier kNameAttribute { "name" };
const juce::Identifier kStateAttribute { "state" };
const juce::Identifier kProductAttribute { "product" };

// Writes a whole document to a file, replacing what was there.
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
} // namespace

bool PresetExchange::write (const juce::File& file, const juce::String& name, const juce::String& product,
                            const juce::String& state)
{
    juce::XmlElement document (kExportTag);
    document.setAttribute (kNameAttribute, name);
    document.setAttribute (kProductAttribute, product);
    document.setAttribute (kStateAttribute, state);
    return writeDocument (document, file);
}

std::optional<PresetExchange::Contents> PresetExchange::read (const juce::File& file)
{
    const auto xml = OutsideXml::parseFile (file, kMaxExchangeFileBytes);
    if (xml == nullptr || xml->getTagName() != kExportTag.toString())
        return std::nullopt;

    Contents contents { XmlSafeText::clean (xml->getStringAttribute (kNameAttribute)),
                        xml->getStringAttribute (kStateAttribute) };
    if (contents.name.isEmpty() || contents.state.isEmpty())
        return std::nullopt;

    return contents;
}
