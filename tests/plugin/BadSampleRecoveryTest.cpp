// One bad block from upstream: NaN or infinity in a few input samples, or a finite input so large
// that the compressor's detector overflows. The chain must come back with the next block of
// finite input, the meters must never hold NaN or infinity, and a block whose output is finite
// must leave exactly as it always did.
#include "support/EngineTestSupport.h"
#include "ProcessorProbe.h"
#include "support/ReferenceChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace enginetest;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct BadValue
{
    const char* name;
    float value;
};

const BadValue kBadValues[] = {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "+inf", kInfinity },
    { "-inf", -kInfinity },
    { "1e30", 1e30f }, // finite, but its square overflows
};

struct Settings
{
    std::string name;
    std::function<void (BrackenvoxAudioProcessor&)> apply;
    bool compressorOn; // its detector squares the input: 1e30 overflows it into NaN
};

std::vector<Settings> allSettings()
{
    std::vector<Settings> settings {
        { "default settings", [] (BrackenvoxAudioProcessor&) {}, false },
        { "every stage hard", everyStageHard, true },
    };
    for (const auto& preset : FactoryPresets::kPresets)
        settings.push_back ({ preset.name, [&preset] (BrackenvoxAudioProcessor& p) { apply (p, preset); }, true });
    return settings;
}

// Where the bad samples sit in the block of 512: left samples [leftFrom, leftFrom + leftCount),
// right samples likewise.
struct Placement
{
    const char* name;
    int leftFrom, leftCount, rightFrom, rightCount;
};

const Placement kPlacements[] = {
    { "in the middle", 200, 16, 300, 4 },
    { "at the very end", 508, 4, 511, 1 }, // only the stages' state carries them into the next block
};

constexpr int kWarmUpBlocks = 30; // every envelope, history, line and tail busy
constexpr int kBadBlockLength = 512;
constexpr int kBlocksAfter = 24;

bool isFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (ch, i) != 0.0f)
                return false;
    return true;
}

// The first sample (channel and index) where the two differ in bits, or an empty text.
std::string firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float x = a.getSample (ch, i), y = b.getSample (ch, i);
            if (std::memcmp (&x, &y, sizeof (float)) != 0)
                return "channel " + std::to_string (ch) + " sample " + std::to_string (i) + ": " + std::to_string (x)
                       + " where " + std::to_string (y) + " was due";
        }
    return {};
}

bool metersFinite (const BrackenvoxAudioProcessor& p)
{
    return std::isfinite (p.meterLeft.load()) && std::isfinite (p.meterRight.load());
}

// The processor beside the plain model of the chain, block by block.
struct Twin
{
    BrackenvoxAudioProcessor processor;
    reference::Chain model;
    juce::MidiBuffer midi;

    void prepare (double rate)
    {
        processor.prepareToPlay (rate, kBadBlockLength);
        model.prepare (rate);
    }

    // Processes the block in place; returns what the model made of it.
    juce::AudioBuffer<float> process (juce::AudioBuffer<float>& buffer)
    {
        juce::AudioBuffer<float> expected (buffer);
        const auto values = rawValues (processor);
        processor.processBlock (buffer, midi);
        model.process (values, expected.getWritePointer (0), expected.getWritePointer (1), buffer.getNumSamples());
        return expected;
    }
};

juce::AudioBuffer<float> signalBlock (TestSignal& signal, int n)
{
    juce::AudioBuffer<float> buffer (2, n);
    signal.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), n);
    return buffer;
}

// Blocks of 512 samples of the test signal, so that the stages and meters are busy.
void play (BrackenvoxAudioProcessor& processor, TestSignal& signal, int numBlocks)
{
    juce::MidiBuffer midi;
    for (int b = 0; b < numBlocks; ++b)
    {
        auto buffer = signalBlock (signal, 512);
        processor.processBlock (buffer, midi);
    }
}

