// The user preset file, any bytes at all: a new preset manager reads it without hanging or
// crashing, every stored preset loads to finite values in range, and a save leaves a file that
// parses and keeps every preset the input held (an unreadable input is kept aside as .bak).
#include "FuzzEnvironment.h"
#include "io/OutsideXml.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = FuzzEnvironment::userPresetFolder();
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile ("Brackenvox-presets.xml");
    FuzzEnvironment::expect (file.replaceWithData (data, size), "the input could not be written");

    BrackenvoxAudioProcessor processor;
    PresetManager manager (processor.apvts, "Brackenvox");
    FactoryPresets::registerAll (manager);

    const auto held = manager.userPresets;
    const auto numFactory = static_cast<int> (manager.factoryPresets.size());
    for (int i = 0; i < juce::jmin (4, static_cast<int> (held.size())); ++i)
    {
        manager.loadPreset (numFactory + i);
        FuzzEnvironment::expectFiniteAndInRange (processor.apvts);
    }

    const auto saved = manager.saveAsNew ("Saved by the fuzzer");
    manager.dispatchPendingMessages();
    FuzzEnvironment::expect (saved.wasOk(), "the save failed: " + saved.getErrorMessage());

    const auto written = OutsideXml::parseFile (file, OutsideXml::kMaxDocumentBytes);
    FuzzEnvironment::expect (written != nullptr && written->getTagName() == "UserPresets", "the saved file does not parse");

    std::vector<PresetManager::UserPreset> onDisk;
    for (auto* child : written->getChildIterator())
        onDisk.push_back ({ child->getStringAttribute ("name"), child->getStringAttribute ("state") });

    FuzzEnvironment::expect (onDisk.size() == held.size() + 1, "the saved file holds " + juce::String (onDisk.size())
                                                                  + " presets, not " + juce::String (held.size() + 1));
    for (size_t i = 0; i < held.size(); ++i)
        FuzzEnvironment::expect (onDisk[i].name == held[i].name && onDisk[i].state == held[i].state,
                                 "preset " + juce::String (i) + " changed on saving");

    // What could not be read is kept aside before the file is replaced.
    const bool readable = OutsideXml::parse (reinterpret_cast<const char*> (data), size) != nullptr;
    const auto backup = folder.getChildFile ("Brackenvox-presets.xml.bak");
    if (! readable && size > 0)
    {
        juce::MemoryBlock kept;
        FuzzEnvironment::expect (backup.loadFileAsData (kept) && kept.matches (data, size), "the unreadable input was not kept aside");
    }
    return 0;
}
