// The chain as the host drives it: processBlock and prepareToPlay on a whole processor.
#include "support/EngineTestSupport.h"
#include "ProcessorProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace enginetest;

// Holds each channel's processed samples with the blocks appended in order, so that two renders
// can be compared whole, bit for bit, with sameBits.
struct Rendered
{
    std::vector<float> left, right;
};

// Renders `numBlocks` blocks of the test signal (block lengths changing every block).
Rendered render (BrackenvoxAudioProcessor& p, TestSignal& signal, int numBlocks, int firstBlock = 0)
{
    // Each block's length comes from blockLength of its index, so firstBlock picks where in that
    // sequence of lengths the render starts.
    Rendered out;
    juce::MidiBuffer midi;
    for (int b = firstBlock; b < firstBlock + numBlocks; ++b)
    {
        const int n = blockLength (b);
        // A fresh buffer of exactly n samples per block, so the buffer's own length is the block
        // length processBlock sees. A zero-length block is possible.
        juce::AudioBuffer<float> buffer (2, n);
        signal.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
        p.processBlock (buffer, midi);
        // Only the n processed samples are appended, so a zero-length block adds nothing to the
        // output.
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
    }
    return out;
}

// Runs one block of n silent samples. With n = 0 it still drives processBlock's per-block set-up
// without any audio, which the zero-sample test relies on.
void processSilence (BrackenvoxAudioProcessor& p, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    // A newly sized AudioBuffer's contents are undefined, so the block must be cleared before it
    // counts as silence.
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// memcmp compares bit patterns, which is stricter than ==: -0 differs from +0, and NaN matches an
// identical NaN. The size check comes first, so memcmp never reads past the shorter vector. Two
// empty vectors count as equal.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Returns true for an empty vector. -0.0 also counts as zero, because the comparison uses !=.
bool allZero (const std::vector<float>& v)
{
    for (float x : v)
        if (x != 0.0f)
            return false;
    return true;
}

// Accumulates in float. A constant 0.5 gives 0.5. With n = 0 the division is 0/0, so callers guard
// against empty blocks.
float rms (const float* x, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += x[i] * x[i];
    return std::sqrt (sum / static_cast<float> (n));
}

// Every test here starts at 44.1 kHz with blocks of up to 512 samples and the kFinalBossVocal
// settings. midi stays empty throughout.
struct PreparedChain : ::testing::Test
{
    BrackenvoxAudioProcessor processor;
    juce::MidiBuffer midi;

    void SetUp() override
    {
        processor.prepareToPlay (44100.0, 512);
        apply (processor, kFinalBossVocal);
    }
};
} // namespace

TEST_F (PreparedChain, PowerOffPassesAudioThroughBitForBitWithMetersFollowingTheInput)
{
    TestSignal warmUp;
    render (processor, warmUp, 30); // stages hold state: nothing of it may leak out
    setNormalised (processor, Power, 0.0f);

    TestSignal signal;
    // Starts this signal at a later index than the warm-up, so its samples differ from those the
    // stages have just seen.
    signal.sampleIndex = 30000;
    for (int b = 0; b < 24; ++b)
    {
        const int n = blockLength (b);
        juce::AudioBuffer<float> buffer (2, n);
        signal.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
        // processBlock works in place, so the input is copied first for the bit comparison and the
        // expected meter value.
        const juce::AudioBuffer<float> input (buffer);
        // The meter is a one-pole smoother, new = rms·a + before·(1 − a), so the value before the
        // block is part of the expected result.
        const float before = processor.meterLeft.load();
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * static_cast<size_t> (n)), 0)
                << "block " << b << ", channel " << ch;
        // Skips zero-length blocks, where rms would divide 0 by 0.
        if (n > 0)
        {
            // This is the share of the way a block moves the meter, with a 0.3 s time constant.
            // For n = 512: a = 1 − exp(−512 / 13230) ≈ 0.03796.
            const float a = 1.0f - std::exp (-static_cast<float> (n) / static_cast<float> (0.3 * 44100.0));
            EXPECT_FLOAT_EQ (processor.meterLeft.load(), rms (input.getReadPointer (0), n) * a + before * (1.0f - a))
                << "block " << b;
        }
    }
}

