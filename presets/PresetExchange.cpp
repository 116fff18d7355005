#include "presets/PresetExchange.h"

#include "io/OutsideXml.h"
#include "io/PresetName.h"
#include "io/SystemFile.h"

namespace
{
const juce::Identifier kExportTag { "VelloranPreset" };
const juce::Identifier kNameAttribute { "name" };
const juce::Identifier kStateAttribute { "state" };
const juce::Identifier kProductAttribute { "product" };

// Writes a whole document to a file, replacing what was there. Room for the whole document is
// made before the old content is touched, where the system can promise it (Linux): a full disk
// then leaves an earlier file as it was. A file this call made and could not fill goes again.
juce::Result writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    juce::MemoryOutputStream text;
    document.writeTo (text, juce::XmlElement::TextFormat());

    if (text.getDataSize() > PresetExchange::kMaxFileBytes)
        return juce::Result::fail ("Could not write preset file: the preset file would be larger than "
                                   + juce::String (static_cast<int> (PresetExchange::kMaxFileBytes / (1024 * 1024))) + " MB.");

    const auto isNew = ! file.exists();
    SystemError error;
    auto out = isNew ? SystemFile::createNew (file, false, error) : SystemFile::openForWriting (file, error);
    if (error)
        return PresetExchange::notWritten();

    const auto size = static_cast<juce::int64> (text.getDataSize());
    const auto written = ! out.reserve (size) && ! out.writeAllAt (0, text.getData(), text.getDataSize())
                         && ! out.setSize (size) && ! out.flushToDisk() && ! out.close();
    if (! written && isNew)
    {
        out.close();
        SystemFile::remove (file);
    }
    return written ? juce::Result::ok() : PresetExchange::notWritten();
}
} // namespace

juce::Result PresetExchange::notWritten()
{
    return juce::Result::fail ("Could not write preset file.");
}

juce::Result PresetExchange::write (const juce::File& file, const juce::String& name, const juce::String& product,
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
    const auto xml = OutsideXml::parseFile (file, kMaxFileBytes);
    if (xml == nullptr || xml->getTagName() != kExportTag.toString())
        return std::nullopt;

    Contents contents { PresetName::cleaned (xml->getStringAttribute (kNameAttribute)),
                        xml->getStringAttribute (kStateAttribute) };
    if (contents.name.isEmpty() || contents.state.isEmpty())
        return std::nullopt;

    return contents;
}
