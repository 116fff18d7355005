#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

// Outside documents that once hung, crashed or poisoned the plug-in, written for any root tag:
// a host's state ("Brackenvox"), the user preset file ("UserPresets"), an exchange file
// ("VelloranPreset"). Most must read as no document at all; a few are well-formed documents
// whose content the plug-in does not take, so reading them changes nothing that it keeps.
struct HostileDocument
{
    std::string what;
    std::string text;
    bool isUtf8 = true;  // false: the fault is in the bytes, which no text inside a document can carry
    bool refused = true; // false: a well-formed document that reads, and whose content is ignored
};

inline std::string repeated (const std::string& part, int times)
{
    std::string result;
    result.reserve (part.size() * static_cast<size_t> (times));
    for (int i = 0; i < times; ++i)
        result += part;
    return result;
}

// secretFile: a local file that a document must never pull in.
inline std::vector<HostileDocument> hostileDocuments (const std::string& root, const std::string& secretFile = "/etc/hostname")
{
    const auto open = "<" + root + ">";
    const auto close = "</" + root + ">";

    return {
        { "a processing instruction followed by text", open + "<?x?>y" + close },
        { "a processing instruction before the root", "<?x?>y" + open + close },
        { "a byte that starts no UTF-8 character", open + "\xF1", false },
        { "a UTF-8 character cut at the end", open + "<a b=\"\xE2\x82\"/>" + close, false },
        { "an overlong UTF-8 form", "<" + root + " a=\"\xC0\xAF\"/>", false },
        { "a UTF-16 surrogate in UTF-8", "<" + root + " a=\"\xED\xA0\x80\"/>", false },
        { "40,000 nested elements", open + repeated ("<a>", 40000) + repeated ("</a>", 40000) + close },
        { "20,000 nested elements", open + repeated ("<a>", 20000) + repeated ("</a>", 20000) + close },
        { "nine nested levels", open + repeated ("<a>", 8) + repeated ("</a>", 8) + close },
        { "a DTD whose entity names a local file",
          "<?xml version=\"1.0\"?><!DOCTYPE " + root + " [<!ENTITY % s SYSTEM \"" + secretFile + "\"> %s;]>"
              + "<" + root + " name=\"&s;\" state=\"&s;\"/>" },
        { "an entity declared inside the root", open + "<!ENTITY e \"x\">" + close },
        { "an undeclared entity", "<" + root + " a=\"&e;\"/>" },
        { "a character reference beyond Unicode", "<" + root + " a=\"&#x96000039;5\"/>" },
        { "a character reference to a surrogate", "<" + root + " a=\"&#xD800;\"/>" },
        { "a character reference to zero", "<" + root + " a=\"&#0;\"/>" },
        { "an attribute given twice", "<" + root + " a=\"0\" a=\"0.312\"/>" },
        { "an unclosed root", open + "<a/>" },
        { "a closing tag that names another element", open + "</a>" },
        { "nothing but blanks", "  \r\n" },

        // Markup that a check which took "<!-->" for a whole comment never saw.
        { "a processing instruction and text behind a comment that opens with \"<!-->\"", open + "<!--><![CDATA[--><?x?>y]]>" + close },
        { "40,000 levels behind a comment that opens with \"<!-->\"",
          open + "<!--><![CDATA[-->" + repeated ("<a>", 40000) + "]]>" + repeated ("</a>", 40000) + close },
        { "an attribute given twice behind a comment that opens with \"<!--->\"", open + "<!---><![CDATA[--><a x=\"1\" x=\"2\"/>]]>" + close },

        // Well-formed, but nothing a document of ours holds: the framework's tree reader would
        // decode "base64:" attributes into a block of the size they name, and trips on text.
        { "an attribute the framework decodes as binary data of -1 bytes", "<" + root + " base64:a=\"-1.\"/>", true, false },
        { "an attribute the framework decodes as binary data of 2 GiB", "<" + root + " base64:a=\"2147483647.\"/>", true, false },
        { "an attribute named just \"base64:\"", "<" + root + " base64:=\"x\"/>", true, false },
        { "text content", open + "text<![CDATA[more]]>" + close, true, false },
    };
}

// Things in a preset file's place that are not what a file seems: a FIFO, on which opening it to
// read would wait for a writer; a link to an endless device; a document too large to be one of
// ours. None of them may be waited on, read past the limit, copied or replaced.
struct HostileFile
{
    std::string what;
    std::function<bool (const juce::File& place)> make; // puts it at `place`, where nothing is yet
    bool special = true;                                // false: a regular file, too large
};

// `document`: a file of ours that reads when it is small; `limit`: the largest file read.
inline std::vector<HostileFile> hostileFiles (const std::string& document, size_t limit)
{
    std::vector<HostileFile> files;
   #if ! JUCE_WINDOWS
    files.push_back ({ "a FIFO", [] (const juce::File& place) { return mkfifo (place.getFullPathName().toRawUTF8(), 0600) == 0; } });
    files.push_back ({ "a link to /dev/zero", [] (const juce::File& place) { return symlink ("/dev/zero", place.getFullPathName().toRawUTF8()) == 0; } });
   #endif
    files.push_back ({ "a good document padded with blanks to one byte above the limit",
                       [document, limit] (const juce::File& place)
                       {
                           juce::FileOutputStream out (place);
                           return out.openedOk() && out.write (document.data(), document.size())
                                  && out.writeRepeatedByte (' ', limit + 1 - document.size());
                       },
                       false });
    return files;
}

// Every document of `documents` as a file in a preset file's place, then the files above.
inline std::vector<HostileFile> hostileFiles (const std::vector<HostileDocument>& documents, const std::string& document, size_t limit)
{
    std::vector<HostileFile> files;
    for (const auto& hostile : documents)
        files.push_back ({ hostile.what, [text = hostile.text] (const juce::File& place) { return place.replaceWithData (text.data(), text.size()); }, false });
    for (auto& file : hostileFiles (document, limit))
        files.push_back (std::move (file));
    return files;
}
