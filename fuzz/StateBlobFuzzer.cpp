// A host's saved state, any bytes at all: restoring it never hangs, crashes or leaves a
// parameter that is not a finite number in its range, and restore -> save -> restore -> save
// gives the bytes of the first save.
#include "FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return 0;

    BrackenvoxAudioProcessor processor;
    processor.setStateInformation (data, static_cast<int> (size));
    FuzzEnvironment::expectFiniteAndInRange (processor.apvts);

    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    FuzzEnvironment::expectFiniteAndInRange (processor.apvts);
    processor.getStateInformation (second);

    FuzzEnvironment::expect (first == second, "the state saved after a restore reads differently:\n"
                                                  + first.toString() + "\n" + second.toString());
    return 0;
}
