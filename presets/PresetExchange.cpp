#include "presets/PresetExchange.h"

#include "engine/OutsideXml.h"
#include "engine/XmlSafeText.h"
#include "presets/SystemFile.h"

namespace
{
// An exchange file holds one preset (about 2 KB): a larger one is not one the plug-in wrote.
constexpr size_t kMaxExchangeFileBytes = 1024 * 1024;

const juce::Identifier kExportTag { "VelloranPreset" };
const juce::Identifier kNameAttribute { "name" };
const juce::Identifier kStateAttribute { "state" };
const juce::Identifier kProductAttribute { "product" };

// Writes a whole document to a file, replacing what was there. Room for the whole document is
// made before the old content is touched, where the system can promise it (Linux): a full disk
// then leaves an earlier file as it was. A file this call made and could not fill goes again.
bool writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    juce::MemoryOutputStream text;
    document.writeTo (text, juce::XmlElement::TextFormat());

    const auto isNew = ! file.exists();
    SystemError error;
    auto out = isNew ? SystemFile::createNew (file, false, error) : SystemFile::openForWriting (file, error);
    if (error)
        return false;

    const auto size = static_cast<juce::int64> (text.getDataSize());
    const auto written = ! out.reserve (size) && ! out.writeAllAt (0, text.getData(), text.getDataSize())
                         && ! out.setSize (size) && ! out.flushToDisk() && ! out.close();
    if (! written && isNew)
    {
        out.close();
        SystemFile::remove (file);
    }
    return written;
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
