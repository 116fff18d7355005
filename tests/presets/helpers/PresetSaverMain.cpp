// Saves presets into the user preset file from a process of its own, the way a plug-in
// instance in another host does: a processor, its preset manager, and SAVE AS again and again.
//   PresetSaver <name prefix> <count> <start file>
// It waits for the start file to exist, so that several of them start together, then saves the
// presets "<prefix> 0" to "<prefix> <count - 1>". Each save that the user preset file took is
// acknowledged at once on its own line of the standard output ("saved <name>", a tab and the
// milliseconds it took); one it did not take is told there too ("failed <name>: <reason>"). Exit code 0 when every save showed in its
// list and the file took it, 1 when one did not show, 4 when the file did not take one.
#include "plugin/PluginProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetManager.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String prefix (argv[1]);
    const auto count = juce::String (argv[2]).getIntValue();
    const juce::File start { juce::String (argv[3]) };

    // A minute at most: the test makes the file as soon as all have started.
    for (int waited = 0; ! start.exists(); ++waited)
    {
        if (waited == 60000)
            return 3;
        juce::Thread::sleep (1);
    }

    BrackenvoxAudioProcessor processor;
    PresetManager manager (processor.apvts, "Brackenvox");
    FactoryPresets::registerAll (manager);

    auto exitCode = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto name = prefix + " " + juce::String (i);
        const auto began = juce::Time::getMillisecondCounterHiRes();
        const auto saved = manager.saveAsNew (name);
        const auto took = juce::Time::getMillisecondCounterHiRes() - began;
        if (manager.currentPresetName() != name)
            return 1;

        if (saved.wasOk())
            std::printf ("saved %s\t%.0f\n", name.toRawUTF8(), took);
        else
            std::printf ("failed %s: %s\n", name.toRawUTF8(), saved.getErrorMessage().toRawUTF8());
        std::fflush (stdout);

        if (saved.failed())
            exitCode = 4;
    }

    return exitCode;
}