TEST_F (PreparedChain, PowerOffFreezesEveryStageUntilPowerReturns)
{
    // A session with a stretch of power-off blocks in the middle must continue, once power is
    // back, exactly as the same session without that stretch: tails included.
    BrackenvoxAudioProcessor uninterrupted;
    uninterrupted.prepareToPlay (44100.0, 512);
    apply (uninterrupted, kFinalBossVocal);

    TestSignal a, b;
    // Both processors get the same 20 blocks from two fresh signals, so their states match before
    // the interruption.
    render (processor, a, 20);
    render (uninterrupted, b, 20);

    setNormalised (processor, Power, 0.0f);
    TestSignal other;
    // During power-off this feeds audio from elsewhere in the signal. If any stage ran, its state
    // would part from the uninterrupted one's.
    other.sampleIndex = 99999;
    render (processor, other, 30);
    setNormalised (processor, Power, 1.0f);

    // Silence after the loud part: what comes out is the frozen tails.
    std::vector<float> tailA, tailB;
    for (int i = 0; i < 40; ++i)
    {
        // Both buffers are cleared, because their contents are undefined until then.
        juce::AudioBuffer<float> x (2, 512), y (2, 512);
        x.clear();
        y.clear();
        processor.processBlock (x, midi);
        uninterrupted.processBlock (y, midi);
        tailA.insert (tailA.end(), x.getReadPointer (0), x.getReadPointer (0) + 512);
        tailB.insert (tailB.end(), y.getReadPointer (0), y.getReadPointer (0) + 512);
    }
    EXPECT_FALSE (allZero (tailA)) << "the delay and reverb tails must still be heard";
    // The tails must match exactly, not just closely: a frozen stage resumes from the identical
    // state.
    EXPECT_TRUE (sameBits (tailA, tailB)) << "the tail after power returns differs from the uninterrupted one";
}

TEST_F (PreparedChain, ThirdChannelIsLeftAloneAndDoesNotReachTheMeters)
{
    BrackenvoxAudioProcessor twoChannels;
    twoChannels.prepareToPlay (44100.0, 512);
    apply (twoChannels, kFinalBossVocal);

    TestSignal s3, s2;
    for (int b = 0; b < 12; ++b)
    {
        const int n = blockLength (b);
        // The first two channels of both buffers get the same test signal, so the stereo processor
        // is the reference for channels 0 and 1.
        juce::AudioBuffer<float> three (3, n), two (2, n);
        s3.fill (three.getWritePointer (0), three.getWritePointer (1), n);
        s2.fill (two.getWritePointer (0), two.getWritePointer (1), n);
        for (int i = 0; i < n; ++i)
            three.setSample (2, i, 0.9f * std::sin (0.01f * static_cast<float> (i)));
        const juce::AudioBuffer<float> before (three);

        processor.processBlock (three, midi);
        twoChannels.processBlock (two, midi);

        ASSERT_EQ (std::memcmp (three.getReadPointer (2), before.getReadPointer (2), sizeof (float) * static_cast<size_t> (n)), 0)
            << "channel 2 changed in block " << b;
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (three.getReadPointer (ch), two.getReadPointer (ch), sizeof (float) * static_cast<size_t> (n)), 0)
                << "channel " << ch << " differs from a stereo run in block " << b;
        // Exact equality of the meters shows that channel 2 adds nothing to either meter's RMS.
        ASSERT_EQ (processor.meterLeft.load(), twoChannels.meterLeft.load());
        ASSERT_EQ (processor.meterRight.load(), twoChannels.meterRight.load());
    }
}

TEST_F (PreparedChain, MonoBufferIsReturnedUntouched)
{
    TestSignal warmUp;
    render (processor, warmUp, 6);
    // The meter after warm-up. A mono block must leave it exactly as it is.
    const float meter = processor.meterLeft.load();
    juce::AudioBuffer<float> mono (1, 256);
    for (int i = 0; i < 256; ++i)
        mono.setSample (0, i, 0.5f);
    processor.processBlock (mono, midi);
    EXPECT_EQ (mono.getSample (0, 100), 0.5f);
    EXPECT_EQ (processor.meterLeft.load(), meter);
}

