// Saves presets into the user preset file from a process of its own, the way a plug-in
// instance in another host does: a processor, its preset manager, and SAVE AS again and again.
//   PresetSaver <name prefix> <count> <start file>
// It waits for the start file to exist, so that two of them start together, then saves the
// presets "<prefix> 0" to "<prefix> <count - 1>". Exit code 0 when every save showed in its list.
#include "engine/PluginProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String prefix (argv[1]);
    const auto count = juce::String (argv[2]).getIntValue();
    const juce::File start { juce::String (argv[3]) };

    // A minute at most: the test makes the file as soon as both have started.
    for (int waited = 0; ! start.exists(); ++waited)
    {
        if (waited == 60000)
            return 3;
        juce::Thread::sleep (1);
    }

    BrackenvoxAudioProcessor processor;
    PresetManager manager (processor.apvts, "Brackenvox");
    FactoryPresets::registerAll (manager);

    for (int i = 0; i < count; ++i)
    {
        const auto name = prefix + " " + juce::String (i);
        manager.saveAsNew (name);
        if (manager.currentPresetName() != name)
            return 1;
    }

    return 0;
}
