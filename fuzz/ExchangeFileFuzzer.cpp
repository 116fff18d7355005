// An exchange file (".vlpreset"), any bytes at all: the import never hangs, crashes or reads
// another file, and loading what it imported leaves every parameter a finite number in range.
#include "FuzzEnvironment.h"
#include "io/OutsideXml.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto folder = FuzzEnvironment::userPresetFolder();
    // Emptying the preset folder means each input starts with no user presets and no user file,
    // which both the one-preset check and the failure check below rely on.
    folder.deleteRecursively();

    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("input.vlpreset");
    FuzzEnvironment::expect (file.replaceWithData (data, size), "the input could not be written");

    BrackenvoxAudioProcessor processor;
    PresetManager manager (processor.apvts, "Brackenvox");
    FactoryPresets::registerAll (manager);

    // The result tests as a bool for whether anything was imported, and its `saved` holds the
    // outcome of writing the user preset file.
    if (const auto imported = manager.importPreset (file))
    {
        FuzzEnvironment::expect (imported.saved.wasOk(), "the user preset file did not take the import: " + imported.saved.getErrorMessage());
        FuzzEnvironment::expect (manager.userPresets.size() == 1, "an import added more than one preset");
        // Loading the imported preset puts its state into processor.apvts, where every parameter
        // must come out finite and in range.
        manager.loadPreset (manager.currentIndex);
        FuzzEnvironment::expectFiniteAndInRange (processor.apvts);

        // Read back with the same size limit as outside files; exactly one child shows the import
        // is the file's only preset.
        const auto written = OutsideXml::parseFile (manager.userFile(), OutsideXml::kMaxDocumentBytes);
        FuzzEnvironment::expect (written != nullptr && written->getNumChildElements() == 1, "the user preset file does not hold the import");
    }
    else
    {
        FuzzEnvironment::expect (manager.userPresets.empty() && ! manager.userFile().exists(), "a failed import changed the presets");
    }

    manager.dispatchPendingMessages();
    return 0;
}