TEST_F (PreparedChain, ZeroSampleBlockLeavesMetersButStillRunsTheSetUps)
{
    TestSignal signal;
    render (processor, signal, 6);
    const float left = processor.meterLeft.load(), right = processor.meterRight.load();
    // The meters must be non-zero, or the unchanged values below would prove nothing.
    ASSERT_GT (left, 0.0f);

    setPlain (processor, Hpf, 400.0f);
    setPlain (processor, CompThreshold, 0.0f);
    setPlain (processor, Schlapp, 0.5f);
    // A zero-sample block: no audio passes, but the parameter changes above must still reach their
    // stages.
    processSilence (processor, 0);

    EXPECT_EQ (processor.meterLeft.load(), left);
    EXPECT_EQ (processor.meterRight.load(), right);

    // A reference high-pass is designed from the same cutoff at the prepared rate. Its b0 must
    // match the stage's exactly.
    Biquad designed;
    designed.setHighPass (static_cast<double> (raw (processor, Hpf)), 44100.0);
    EXPECT_EQ (ProcessorProbe::highPassFilter (processor).filter.b0, designed.b0) << "high-pass not redesigned";
    // After the threshold is set to 0 the compressor reads as disabled, so its set-up ran as well.
    EXPECT_FALSE (ProcessorProbe::compressor (processor).enabled);
    // The slap delay's amount must equal the raw parameter value, taken over during the empty
    // block.
    EXPECT_EQ (ProcessorProbe::slapDelay (processor).amount, raw (processor, Schlapp));
}

TEST_F (PreparedChain, MeterMovesAFixedShareOfTheWayPerBlock)
{
    // 512 samples at 44.1 kHz move a meter 0.03796 of the way towards the block's RMS.
    setNormalised (processor, Power, 0.0f);
    // Constant channels, 0.5 and −0.25, whose RMS is 0.5 and 0.25. The meters start at 0 after
    // prepareToPlay, so one block gives 0.5 × 0.03796 ≈ 0.01898 on the left.
    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, -0.25f);
    }
    processor.processBlock (buffer, midi);
    EXPECT_NEAR (processor.meterLeft.load(), 0.5 * 0.03796, 1e-5);
    EXPECT_NEAR (processor.meterRight.load(), 0.25 * 0.03796, 1e-5);

    // A full-scale sine held long enough: both meters near 0.7071.
    for (int b = 0; b < 400; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            // The phase runs on across blocks, with one period per 100 samples. The 400 blocks
            // hold 204800 samples, about 4.6 s or 15 time constants, so the start value no longer
            // matters.
            const float x = std::sin (2.0f * juce::MathConstants<float>::pi * static_cast<float> (b * 512 + i) / 100.0f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        processor.processBlock (buffer, midi);
    }
    EXPECT_NEAR (processor.meterLeft.load(), 0.7071, 1e-3);
    EXPECT_NEAR (processor.meterRight.load(), 0.7071, 1e-3);
}

TEST_F (PreparedChain, PrepareToPlayClearsLinesEnvelopesAndMetersButKeepsToneAndGrindHistories)
{
    TestSignal signal;
    render (processor, signal, 40);
    // The histories are copied before prepareToPlay so they can be compared with the values
    // afterwards.
    const auto toneHistory = ProcessorProbe::toneEq (processor).presence.state[0];
    const auto grindHistory = ProcessorProbe::grind (processor).highCut.state[1];
    // A non-zero history is needed, or "kept" could not be told from "cleared".
    ASSERT_NE (toneHistory.y1, 0.0f);

    // A different rate and block size, so the sizes and rates below must follow the new values.
    processor.prepareToPlay (48000.0, 256);

    EXPECT_EQ (processor.meterLeft.load(), 0.0f);
    EXPECT_EQ (processor.meterRight.load(), 0.0f);

    auto& doubler = ProcessorProbe::doubler (processor);
    auto& slap = ProcessorProbe::slapDelay (processor);
    auto& reverb = ProcessorProbe::reverb (processor);
    EXPECT_TRUE (allZero (doubler.bufL) && allZero (doubler.bufR)) << "doubler lines not silent";
    EXPECT_TRUE (allZero (slap.bufL) && allZero (slap.bufR)) << "slap delay lines not silent";
    for (const auto& line : reverb.comb)
        EXPECT_TRUE (allZero (line)) << "reverb comb not silent";
    for (const auto& line : reverb.allpass)
        EXPECT_TRUE (allZero (line)) << "reverb all-pass not silent";
    // The two lengths correspond to 0.12 s and 0.25 s at 48 kHz, so the lines were sized for the
    // new rate.
    EXPECT_EQ (doubler.size, 5760);
    EXPECT_EQ (slap.size, 12000);
    EXPECT_EQ (slap.writePos, 0);
    EXPECT_EQ (slap.fbState[0], 0.0f);
    EXPECT_EQ (slap.outState[1], 0.0f);
    EXPECT_EQ (doubler.lowState[0], 0.0f);

    EXPECT_EQ (ProcessorProbe::noiseGate (processor).envelope, 0.0f);
    EXPECT_EQ (ProcessorProbe::compressor (processor).envelope, 0.0f);
    EXPECT_EQ (ProcessorProbe::compressor (processor).gain, 1.0f);
    EXPECT_EQ (ProcessorProbe::outputLimiter (processor).envelope, 0.0f);
    EXPECT_EQ (ProcessorProbe::highPassFilter (processor).filter.state[0].y1, 0.0f);

    EXPECT_EQ (ProcessorProbe::toneEq (processor).presence.state[0].y1, toneHistory.y1) << "tone histories are kept";
    EXPECT_EQ (ProcessorProbe::grind (processor).highCut.state[1].y2, grindHistory.y2) << "grind histories are kept";

    // All seven stages listed must now hold the new rate.
    for (auto* stage : { &ProcessorProbe::noiseGate (processor).sampleRate, &ProcessorProbe::compressor (processor).sampleRate,
                         &ProcessorProbe::toneEq (processor).sampleRate, &ProcessorProbe::grind (processor).sampleRate,
                         &ProcessorProbe::highPassFilter (processor).sampleRate, &ProcessorProbe::reverb (processor).sampleRate,
                         &ProcessorProbe::outputLimiter (processor).sampleRate })
        EXPECT_EQ (*stage, 48000.0);
}

