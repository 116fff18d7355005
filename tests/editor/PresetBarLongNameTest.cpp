// Preset names of any length in the name box: the name is fitted with the same kept text as
// dropping one character at a time, and a name of 100,000 characters leaves the bar answering
// the mouse like any other.
#include "PresetBarProbe.h"

using namespace presetbar_test;

namespace
{
// How the bar used to fit a name, kept as the reference: measure the whole name, then drop its
// last character and measure again, while more than 3 are left and the rest followed by "..."
// is too wide. Each step measures the whole rest, so its time grows with the square of the
// name's length.
juce::String dropOneCharacterAtATime (juce::String name, const juce::Font& font, float room)
{
    if (font.getStringWidthFloat (name) <= room)
        return name;

    while (name.length() > 3 && font.getStringWidthFloat (name + "...") > room)
        name = name.dropLastCharacters (1);

    return name + "...";
}

// A name of `length` characters made of `words` over and over.
juce::String repeated (const juce::String& words, int length)
{
    juce::String name;
    for (int i = 0; i < length; ++i)
        name << juce::String::charToString (words[i % words.length()]);
    return name;
}

const juce::String kMultiByte (juce::CharPointer_UTF8 ("\xc3\x9cnt\xc3\xb6t\xc3\xa9 \xc3\x87h\xc3\xb6r \xe2\x80\x94 "
                                                       "\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xb8 \xce\xa9mega V\xc3\xb6x"));
const juce::String kWords ("Midnight Cathedral Choir Of Doom ");
const juce::String kLatinWords (juce::CharPointer_UTF8 ("Mitternachts-Ch\xc3\xb6r \xce\xa9mega Dr\xc3\xb6hn "));

// About the room of the name box in a bar of the largest size.
constexpr float kBarRoom = 449.0f;
} // namespace

TEST (PresetBarNameFitting, KeepsTheSameTextAsDroppingOneCharacterAtATime)
{
    const juce::Font font (22.88f, juce::Font::bold);
    const auto width = [&font] (const juce::String& s) { return font.getStringWidthFloat (s); };

    const auto name2000 = repeated (kWords, 2000);
    const auto name100k = repeated (kLatinWords, 100000);
    const auto multiByte40 = repeated (kMultiByte, 40);
    const auto kept = juce::String ("Midnight Cathedral");

    struct Case
    {
        const char* what;
        juce::String name;
        float room;
    };

    const Case cases[] = {
        { "a short name with room to spare", "Crypt Slap", 400.0f },
        { "a name exactly as wide as the room", "Crypt Slap", width ("Crypt Slap") },
        { "a name one character too long for the room", "Crypt Slap!", width ("Crypt Slap") },
        { "the room exactly as wide as a cut name with the ellipsis", name2000, width (kept + "...") },
        { "the room a hair narrower than a cut name with the ellipsis", name2000, std::nextafter (width (kept + "..."), 0.0f) },
        { "a 2,000-character name in the box", name2000, kBarRoom },
        { "a 2,000-character name with no room: the floor of 3 characters", name2000, 5.0f },
        { "a name of 3 characters that does not fit", "Abc", 5.0f },
        { "a name of 4 characters that does not fit", "Abcd", 5.0f },
        { "a name of 2 characters with negative room", "Ab", -20.0f },
        { "an empty name that does not fit", "", -1.0f },
        { "multi-byte characters in a small room", kMultiByte, 120.0f },
        { "multi-byte characters exactly fitting", kMultiByte, width (kMultiByte) },
        { "multi-byte characters one character over", kMultiByte, width (kMultiByte.dropLastCharacters (1)) },
        { "a long multi-byte name in the box", multiByte40, kBarRoom },
        { "100,000 characters exactly fitting", name100k, width (name100k) },
        { "100,000 characters one character over", name100k, width (name100k.dropLastCharacters (1)) },
    };

    for (const auto& c : cases)
    {
        const auto expected = dropOneCharacterAtATime (c.name, font, c.room);
        const auto fitted = PresetBar::fitName (c.name, font, c.room);
        EXPECT_EQ (fitted, expected) << c.what << " (" << c.name.length() << " characters, room " << c.room << ")";
    }
}

// Dropping characters one at a time from 100,000 takes minutes, so that reference runs on the
// name's first 2,000 characters: once those alone are too wide for the room, every longer part
// is too (widths never shrink as a part grows, checked here on the same characters), so the
// characters after them cannot change what is kept.
TEST (PresetBarNameFitting, A100000CharacterNameKeepsWhatItsFirst2000CharactersKeep)
{
    const juce::Font font (22.88f, juce::Font::bold);
    const auto name = repeated (kLatinWords, 100000);
    const auto head = name.substring (0, 2000);
    ASSERT_GT (font.getStringWidthFloat (head), kBarRoom);

    float previous = 0.0f, previousWithEllipsis = 0.0f;
    for (int length = 1; length <= head.length(); ++length)
    {
        const auto part = head.substring (0, length);
        const auto w = font.getStringWidthFloat (part), withEllipsis = font.getStringWidthFloat (part + "...");
        ASSERT_GE (w, previous) << "the first " << length << " characters are narrower than the first " << length - 1;
        ASSERT_GE (withEllipsis, previousWithEllipsis) << "with the ellipsis, at " << length << " characters";
        previous = w;
        previousWithEllipsis = withEllipsis;
    }

    for (const auto room : { kBarRoom, 120.0f, 5.0f, 0.5f * font.getStringWidthFloat (head) })
        EXPECT_EQ (PresetBar::fitName (name, font, room), dropOneCharacterAtATime (head, font, room)) << "room " << room;
}

TEST_F (PresetBarTest, A100000CharacterNameShowsItsFittedStartWhileTheMouseMovesOverEveryZone)
{
    const auto name = repeated (kLatinWords, 100000);
    manager->saveAsNew (name);
    ASSERT_EQ (manager->currentPresetName(), name);

    const auto zones = PresetBarProbe::zones (*bar);
    for (size_t i = 0; i < zones.size(); ++i)
    {
        const auto zone = static_cast<PresetBar::Zone> (i + 1);
        bar->mouseMove (mouseAt (*bar, zones[i].getCentre()));
        EXPECT_EQ (PresetBarProbe::hover (*bar), zone);

        juce::Image image (juce::Image::ARGB, bar->getWidth(), bar->getHeight(), true);
        juce::Graphics g (image);
        bar->paint (g);
    }

    const auto l = PresetBarProbe::nameBox (*bar);
    const auto room = static_cast<float> (l.nameArea.getWidth());
    EXPECT_EQ (l.name, dropOneCharacterAtATime (name.substring (0, 2000), l.nameFont, room));
    EXPECT_TRUE (l.name.endsWith ("...")) << l.name;
    EXPECT_LE (l.nameFont.getStringWidthFloat (l.name), room);
}