// One case: warm up, one bad block, optionally a new activation at another rate, then finite
// blocks of changing lengths. A block that comes out with samples that are not finite leaves as
// silence and the chain starts again as a freshly prepared one would; a block that comes out
// finite is the model's, bit for bit, and so is everything after it.
void checkRecovery (const Settings& settings, const BadValue& bad, const Placement& placement, bool reactivate)
{
    Twin twin;
    twin.prepare (44100.0);
    settings.apply (twin.processor);

    TestSignal signal;
    for (int b = 0; b < kWarmUpBlocks; ++b)
    {
        auto buffer = signalBlock (signal, kBadBlockLength);
        twin.process (buffer); // the model too: it must hold the same state
    }

    auto badBlock = signalBlock (signal, kBadBlockLength);
    for (int i = 0; i < placement.leftCount; ++i)
        badBlock.setSample (0, placement.leftFrom + i, bad.value);
    for (int i = 0; i < placement.rightCount; ++i)
        badBlock.setSample (1, placement.rightFrom + i, bad.value);
    const auto modelsBadBlock = twin.process (badBlock);

    const bool silenced = ! std::isfinite (bad.value) || settings.compressorOn;
    if (silenced)
        EXPECT_TRUE (isSilent (badBlock)) << "a block that came out NaN or infinite should leave as silence";
    else
        EXPECT_EQ (firstDifference (badBlock, modelsBadBlock), "") << "a block that came out finite was changed";
    EXPECT_TRUE (metersFinite (twin.processor)) << "after the bad block";

    const double rate = reactivate ? 48000.0 : 44100.0;
    if (reactivate)
    {
        twin.processor.releaseResources();
        twin.prepare (rate);
    }

    // What a freshly prepared instance with the same settings makes of the blocks that follow.
    BrackenvoxAudioProcessor fresh;
    fresh.prepareToPlay (rate, kBadBlockLength);
    settings.apply (fresh);
    juce::MidiBuffer midi;

    for (int b = 0; b < kBlocksAfter; ++b)
    {
        auto buffer = signalBlock (signal, blockLength (b));
        auto freshBuffer = buffer;
        const auto modelled = twin.process (buffer);
        fresh.processBlock (freshBuffer, midi);

        ASSERT_TRUE (isFinite (buffer)) << "finite block " << b << " after the bad one came out NaN or infinite";
        ASSERT_TRUE (metersFinite (twin.processor)) << "after finite block " << b;
        if (silenced)
            ASSERT_EQ (firstDifference (buffer, freshBuffer), "") << "block " << b << " differs from a fresh start";
        else
            ASSERT_EQ (firstDifference (buffer, modelled), "") << "block " << b << " differs from the model";
    }
}
} // namespace

TEST (BadSampleRecovery, TheNextFiniteBlockComesOutFiniteWhateverTheSettings)
{
    for (const auto& settings : allSettings())
        for (const auto& bad : kBadValues)
            for (const auto& placement : kPlacements)
                for (const bool reactivate : { false, true })
                {
                    SCOPED_TRACE (settings.name + ", " + bad.name + " " + placement.name
                                  + (reactivate ? ", then releaseResources and prepareToPlay" : ""));
                    checkRecovery (settings, bad, placement, reactivate);
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
}

TEST (BadSampleRecovery, ASilencedBlockMovesTheMetersAsSilenceWould)
{
    BrackenvoxAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    apply (processor, kFinalBossVocal);
    TestSignal signal;
    juce::MidiBuffer midi;
    play (processor, signal, 20);
    const float left = processor.meterLeft.load(), right = processor.meterRight.load();
    ASSERT_GT (left, 0.01f);

    auto buffer = signalBlock (signal, 512);
    buffer.setSample (1, 100, kInfinity);
    processor.processBlock (buffer, midi);

    // A block of 512 samples at 44.1 kHz moves a meter this share of the way to the block's level.
    const float a = 1.0f - std::exp (-512.0f / static_cast<float> (0.3 * 44100.0));
    EXPECT_TRUE (isSilent (buffer));
    EXPECT_EQ (processor.meterLeft.load(), 0.0f * a + left * (1.0f - a));
    EXPECT_EQ (processor.meterRight.load(), 0.0f * a + right * (1.0f - a));
}

TEST (BadSampleRecovery, AFiniteBlockTooLoudToMeasureLeavesTheMetersWhereTheyWere)
{
    // Default settings: nothing overflows in the chain, so 1e30 comes out finite, as it came
    // in; only the meters' squares overflow.
    BrackenvoxAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    TestSignal signal;
    juce::MidiBuffer midi;
    play (processor, signal, 20);
    const float left = processor.meterLeft.load(), right = processor.meterRight.load();

    auto buffer = signalBlock (signal, 512);
    buffer.setSample (0, 10, 1e30f);
    buffer.setSample (1, 20, -1e30f);
    processor.processBlock (buffer, midi);

    ASSERT_TRUE (isFinite (buffer));
    EXPECT_GT (std::abs (buffer.getSample (0, 10)), 1e29f) << "the loud samples leave as the chain made them";
    EXPECT_EQ (processor.meterLeft.load(), left);
    EXPECT_EQ (processor.meterRight.load(), right);

    // The high-pass rings for a while at that level; the meters move on once they can measure.
    for (int b = 0; b < 400 && processor.meterLeft.load() == left; ++b)
    {
        auto next = signalBlock (signal, 512);
        processor.processBlock (next, midi);
        ASSERT_TRUE (metersFinite (processor));
    }
    EXPECT_NE (processor.meterLeft.load(), left) << "the meter never moved again";
}

TEST (BadSampleRecovery, PowerOffPassesABadBlockOnUntouchedAndKeepsEveryStageFrozen)
{
    // Power off promises the block as it came and every stage frozen: the tails that were
    // playing when power went off must come back after it returns, as if the block had been
    // an ordinary one.
    BrackenvoxAudioProcessor processor, twin;
    TestSignal signal, twinSignal;
    juce::MidiBuffer midi;
    for (auto* p : { &processor, &twin })
    {
        p->prepareToPlay (44100.0, 512);
        apply (*p, kFinalBossVocal);
    }
    for (int b = 0; b < 20; ++b)
    {
        auto x = signalBlock (signal, 512);
        auto y = signalBlock (twinSignal, 512);
        processor.processBlock (x, midi);
        twin.processBlock (y, midi);
    }
    setNormalised (processor, Power, 0.0f);
    setNormalised (twin, Power, 0.0f);
    const float left = processor.meterLeft.load(), right = processor.meterRight.load();

    auto bad = signalBlock (signal, 512);
    auto ordinary = signalBlock (twinSignal, 512);
    bad.setSample (0, 30, std::numeric_limits<float>::quiet_NaN());
    const juce::AudioBuffer<float> input (bad);
    processor.processBlock (bad, midi);
    twin.processBlock (ordinary, midi);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (bad.getReadPointer (ch), input.getReadPointer (ch), 512 * sizeof (float)), 0)
            << "power off changed channel " << ch;
    EXPECT_EQ (processor.meterLeft.load(), left) << "a channel it cannot measure leaves its meter as it was";
    EXPECT_NE (processor.meterRight.load(), right) << "the finite channel is measured as ever";
    EXPECT_TRUE (std::isfinite (processor.meterRight.load()));

    setNormalised (processor, Power, 1.0f);
    setNormalised (twin, Power, 1.0f);
    for (int b = 0; b < 30; ++b)
    {
        juce::AudioBuffer<float> x (2, 512), y (2, 512);
        x.clear();
        y.clear();
        processor.processBlock (x, midi);
        twin.processBlock (y, midi);
        ASSERT_EQ (firstDifference (x, y), "") << "block " << b << " after power returned";
    }
}

