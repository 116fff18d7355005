// The settings file that remembers the editor's window width. The test main points the home
// folder at a temporary folder; each test starts without a settings folder.
#include "plugin/SettingsManager.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override { removeSettingsFolder(); }
    void TearDown() override { removeSettingsFolder(); }

    static juce::File folder() { return TestEnvironment::settingsFile().getParentDirectory(); }

    static void removeSettingsFolder()
    {
        folder().deleteRecursively();
        folder().deleteFile(); // when a test left a plain file in its place
    }

    // Writes the file as the framework would, with the given text for "windowWidth".
    static void writeStoredWidth (const juce::String& text)
    {
        folder().createDirectory();
        juce::XmlElement properties ("PROPERTIES");
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", "windowWidth");
        value->setAttribute ("val", text);
        ASSERT_TRUE (properties.writeTo (TestEnvironment::settingsFile()));
    }

    // The "windowWidth" text in the file, or an empty string.
    static juce::String storedWidth()
    {
        const auto xml = juce::parseXML (TestEnvironment::settingsFile());
        if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
            return {};
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "windowWidth")
                return value->getStringAttribute ("val");
        return {};
    }
};
} // namespace

TEST_F (SettingsStore, FileLiesWhereTheFrameworkPutsItsOptions)
{
    const auto options = SettingsManager::fileOptions();
    EXPECT_EQ (options.applicationName, "Brackenvox");
    EXPECT_EQ (options.filenameSuffix, "settings");
    EXPECT_EQ (options.folderName, "VelloranAudio");
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.processLock, nullptr);

    // The framework's rule puts it in ~/VelloranAudio on Linux, in the roaming application data
    // folder's VelloranAudio on Windows.
   #if JUCE_WINDOWS
    const auto userFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    const auto userFolder = TestEnvironment::home();
   #endif
    EXPECT_EQ (options.getDefaultFile().getFullPathName(), userFolder.getChildFile ("VelloranAudio/Brackenvox.settings").getFullPathName());
    EXPECT_EQ (TestEnvironment::settingsFile().getFullPathName(), options.getDefaultFile().getFullPathName());
}

TEST_F (SettingsStore, WithoutAFileTheWidthIs1000AndTheFirstWriteCreatesFolderAndFile)
{
    SettingsManager store;
    EXPECT_EQ (store.getWindowWidth(), 1000);
    EXPECT_FALSE (folder().exists()) << "reading created the folder";

    store.setWindowWidth (1440);
    EXPECT_TRUE (folder().isDirectory());
    ASSERT_TRUE (TestEnvironment::settingsFile().existsAsFile()) << "the width was not written at once";
    EXPECT_EQ (storedWidth(), "1440");
    EXPECT_EQ (store.getWindowWidth(), 1440);

    SettingsManager next;
    EXPECT_EQ (next.getWindowWidth(), 1440);
}

TEST_F (SettingsStore, StoredTextReadsByTheFrameworksIntegerRule)
{
    const struct
    {
        const char* text;
        int width;
    } cases[] = {
        { "1234", 1234 },
        { "wide", 0 },
        { "", 0 },
        { "1234px", 1234 },
        { "900.7", 900 },
        { "-50", -50 },
        { "99999", 99999 }, // no clamping here: the editor clamps
    };

    for (const auto& c : cases)
    {
        writeStoredWidth (c.text);
        SettingsManager store;
        EXPECT_EQ (store.getWindowWidth(), c.width) << "stored \"" << c.text << "\"";
    }
}

TEST_F (SettingsStore, TheSameWidthDoesNotRewriteTheFile)
{
    SettingsManager store;
    store.setWindowWidth (1200);

    // Someone else writes the file meanwhile; setting the width this store already holds must
    // not write it back.
    writeStoredWidth ("1500");
    store.setWindowWidth (1200);
    EXPECT_EQ (storedWidth(), "1500") << "an unchanged width rewrote the file";

    store.setWindowWidth (1300);
    EXPECT_EQ (storedWidth(), "1300");
}

TEST_F (SettingsStore, UnwritableFileIsIgnoredAndTheWidthStaysInMemory)
{
    // A plain file where the folder should be: neither the folder nor the file can be made.
    ASSERT_TRUE (folder().replaceWithText ("in the way"));

    {
        SettingsManager store;
        EXPECT_EQ (store.getWindowWidth(), 1000);
        store.setWindowWidth (1600);
        EXPECT_EQ (store.getWindowWidth(), 1600) << "the width was lost with the failed write";
        EXPECT_EQ (folder().loadFileAsString(), "in the way");

        // The way clears before the store goes: the unsaved width is written at destruction.
        ASSERT_TRUE (folder().deleteFile());
    }

    EXPECT_EQ (storedWidth(), "1600");
}

TEST_F (SettingsStore, EachStoreKnowsWhatItReadAndWhatItWrote)
{
    SettingsManager early;
    SettingsManager alsoEarly;

    early.setWindowWidth (1300);
    EXPECT_EQ (alsoEarly.getWindowWidth(), 1000) << "an open store reread the file";

    SettingsManager late;
    EXPECT_EQ (late.getWindowWidth(), 1300) << "a new store did not read the saved width";

    alsoEarly.setWindowWidth (1100);
    EXPECT_EQ (storedWidth(), "1100") << "the file holds the width of whichever saved last";
    EXPECT_EQ (early.getWindowWidth(), 1300);
    EXPECT_EQ (late.getWindowWidth(), 1300);
}
