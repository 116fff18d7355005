#pragma once

#include "plugin/PluginProcessor.h"
#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: a temporary home folder for the whole run (no input ever
// reaches the real user's presets or settings), the framework's message thread on this thread,
// and the checks that end the run with a finding.
struct FuzzEnvironment
{
    static void setUp()
    {
        static TemporaryHome home;
        juce::MessageManager::getInstance();
    }

    // A finding: print what was wrong and stop, so that libFuzzer keeps the input.
    [[noreturn]] static void fail (const juce::String& what)
    {
        std::fprintf (stderr, "FINDING: %s\n", what.toRawUTF8());
        std::abort();
    }

    static void expect (bool condition, const juce::String& what)
    {
        if (! condition)
            fail (what);
    }

    // Every raw parameter value is a finite number inside its parameter's range.
    static void expectFiniteAndInRange (juce::AudioProcessorValueTreeState& parameters)
    {
        for (const auto& info : kParameters)
        {
            const auto value = parameters.getRawParameterValue (info.id)->load();
            const auto& range = parameters.getParameter (info.id)->getNormalisableRange();
            expect (std::isfinite (value) && value >= range.start && value <= range.end,
                    juce::String (info.id) + " is " + juce::String (value));
        }
    }

    static juce::File userPresetFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("VelloranAudio");
    }
};

// libFuzzer's entry points; each target defines LLVMFuzzerTestOneInput.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Included by exactly one source file per fuzz target.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::setUp();
    return 0;
}
