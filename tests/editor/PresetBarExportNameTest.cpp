// The file name that EXPORT proposes is one that every file system the plug-in runs on accepts,
// however long the preset's name and whatever it is called.
#include "PresetBarProbe.h"
#include "editor/ExportFileName.h"

namespace
{
// Concatenates text count times; a count of zero or less gives an empty string.
juce::String times (const juce::String& text, int count)
{
    juce::String result;
    for (int i = 0; i < count; ++i)
        result << text;
    return result;
}

// Reads the bytes as UTF-8, so each multi-byte sequence becomes a single character of the string
// rather than one character per byte.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

const juce::String kOUmlaut = utf8 ("\xc3\xb6");                 // 2 bytes
const juce::String kKanji = utf8 ("\xe6\x9d\xb1");               // 3 bytes
const juce::String kGuitar = utf8 ("\xf0\x9f\x8e\xb8");          // 4 bytes
const juce::String kWords ("Midnight Cathedral Choir Of Doom ");  // 33 characters
} // namespace

TEST (PresetBarExportName, KeepsTheNameWithin255BytesAndAwayFromWindowsDeviceNames)
{
    // `what` labels each failed expectation, so a failure names its case instead of an index.
    struct Case
    {
        const char* what;
        juce::String presetName;
        juce::String fileName;
    };

    // The name part is cut to 246 bytes, not to 246 characters. Two-byte characters keep 246 / 2 =
    // 123. Three-byte characters keep 246 / 3 = 82. Four-byte characters keep 61, since a 62nd
    // would need 248 bytes; that gives 244 + 9 = 253 bytes in all. A device name gets "_" before
    // its first dot, and that "_" counts toward the 246. "con." plus 300 x's becomes "con_." (5
    // bytes) plus 241 x's, which is 246 bytes.
    const Case cases[] = {
        // 255 bytes at most: ".vlpreset" takes 9, the name keeps 246.
        { "300 characters", times ("a", 300), times ("a", 246) + ".vlpreset" },
        { "300 characters of words", times (kWords, 10).substring (0, 300), times (kWords, 8).substring (0, 246) + ".vlpreset" },
        { "a cut right after a blank", times ("d", 245) + " " + times ("e", 54), times ("d", 245) + ".vlpreset" },
        { "a name of exactly 246 bytes", times ("b", 246), times ("b", 246) + ".vlpreset" },
        { "two-byte characters", times (kOUmlaut, 200), times (kOUmlaut, 123) + ".vlpreset" },
        { "three-byte characters", times (kKanji, 100), times (kKanji, 82) + ".vlpreset" },
        { "four-byte characters, cut before one that would not fit", times (kGuitar, 100), times (kGuitar, 61) + ".vlpreset" },
        { "a cut that would end in a blank and a dot", times ("c", 245) + " .x", times ("c", 245) + ".vlpreset" },

        // Device names of Windows, in any case, with or without an extension.
        { "CON", "CON", "CON_.vlpreset" },
        { "nul.txt", "nul.txt", "nul_.txt.vlpreset" },
        { "Com1", "Com1", "Com1_.vlpreset" },
        { "lower case", "prn", "prn_.vlpreset" },
        { "two extensions", "LPT9.tar.gz", "LPT9_.tar.gz.vlpreset" },
        { "trailing blank trimmed first", "AUX ", "AUX_.vlpreset" },
        { "trailing dots trimmed first", "Nul...", "Nul_.vlpreset" },
        { "a blank before the extension", "CON .txt", "CON _.txt.vlpreset" },
        { "a superscript digit", utf8 ("COM\xc2\xb9"), utf8 ("COM\xc2\xb9_.vlpreset") },
        { "a device name with a long extension", "con." + times ("x", 300), "con_." + times ("x", 241) + ".vlpreset" },
        { "longer than a device name", "CONSOLE", "CONSOLE.vlpreset" },
        { "a port number past 9", "COM10", "COM10.vlpreset" },
        { "a device name inside the name", "My CON", "My CON.vlpreset" },
        { "CONIN$", "CONIN$", "CONIN$_.vlpreset" },
        { "conout$ with an extension", "conout$.txt", "conout$_.txt.vlpreset" },

        // Asked of the name as it is finally cut and trimmed.
        { "a device name that blanks cut off", "CON" + times (" ", 243) + "x", "CON_.vlpreset" },
        { "a device name whose extension is cut", "LPT1." + times ("y", 300), "LPT1_." + times ("y", 240) + ".vlpreset" },
    };

    // The test never creates this folder; only the proposed path is checked, and no file is
    // written.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("exports");

    for (const auto& c : cases)
    {
        // Each case is checked three ways: the exact name, that the name did not move the file out
        // of the folder, and the UTF-8 length. The length check holds even where an expected name
        // is miscounted.
        const auto proposed = ExportFileName::proposal (folder, c.presetName);
        EXPECT_EQ (proposed.getFileName(), c.fileName) << c.what;
        EXPECT_EQ (proposed.getParentDirectory(), folder) << c.what;
        EXPECT_LE (proposed.getFileName().getNumBytesAsUTF8(), 255u) << c.what;
    }
}