TEST (BadSampleRecovery, AStageHoldingNaNWhileSkippedIsClearedBeforeItRunsAgain)
{
    // A skipped stage keeps its state and resumes from it. Whatever that state holds must be
    // finite by the time the stage is switched on, even when the output never showed it.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    using P = ProcessorProbe;
    struct Case
    {
        const char* what;
        Param param;
        float skipped, running; // plain values
        std::function<void (BrackenvoxAudioProcessor&)> poison;
    };
    const Case cases[] = {
        { "gate envelope", Gate, 0.0f, 0.5f, [] (auto& p) { P::noiseGate (p).envelope = nan; } },
        { "compressor envelope", CompThreshold, 0.0f, 0.7f, [] (auto& p) { P::compressor (p).envelope = nan; } },
        { "compressor gain", CompThreshold, 0.0f, 0.7f, [] (auto& p) { P::compressor (p).gain = kInfinity; } },
        { "air band history", Tone, 0.25f, 1.0f, [] (auto& p) { P::toneEq (p).air.state[1].y2 = kInfinity; } },
        { "de-ess band history", DeEsser, 0.0f, 1.0f, [] (auto& p) { P::toneEq (p).deEss.state[0].x1 = nan; } },
        { "grind low cut history", Saturation, 0.0f, 0.7f, [] (auto& p) { P::grind (p).lowCut.state[0].y1 = nan; } },
        { "grind high cut history", Saturation, 0.0f, 0.7f, [] (auto& p) { P::grind (p).highCut.state[1].x2 = -kInfinity; } },
        { "doubler low-pass", Schtack, 0.0f, 0.7f, [] (auto& p) { P::doubler (p).lowState[1] = nan; } },
        { "doubler LFO phase", Schtack, 0.0f, 0.7f, [] (auto& p) { P::doubler (p).lfoPhase[0] = nan; } },
        { "slap delay feedback filter", Schlapp, 0.0f, 0.7f, [] (auto& p) { P::slapDelay (p).fbState[0] = nan; } },
        { "slap delay output filter", Schlapp, 0.0f, 0.7f, [] (auto& p) { P::slapDelay (p).outState[1] = kInfinity; } },
        { "reverb level follower", ReverbAmount, 0.0f, 0.7f, [] (auto& p) { P::reverb (p).duckEnv = nan; } },
        { "limiter envelope", Limiter, 0.0f, 0.8f, [] (auto& p) { P::outputLimiter (p).envelope = nan; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        BrackenvoxAudioProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        apply (processor, kFinalBossVocal);
        setPlain (processor, c.param, c.skipped);
        TestSignal signal;
        juce::MidiBuffer midi;
        play (processor, signal, 10);

        c.poison (processor);
        auto skippedBlock = signalBlock (signal, 512);
        processor.processBlock (skippedBlock, midi);
        EXPECT_TRUE (isFinite (skippedBlock)) << "the skipped stage showed in the output";

        setPlain (processor, c.param, c.running);
        for (int b = 0; b < 10; ++b)
        {
            auto buffer = signalBlock (signal, 512);
            processor.processBlock (buffer, midi);
            ASSERT_TRUE (isFinite (buffer)) << "block " << b << " after the stage was switched on";
            ASSERT_FALSE (isSilent (buffer)) << "block " << b << " was thrown away: the stage came on with its bad state";
        }
    }
}