TEST (SignalChain, ProcessingBeforeTheFirstPrepareSkipsTheStagesWithEmptyLines)
{
    BrackenvoxAudioProcessor processor;
    // No prepareToPlay is called, so the delay and reverb lines are still empty.
    apply (processor, kFinalBossVocal);
    TestSignal signal;
    const auto out = render (processor, signal, 24);

    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << "sample " << i;
    // Write positions still at 0 show that these stages never ran.
    EXPECT_EQ (ProcessorProbe::doubler (processor).writePos, 0);
    EXPECT_EQ (ProcessorProbe::slapDelay (processor).writePos, 0);
    EXPECT_EQ (ProcessorProbe::reverb (processor).combPos[0], 0);
    EXPECT_GT (processor.meterLeft.load(), 0.0f) << "the other stages and the meters still run";
}

TEST (SignalChain, EveryStageIsSkippedBelowAnAmountOf0001AndRunsFrom0001)
{
    // The raw values are written directly: 0.0009 lies off every parameter's grid.
    struct Case
    {
        Param param;
        // Reads a few fields of the stage that the parameter drives. Any change in them shows the
        // stage ran.
        std::function<std::vector<float> (BrackenvoxAudioProcessor&)> state;
    };
    using P = ProcessorProbe;
    const Case cases[] = {
        { Gate, [] (auto& p) { return std::vector<float> { P::noiseGate (p).envelope, P::noiseGate (p).threshold }; } },
        { CompThreshold, [] (auto& p) { return std::vector<float> { P::compressor (p).envelope, P::compressor (p).gain }; } },
        { Saturation, [] (auto& p) { return std::vector<float> { P::grind (p).lowCut.state[0].x1, P::grind (p).highCut.state[1].y1 }; } },
        { Schtack, [] (auto& p) { return std::vector<float> { static_cast<float> (P::doubler (p).writePos), P::doubler (p).lfoPhase[0], P::doubler (p).lowState[1] }; } },
        { Schlapp, [] (auto& p) { return std::vector<float> { static_cast<float> (P::slapDelay (p).writePos), P::slapDelay (p).outState[0] }; } },
        { ReverbAmount, [] (auto& p) { return std::vector<float> { P::reverb (p).duckEnv, static_cast<float> (P::reverb (p).combPos[2]) }; } },
        { Limiter, [] (auto& p) { return std::vector<float> { P::outputLimiter (p).envelope }; } },
    };

    // Quiet first (below the lowest gate threshold), then loud (above the limiter's ceiling).
    const auto renderWith = [] (Param param, float value, std::vector<float>* stateAfter,
                                const std::function<std::vector<float> (BrackenvoxAudioProcessor&)>& state)
    {
        // Each render uses a new processor, so no state carries over between the three amounts.
        BrackenvoxAudioProcessor p;
        p.prepareToPlay (44100.0, 512);
        setRaw (p, DelayTime, 0.06f); // the echo comes inside the block, after 2645 samples
        setRaw (p, param, value);
        juce::AudioBuffer<float> buffer (2, 4096);
        for (int i = 0; i < 4096; ++i)
        {
            // Quiet for the first 2048 samples, then loud, with different frequencies on the two
            // channels.
            const float level = i < 2048 ? 1e-4f : 1.3f;
            buffer.setSample (0, i, level * std::sin (0.05f * static_cast<float> (i)));
            buffer.setSample (1, i, level * std::sin (0.031f * static_cast<float> (i)));
        }
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        if (stateAfter != nullptr)
            *stateAfter = state (p);
        // Only the left channel is returned for the comparison.
        return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 4096);
    };

    for (const auto& c : cases)
    {
        std::vector<float> offState, skippedState, runningState;
        const auto off = renderWith (c.param, 0.0f, &offState, c.state);
        // 0.0009 is just below the 0.001 threshold, and 0.001 is exactly at it.
        const auto skipped = renderWith (c.param, 0.0009f, &skippedState, c.state);
        const auto running = renderWith (c.param, 0.001f, &runningState, c.state);
        const std::string name = paramId (c.param);

        EXPECT_TRUE (sameBits (off, skipped)) << name << " at 0.0009 changed the sound";
        // Being skipped means not only the same sound but also untouched stage state.
        EXPECT_EQ (skippedState, offState) << name << " at 0.0009 changed its stage's state";
        EXPECT_FALSE (sameBits (off, running)) << name << " at 0.001 did not run";
        EXPECT_NE (runningState, offState) << name << " at 0.001 left its stage's state alone";
    }
}

