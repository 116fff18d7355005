#pragma once

#include "plugin/PluginProcessor.h"

// The processor keeps its stage records private; the processor tests look at them through this
// probe, which the processor names as a friend.
struct ProcessorProbe
{
    using Processor = BrackenvoxAudioProcessor;

    static NoiseGate& noiseGate (Processor& p) { return p.noiseGate; }
    static HighPassFilter& highPassFilter (Processor& p) { return p.highPassFilter; }
    static FETCompressor& compressor (Processor& p) { return p.compressor; }
    static ToneEQ& toneEq (Processor& p) { return p.toneEq; }
    static ParallelGrind& grind (Processor& p) { return p.grind; }
    static VocalDoubler& doubler (Processor& p) { return p.doubler; }
    static SlapDelay& slapDelay (Processor& p) { return p.slapDelay; }
    static ShortReverb& reverb (Processor& p) { return p.reverb; }
    static OutputLimiter& outputLimiter (Processor& p) { return p.outputLimiter; }
};
