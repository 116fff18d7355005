#include "editor/ExportFileName.h"

#include "presets/PresetExchange.h"

#include <algorithm>
#include <array>

namespace
{
// The longest file name, in bytes of UTF-8, that every file system the plug-in runs on accepts.
constexpr int kMaxFileNameBytes = 255;

// The names that Windows keeps for devices: a file whose name is one of them, in any letter
// case, with or without an extension ("nul.txt"), cannot be created there. Windows takes the
// superscript digits 1 to 3 for digits as well.
constexpr std::array<const char*, 32> kDeviceNames { {
    "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
    "COM0", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
    "LPT0", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
    "COM\xc2\xb9", "COM\xc2\xb2", "COM\xc2\xb3", "LPT\xc2\xb9", "LPT\xc2\xb2", "LPT\xc2\xb3",
} };

// The part of a name before its first dot.
juce::String baseOf (const juce::String& stem)
{
    const auto dot = stem.indexOfChar ('.');
    return dot < 0 ? stem : stem.substring (0, dot);
}

// Whether the part before the first dot is a device name.
bool isDeviceName (const juce::String& stem)
{
    const auto trimmedBase = baseOf (stem).trimCharactersAtEnd (" ");
    return std::any_of (kDeviceNames.begin(), kDeviceNames.end(), [&trimmedBase] (const char* name)
                        { return trimmedBase.equalsIgnoreCase (juce::String (juce::CharPointer_UTF8 (name))); });
}

// A device name gets an underscore after the part before the first dot: "CON" becomes "CON_",
// "nul.txt" becomes "nul_.txt".
juce::String avoidDeviceName (const juce::String& stem)
{
    const auto base = baseOf (stem);
    return base + "_" + stem.substring (base.length());
}

// The longest start of `text` that takes at most `maxBytes` bytes in UTF-8, cut between two
// characters.
juce::String cutToBytes (const juce::String& text, int maxBytes)
{
    auto bytes = 0;
    auto end = text.getCharPointer();

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        bytes += static_cast<int> (juce::CharPointer_UTF8::getBytesRequiredFor (*p));
        if (bytes > maxBytes)
            return juce::String (text.getCharPointer(), end);
        end = p + 1;
    }

    return text;
}
} // namespace

juce::File ExportFileName::proposal (const juce::File& folder, const juce::String& presetName)
{
    juce::String stem;

    for (auto p = presetName.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const auto isControl = c < 0x20 || (c >= 0x7f && c < 0xa0);

        if (isControl || juce::String ("/\\:*?\"<>|").containsChar (c))
            continue;

        // A run of dots becomes one, so ".." never appears.
        if (c == '.' && stem.endsWithChar ('.'))
            continue;

        stem += juce::String::charToString (c);
    }

    stem = stem.trimCharactersAtStart (". ");

    // Every file system the plug-in runs on takes names of 255 bytes in UTF-8 (or 255 UTF-16
    // units, which such a name never exceeds): the name is cut, never the extension. Whether it
    // is a device name is asked of the name as it is finally cut and trimmed, and the
    // underscore that then follows still fits.
    const juce::String extension (PresetExchange::kExtension);
    const auto maxStemBytes = kMaxFileNameBytes - static_cast<int> (juce::String ("." + extension).getNumBytesAsUTF8());
    const auto cut = [&stem] (int maxBytes) { return cutToBytes (stem, maxBytes).trimCharactersAtEnd (". "); };

    stem = cut (maxStemBytes);
    if (isDeviceName (stem))
        stem = avoidDeviceName (cut (maxStemBytes - 1));

    return folder.getChildFile (stem + "." + extension);
}