TEST (SignalChain, DefaultDelayTimeGives5291SamplesAt441kHz)
{
    BrackenvoxAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    setPlain (processor, Schlapp, 0.5f);
    setRaw (processor, DelayTime, 0.12f);
    // A 16-sample block applies the new time. Schlapp at 0.5 keeps the slap delay above its skip
    // threshold.
    processSilence (processor, 16);
    // The delay is one sample below time × rate. 0.12 × 44100 = 5292 gives 5291, and 0.06 × 44100
    // = 2646 gives 2645 below.
    EXPECT_EQ (ProcessorProbe::slapDelay (processor).delaySamples, 5291);
    setRaw (processor, DelayTime, 0.06f);
    processSilence (processor, 16);
    EXPECT_EQ (ProcessorProbe::slapDelay (processor).delaySamples, 2645);
}

// Every rate a host may offer, with block lengths that change every block (0 included) and
// every stage running hard: no NaN, no infinity, no subnormal, nothing that grows.
class HostRates : public ::testing::TestWithParam<double>
{
};

TEST_P (HostRates, ChainStaysFiniteNormalAndBounded)
{
    const double rate = GetParam();
    BrackenvoxAudioProcessor processor;
    processor.prepareToPlay (rate, 4096);
    everyStageHard (processor);

    TestSignal signal;
    signal.sampleRate = rate;
    // Five seconds of samples at this rate, for example 220500 at 44.1 kHz.
    const long long total = static_cast<long long> (rate * 5.0);
    long long done = 0;
    float peak = 0.0f, lastSecondPeak = 0.0f;
    juce::MidiBuffer midi;
    for (int b = 0; done < total; ++b)
    {
        // Two seconds of signal, then three of silence through which the tails decay.
        const int n = blockLength (b) * (rate > 200000.0 ? 8 : 1);
        juce::AudioBuffer<float> buffer (2, n);
        signal.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
        // The samples of this block that still fall in the first 2 s, clamped to 0..n. At 44.1 kHz
        // the signal ends at sample 88200, and a block that straddles that point keeps only the
        // part before it.
        const auto signalLeft = std::clamp (total * 2 / 5 - done, 0LL, static_cast<long long> (n));
        // Silences the rest of the block from signalLeft onward.
        buffer.clear (static_cast<int> (signalLeft), n - static_cast<int> (signalLeft));
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float y = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (y)) << "at " << rate << " Hz, sample " << done + i;
                ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL) << "at " << rate << " Hz, sample " << done + i;
                peak = std::max (peak, std::abs (y));
                // Only samples within the final half second of the five count here.
                if (done + i > total - static_cast<long long> (rate * 0.5))
                    lastSecondPeak = std::max (lastSecondPeak, std::abs (y));
            }
        done += n;
    }
    EXPECT_LT (peak, 8.0f) << "at " << rate << " Hz";
    // After three seconds of silence, every tail must have decayed below 1e-3.
    EXPECT_LT (lastSecondPeak, 1e-3f) << "the tails must die away at " << rate << " Hz";
}

// Names truncate each rate to an integer, for example 1234.5678 gives Rate1234 and 1234567.8 gives
// Rate1234567. The seven names stay distinct.
INSTANTIATE_TEST_SUITE_P (SignalChain, HostRates,
                          ::testing::Values (1234.5678, 8000.0, 22050.0, 44100.0, 96000.0, 384000.0, 1234567.8),
                          [] (const ::testing::TestParamInfo<double>& rate)
                          { return "Rate" + std::to_string (static_cast<long long> (rate.param)); });
