// The built Brackenvox.vst3 as a host sees it, through JUCE's VST3 hosting: identity,
// parameters, bus layouts, programs, state and audio.
#include "module/HostedBrackenvox.h"
#include "module/ParameterFlush.h"
#if JUCE_LINUX
 #include "module/FakeKeyboard.h"
 #include "module/FakePointer.h"
#endif
#include "support/GestureLog.h"
#include "support/HostileDocuments.h"
#include "support/StateBlobText.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr int kFloatSteps = 0x7fffffff; // a continuous parameter: the host's default step count

struct HostParameter
{
    const char* id;     // empty for the wrapper's own parameter
    const char* name;
    float defaultValue; // normalised
    int numSteps;
};

// The 24 parameters in the order hosts list them, then the wrapper's bypass. Defaults are
// normalised: "hpf" 90 Hz and "comp_attack" 10 ms sit on skewed ranges, the choices'
// defaults are index / (count - 1).
const std::array<HostParameter, 25> kHostParameters { {
    { "input_gain",     "Input Gain",     0.5f,     kFloatSteps },
    { "gate",           "Gate",           0.0f,     kFloatSteps },
    { "hpf",            "Hi-Pass",        0.45401f, kFloatSteps },
    { "comp_threshold", "Threshold",      0.0f,     kFloatSteps },
    { "comp_attack",    "Attack",         0.38322f, kFloatSteps },
    { "comp_knee",      "Knee",           0.0f,     2 },
    { "tone",           "Tone",           0.5f,     kFloatSteps },
    { "de_esser",       "De-Esser",       0.0f,     2 },
    { "saturation",     "Saturation",     0.0f,     kFloatSteps },
    { "grind_tone",     "Grind Tone",     0.5f,     kFloatSteps },
    { "grind_mode",     "Grind Mode",     0.0f,     4 },
    { "schtack",        "Schtack",        0.0f,     kFloatSteps },
    { "humanize",       "Humanize",       0.0f,     kFloatSteps },
    { "widen",          "Widen",          0.0f,     kFloatSteps },
    { "schlapp",        "Schlapp",        0.0f,     kFloatSteps },
    { "delay_time",     "Delay Time",     0.5f,     kFloatSteps },
    { "delay_feedback", "Delay Feedback", 0.0f,     kFloatSteps },
    { "reverb_amount",  "Reverb Amount",  0.0f,     kFloatSteps },
    { "reverb_room",    "Room",           0.5f,     3 },
    { "reverb_duck",    "Duck",           0.0f,     kFloatSteps },
    { "output_level",   "Output Level",   0.5f,     kFloatSteps },
    { "limiter",        "Limiter",        0.0f,     kFloatSteps },
    { "ceiling",        "Ceiling",        1.0f,     kFloatSteps },
    { "power",          "Power",          1.0f,     2 },
    { "",               "Bypass",         0.0f,     2 },
} };

constexpr int kNumPluginParameters = 24;
constexpr int kPowerIndex = 23;

// The number by which a host addresses a parameter: the framework's hash of the ID string,
// kept to its low 31 bits.
juce::String hostParameterId (const char* id)
{
    return juce::String (static_cast<juce::uint32> (juce::String (id).hashCode()) & 0x7fffffffu);
}

juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, int index)
{
    return plugin.getParameters()[index];
}

// The host's own view of a VST3 state: XML holding the component's and the controller's
// state, each base64. The component's state is the plug-in's blob followed by the wrapper's
// private bypass data.
struct ComponentState
{
    juce::MemoryBlock pluginBlob;  // magic, count, XML text, zero byte
    juce::MemoryBlock wrapperTail; // everything after the plug-in's blob
};

std::unique_ptr<juce::XmlElement> hostXml (const juce::MemoryBlock& hostState)
{
    return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
}

bool splitComponentState (const juce::MemoryBlock& hostState, ComponentState& out)
{
    const auto xml = hostXml (hostState);
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return false;

    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()) || component.getSize() < 9)
        return false;

    const auto count = static_cast<size_t> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (component.getData(), 4)));
    const auto blobSize = 8 + count + 1;
    if (blobSize > component.getSize())
        return false;

    out.pluginBlob = juce::MemoryBlock (component.getData(), blobSize);
    out.wrapperTail = juce::MemoryBlock (juce::addBytesToPointer (component.getData(), blobSize), component.getSize() - blobSize);
    return true;
}

std::unique_ptr<juce::XmlElement> pluginDocument (const juce::MemoryBlock& hostState)
{
    ComponentState state;
    if (! splitComponentState (hostState, state))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (state.pluginBlob.getData(), static_cast<int> (state.pluginBlob.getSize()));
}

// The host state with the plug-in's blob replaced by any bytes; the wrapper's data stays as it was.
juce::MemoryBlock withPluginBlob (const juce::MemoryBlock& hostState, const juce::MemoryBlock& blob)
{
    ComponentState state;
    if (! splitComponentState (hostState, state))
        return {};

    juce::MemoryBlock component (blob);
    component.append (state.wrapperTail.getData(), state.wrapperTail.getSize());

    auto xml = hostXml (hostState);
    xml->getChildByName ("IComponent")->deleteAllTextElements();
    xml->getChildByName ("IComponent")->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

// The host state with the plug-in's document replaced.
juce::MemoryBlock withPluginDocument (const juce::MemoryBlock& hostState, const juce::XmlElement& document)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (document, blob);
    return withPluginBlob (hostState, blob);
}


juce::String pluginText (const juce::MemoryBlock& hostState)
{
    const auto document = pluginDocument (hostState);
    return document != nullptr ? document->toString() : juce::String ("(no readable document)");
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

void loadState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.add (in);
    result.outputBuses.add (out);
    return result;
}

// A voice-like test signal: two partials and a little noise, different on each side.
void fillVoice (juce::AudioBuffer<float>& buffer, int startSample, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = static_cast<double> (startSample + i) / 44100.0;
            samples[i] = static_cast<float> (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 3.0 * ch) * t)
                                             + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t))
                         + 0.05f * (random.nextFloat() - 0.5f);
        }
    }
}

class HostedPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = hosted::create();
        ASSERT_NE (plugin, nullptr) << "the host could not load " << hosted::bundle().getFullPathName();
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST (HostedPluginScan, FindsOneStereoEffectWithItsIdentity)
{
    const auto description = hosted::describe();
    ASSERT_NE (description, nullptr) << "the scan of " << hosted::bundle().getFullPathName() << " did not find exactly one plug-in";

    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->name, "Brackenvox");
    EXPECT_EQ (description->manufacturerName, "Velloran Audio");
    EXPECT_EQ (description->version, "1.0.0");
    EXPECT_EQ (description->category, "Fx");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST_F (HostedPlugin, AnswersTheHostsFixedQuestions)
{
    EXPECT_EQ (plugin->getName(), "Brackenvox");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    plugin->prepareToPlay (44100.0, 512);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.5);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

TEST_F (HostedPlugin, OffersOneProgramNamedDefault)
{
    // A single program gets no program-change parameter, so the host reads the program list
    // straight from the component. Validators reject a program without a name.
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    plugin->getExtensions (finder);
    auto* component = finder.component;
    ASSERT_NE (component, nullptr);

    void* result = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, &result), Steinberg::kResultOk);
    const auto release = [] (Steinberg::Vst::IUnitInfo* u) { u->release(); };
    const std::unique_ptr<Steinberg::Vst::IUnitInfo, decltype (release)> units (static_cast<Steinberg::Vst::IUnitInfo*> (result), release);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))), "Default");
}

TEST_F (HostedPlugin, ListsTheParametersInOrderThenBypass)
{
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (kHostParameters.size()));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = kHostParameters[static_cast<size_t> (i)];
        auto* p = parameters[i];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (p->getName (100), expected.name);
        EXPECT_NEAR (p->getDefaultValue(), expected.defaultValue, 1e-5f);
        EXPECT_EQ (p->getNumSteps(), expected.numSteps);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getLabel(), "") << "no unit label";

        if (i < kNumPluginParameters)
        {
            // The ID string, letter for letter, is what identifies a parameter to a host.
            auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
            ASSERT_NE (withId, nullptr);
            EXPECT_EQ (withId->getParameterID(), hostParameterId (expected.id));
            EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue()) << "a new instance starts at the defaults";
        }
    }

    EXPECT_EQ (plugin->getBypassParameter(), parameters.getLast()) << "the wrapper's bypass comes last";
}

TEST_F (HostedPlugin, AcceptsOnlyStereoInToStereoOut)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    struct Case
    {
        const char* name;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    const Case cases[] = {
        { "stereo / stereo", layout (stereo, stereo), true },
        { "mono / mono", layout (mono, mono), false },
        { "mono / stereo", layout (mono, stereo), false },
        { "stereo / mono", layout (stereo, mono), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (c.layout), c.accepted) << c.name;

    EXPECT_EQ (plugin->getBusesLayout(), layout (stereo, stereo)) << "a refused layout changed the buses";
}

TEST_F (HostedPlugin, ProcessesStereoAudioToFiniteSamples)
{
    const struct { int index; float value; } settings[] = {
        { 1, 0.3f },  // gate
        { 3, 0.6f },  // comp_threshold
        { 8, 0.7f },  // saturation
        { 10, 1.0f }, // grind_mode BROKEN
        { 11, 0.8f }, // schtack
        { 12, 0.5f }, // humanize
        { 13, 0.5f }, // widen
        { 14, 0.6f }, // schlapp
        { 16, 1.0f }, // delay_feedback
        { 17, 0.7f }, // reverb_amount
        { 19, 0.4f }, // reverb_duck
        { 20, 1.0f }, // output_level +12 dB
        { 21, 0.8f }, // limiter
    };
    for (const auto& s : settings)
        parameter (*plugin, s.index)->setValueNotifyingHost (s.value);

    constexpr int blockSize = 512;
    plugin->prepareToPlay (44100.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    bool changed = false;

    for (int block = 0; block < 200; ++block)
    {
        fillVoice (buffer, block * blockSize, random);
        juce::AudioBuffer<float> input (buffer);
        plugin->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float y = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (y)) << "block " << block << " channel " << ch << " sample " << i;
                changed = changed || y != input.getSample (ch, i);
            }
    }

    EXPECT_TRUE (changed) << "with power on the chain left every sample untouched";
}

TEST_F (HostedPlugin, ProcessesBlocksOfEverySizeUpToTheMaximumAcrossReactivation)
{
    // Hosts hand over fewer samples than announced, and stop and restart processing between runs.
    parameter (*plugin, 8)->setValueNotifyingHost (0.7f);  // saturation
    parameter (*plugin, 14)->setValueNotifyingHost (0.6f); // schlapp
    parameter (*plugin, 17)->setValueNotifyingHost (0.7f); // reverb_amount

    constexpr int maximumBlock = 512;
    const int sizes[] = { 1, 2, 3, 64, 511, maximumBlock, 17, 1, 256 };
    juce::MidiBuffer midi;
    juce::Random random (5);

    for (int run = 0; run < 2; ++run)
    {
        plugin->prepareToPlay (run == 0 ? 44100.0 : 96000.0, maximumBlock);
        int start = 0;
        for (const auto size : sizes)
        {
            juce::AudioBuffer<float> buffer (2, size);
            fillVoice (buffer, start, random);
            start += size;
            plugin->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)))
                        << "run " << run << ", block of " << size << ", channel " << ch << ", sample " << i;
        }
        plugin->releaseResources();
    }
}

TEST_F (HostedPlugin, AnswersAProcessCallOfZeroSamples)
{
    // Hosts call process with no samples to pass parameter changes alone; validators do too.
    plugin->prepareToPlay (44100.0, 512);

    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    plugin->getExtensions (finder);
    ASSERT_NE (finder.component, nullptr);

    void* result = nullptr;
    ASSERT_EQ (finder.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, &result), Steinberg::kResultOk);
    const auto release = [] (Steinberg::Vst::IAudioProcessor* p) { p->release(); };
    const std::unique_ptr<Steinberg::Vst::IAudioProcessor, decltype (release)> processor (static_cast<Steinberg::Vst::IAudioProcessor*> (result), release);

    float left[1] = { 0.25f }, right[1] = { -0.25f };
    float* channels[2] = { left, right };
    Steinberg::Vst::AudioBusBuffers input {}, output {};
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = output.channelBuffers32 = channels;

    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = 0;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;

    EXPECT_EQ (processor->process (data), Steinberg::kResultOk);
    EXPECT_EQ (left[0], 0.25f) << "a call of zero samples wrote a sample";
    EXPECT_EQ (right[0], -0.25f) << "a call of zero samples wrote a sample";
}

TEST_F (HostedPlugin, PowerOffPassesAudioThroughBitForBit)
{
    // Settings that change every sample while power is on.
    parameter (*plugin, 8)->setValueNotifyingHost (0.9f);  // saturation
    parameter (*plugin, 17)->setValueNotifyingHost (0.8f); // reverb_amount
    parameter (*plugin, 20)->setValueNotifyingHost (0.8f); // output_level

    constexpr int blockSize = 441;
    plugin->prepareToPlay (44100.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (11);

    for (int block = 0; block < 20; ++block)
    {
        fillVoice (buffer, block * blockSize, random);
        plugin->processBlock (buffer, midi);
    }

    parameter (*plugin, kPowerIndex)->setValueNotifyingHost (0.0f);

    for (int block = 20; block < 60; ++block)
    {
        fillVoice (buffer, block * blockSize, random);
        const juce::AudioBuffer<float> input (buffer);
        plugin->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * blockSize), 0)
                << "power off changed block " << block << " channel " << ch;
    }
}

TEST_F (HostedPlugin, ABadBlockFromUpstreamSilencesOnlyItself)
{
    // An upstream plug-in hands over a block with NaN, infinity or an absurd level in a few
    // samples. That block leaves as silence; the next ordinary block sounds again, also when the
    // host deactivates and reactivates the plug-in in between.
    const struct { int index; float value; } settings[] = {
        { 1, 0.3f },  // gate
        { 3, 0.6f },  // comp_threshold
        { 8, 0.7f },  // saturation
        { 11, 0.8f }, // schtack
        { 14, 0.6f }, // schlapp
        { 16, 1.0f }, // delay_feedback
        { 17, 0.7f }, // reverb_amount
        { 21, 0.8f }, // limiter
    };
    for (const auto& s : settings)
        parameter (*plugin, s.index)->setValueNotifyingHost (s.value);

    struct Case
    {
        const char* what;
        float value;
        bool reactivate;
    };
    const Case cases[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), false },
        { "-inf", -std::numeric_limits<float>::infinity(), true },
        { "1e30", 1e30f, false },
    };

    constexpr int blockSize = 512;
    plugin->prepareToPlay (44100.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (17);
    int start = 0;

    const auto playVoice = [&] (int numBlocks)
    {
        for (int block = 0; block < numBlocks; ++block, start += blockSize)
        {
            fillVoice (buffer, start, random);
            plugin->processBlock (buffer, midi);
        }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        playVoice (20);

        fillVoice (buffer, start, random);
        for (int i = 200; i < 216; ++i)
            buffer.setSample (i % 2, i, c.value);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << "the bad block did not leave as silence: channel " << ch << " sample " << i;

        if (c.reactivate)
        {
            plugin->releaseResources();
            plugin->prepareToPlay (44100.0, blockSize);
        }

        fillVoice (buffer, start, random);
        plugin->processBlock (buffer, midi);
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "the next block: channel " << ch << " sample " << i;
                peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
            }
        EXPECT_GT (peak, 0.01f) << "the next block is silent";
    }
}

TEST_F (HostedPlugin, StateBlobIsTheWrappedOneLineDocument)
{
    const auto state = saveState (*plugin);
    ComponentState component;
    ASSERT_TRUE (splitComponentState (state, component)) << "the host state holds no readable component state";

    const auto& blob = component.pluginBlob;
    const auto* bytes = static_cast<const char*> (blob.getData());
    const auto count = juce::ByteOrder::littleEndianInt (bytes + 4);

    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (count, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), static_cast<size_t> (count));
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << "the document spans several lines";

    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Brackenvox");
    EXPECT_EQ (document->getNumChildElements(), kNumPluginParameters);
    EXPECT_FALSE (document->hasAttribute ("currentPreset")) << "no preset manager has touched this state";

    EXPECT_GT (component.wrapperTail.getSize(), 0u) << "the wrapper's bypass data follows the plug-in's blob";
}

TEST_F (HostedPlugin, StateRestoresIntoAFreshInstanceAndSavesTheSameBytes)
{
    // Every parameter away from its default, through the host.
    const float values[kNumPluginParameters] = { 0.8f, 0.25f, 0.7f, 0.4f, 0.9f, 1.0f, 0.1f, 1.0f, 0.6f, 0.3f, 0.67f, 0.5f,
                                                 0.2f, 0.9f, 0.35f, 0.75f, 0.5f, 0.45f, 0.0f, 0.65f, 0.15f, 0.55f, 0.5f, 0.0f };
    for (int i = 0; i < kNumPluginParameters; ++i)
        parameter (*plugin, i)->setValueNotifyingHost (values[i]);

    // The preset manager records the current preset's name on the state's root.
    auto document = pluginDocument (saveState (*plugin));
    ASSERT_NE (document, nullptr);
    document->setAttribute ("currentPreset", "Night Verse");
    loadState (*plugin, withPluginDocument (saveState (*plugin), *document));

    const auto saved = saveState (*plugin);
    auto fresh = hosted::create();
    ASSERT_NE (fresh, nullptr);
    loadState (*fresh, saved);

    for (int i = 0; i < kNumPluginParameters; ++i)
    {
        SCOPED_TRACE (kHostParameters[static_cast<size_t> (i)].id);
        EXPECT_EQ (parameter (*fresh, i)->getValue(), parameter (*plugin, i)->getValue());
        EXPECT_NE (parameter (*fresh, i)->getValue(), parameter (*fresh, i)->getDefaultValue()) << "the value was not restored";
    }

    const auto restoredDocument = pluginDocument (saveState (*fresh));
    ASSERT_NE (restoredDocument, nullptr);
    EXPECT_EQ (restoredDocument->getStringAttribute ("currentPreset"), "Night Verse");

    const auto savedAgain = saveState (*fresh);
    EXPECT_TRUE (savedAgain == saved) << "the restored instance saves other bytes:\n"
                                      << pluginText (savedAgain) << "\nwas\n" << pluginText (saved);
}

TEST_F (HostedPlugin, OutsideStatesNeverHangCrashOrPoisonTheAudio)
{
    struct Case
    {
        std::string what;
        std::string document;
        bool changesNothing;
    };
    std::vector<Case> cases;
    for (const auto& document : hostileDocuments ("Brackenvox"))
        cases.push_back ({ document.what, document.text, true });
    for (const auto* id : { "hpf", "input_gain", "output_level", "reverb_amount", "saturation", "schlapp", "schtack", "tone", "delay_time" })
        for (const auto* value : { "nan", "inf", "1e3999999999" })
            cases.push_back ({ std::string (id) + " = " + value, "<Brackenvox><PARAM id=\"" + std::string (id) + "\" value=\"" + value + "\"/></Brackenvox>", false });
    cases.push_back ({ "output_level between the steps", "<Brackenvox><PARAM id=\"output_level\" value=\"0.312\"/></Brackenvox>", false });
    for (const auto& digits : { std::string (1020, '9'), std::string (400, '9') })
        cases.push_back ({ "hpf of " + std::to_string (digits.size()) + " digits", "<Brackenvox><PARAM id=\"hpf\" value=\"" + digits + "\"/></Brackenvox>", false });

    // Settings that put every stage to work, so that a poisoned value reaches the output.
    for (int i = 0; i < kNumPluginParameters; ++i)
        parameter (*plugin, i)->setValueNotifyingHost (i == kPowerIndex ? 1.0f : 0.6f);
    constexpr int blockSize = 256;
    plugin->prepareToPlay (44100.0, blockSize);
    const auto original = saveState (*plugin);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        loadState (*plugin, original);
        loadState (*plugin, withPluginBlob (original, blobOfText (c.document)));

        for (int i = 0; i < kNumPluginParameters; ++i)
            ASSERT_TRUE (std::isfinite (parameter (*plugin, i)->getValue())) << kHostParameters[static_cast<size_t> (i)].id;

        for (int block = 0; block < 4; ++block)
        {
            fillVoice (buffer, block * blockSize, random);
            plugin->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block << " channel " << ch << " sample " << i;
        }

        const auto first = saveState (*plugin);
        if (c.changesNothing)
        {
            EXPECT_TRUE (first == original) << "the state changed to\n" << pluginText (first);
        }

        loadState (*plugin, first);
        const auto second = saveState (*plugin);
        EXPECT_TRUE (second == first) << pluginText (first) << "\nsaved again as\n" << pluginText (second);
    }
}

// Earlier builds wrote a preset name's characters that XML cannot carry as references that a
// conforming parser refuses; such a state reads, with the name cleaned, and saves a document
// that reads again.
TEST_F (HostedPlugin, AStateNamingAPresetWithCharactersXmlCannotCarryReadsWithTheNameCleaned)
{
    const auto original = saveState (*plugin);
    loadState (*plugin, withPluginBlob (original, blobOfText ("<Brackenvox currentPreset=\"Bell&#1;Tone&#55296;\"><PARAM id=\"hpf\" value=\"150\"/></Brackenvox>")));

    const auto saved = saveState (*plugin);
    const auto document = pluginDocument (saved);
    ASSERT_NE (document, nullptr) << "the saved state does not read";
    EXPECT_EQ (document->getStringAttribute ("currentPreset"), "BellTone" + juce::String::charToString (0xfffd));
    EXPECT_EQ (document->getChildByAttribute ("id", "hpf")->getStringAttribute ("value"), "150.0");

    loadState (*plugin, saved);
    EXPECT_TRUE (saveState (*plugin) == saved) << pluginText (saveState (*plugin));
}

// Whatever lies in the user preset file's place (a document that hung, crashed or read another
// file, a FIFO, a link to a device, a file far too large), the window opens at once and the file
// stays as it was.
TEST_F (HostedPlugin, TheWindowOpensAtOnceWhateverLiesInTheUserPresetFilesPlace)
{
    const auto userFile = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("VelloranAudio/Brackenvox-presets.xml");
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());

    for (const auto& place : hostileFiles (hostileDocuments ("UserPresets"), "<UserPresets/>", 64 * 1024 * 1024))
    {
        SCOPED_TRACE (place.what);
        userFile.deleteFile();
        ASSERT_TRUE (place.make (userFile));
        const auto size = userFile.getSize();

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        hosted::closeWindow (editor);

        EXPECT_EQ (userFile.getSize(), size) << "opening the window changed the file";
    }
    userFile.deleteFile();
}

TEST_F (HostedPlugin, EditorOpensResizesAndClosesThroughTheHost)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto editor = hosted::openWindow (*plugin);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds().getWidth(), 1000) << "a first opening is 1000 x 500";
    EXPECT_EQ (editor->getHeight(), 500);

    // The host drags the corner.
    editor->setSize (1500, 750);
    hosted::settle (*editor);
    EXPECT_EQ (editor->getWidth(), 1500);
    EXPECT_EQ (editor->getHeight(), 750);

    hosted::closeWindow (editor);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);

    // The next opening remembers the width.
    editor = hosted::openWindow (*plugin);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1500);
    EXPECT_EQ (editor->getHeight(), 750);
    hosted::closeWindow (editor);
}

TEST_F (HostedPlugin, OpeningTheWindowKeepsASessionSetWithoutIt)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    // The session's values: input_gain 6.00 dB, schlapp 0.900, limiter 0 (the first factory
    // preset would make them 0.00 dB, 0.172 and 0.82).
    const auto setSession = [] (juce::AudioPluginInstance& p)
    {
        parameter (p, 0)->setValueNotifyingHost (0.75f); // input_gain
        parameter (p, 14)->setValueNotifyingHost (0.9f); // schlapp
        parameter (p, 21)->setValueNotifyingHost (0.0f); // limiter
    };

    struct Case
    {
        const char* what;
        std::function<void (juce::AudioPluginInstance&)> setUp;
        bool keepsValues; // otherwise a new instance: the first factory preset
    };
    const Case cases[] = {
        { "set through the host's parameters", setSession, true },
        { "a saved session restored into a new instance",
          [&setSession] (juce::AudioPluginInstance& p)
          {
              auto saver = hosted::create();
              ASSERT_NE (saver, nullptr);
              setSession (*saver);
              loadState (p, saveState (*saver));
          },
          true },
        { "a new instance", [] (juce::AudioPluginInstance&) {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instance = hosted::create();
        ASSERT_NE (instance, nullptr);
        c.setUp (*instance);
        const auto before = pluginDocument (saveState (*instance));
        ASSERT_NE (before, nullptr);

        // The host hears an edit at once when the plug-in makes it on its message thread, and
        // with the next processing call otherwise (on Linux, the window opens on a thread that
        // is not the plug-in's message thread until the host's run loop has taken the window).
        instance->prepareToPlay (44100.0, 512);
        hosted::flushParameterChanges (*instance);
        GestureLog host;
        instance->addListener (&host);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        hosted::settle (*editor);
        const auto heard = host.edited.size() + hosted::flushParameterChanges (*instance).size();

        const auto document = pluginDocument (saveState (*instance));
        ASSERT_NE (document, nullptr);
        if (c.keepsValues)
        {
            EXPECT_EQ (document->getChildByAttribute ("id", "input_gain")->getStringAttribute ("value"), "6.0");
            EXPECT_TRUE (document->isEquivalentTo (before.get(), false)) << "opening the window changed the state to\n"
                                                                         << document->toString() << "\nfrom\n" << before->toString();
            EXPECT_EQ (heard, 0u) << "the host heard parameters change";
        }
        else
        {
            EXPECT_EQ (document->getStringAttribute ("currentPreset"), "The Dead Rock");
            EXPECT_GE (heard, 10u) << "the first factory preset reaches the host as edits";
        }

        hosted::closeWindow (editor);
        instance->removeListener (&host);
        instance->releaseResources();
    }
}

//==============================================================================
// The window as a user handles it, through the host: the X server's own pointer moves over the
// plug-in's window, presses and drags. That pointer is moved through the X server's XTEST
// extension, which a Windows build does not have; the knob gesture at closing is also covered by
// the editor tests there.
#if JUCE_LINUX
namespace
{
// Moves the pointer onto a point of the plug-in's window, and waits until the X server has the
// plug-in's window in front there: a press then reaches the plug-in.
::testing::AssertionResult pointAt (FakePointer& pointer, const juce::Component& window, juce::Point<int> screenPosition)
{
    pointer.moveTo (screenPosition);
    PluginWindowOnServer onServer (window);
    return pumpUntil ([&onServer] { return onServer.isUnderThePointer(); })
           << "the plug-in's window is not under the pointer at " << screenPosition.toString();
}

// A point of the artwork's 2000 x 1000 design space on the screen, for the open window.
juce::Point<int> onScreen (const juce::Component& window, juce::Point<float> design)
{
    const auto scale = static_cast<float> (window.getWidth()) / 2000.0f;
    return window.localPointToGlobal ((design * scale).roundToInt());
}

constexpr int kInputGainIndex = 0;

// The middle of the knob "input_gain" and of the power switch, and a point of bare artwork,
// in the design space.
const juce::Point<float> kInputGainKnob { 143.0f + 57.0f, 576.0f + 57.0f };
const juce::Point<float> kPowerSwitch { 1660.0f + 55.5f, 244.0f + 55.5f };
const juce::Point<float> kBareArtwork { 1300.0f, 200.0f }; // no control, no link

// The middles of the preset bar's eleven zones in the design space: the bar lies at (17, 13),
// 1968 x 52, and its zones span (x, width) along it.
std::vector<juce::Point<float>> presetBarZones()
{
    const std::pair<float, float> zones[] = { { 8, 52 },     { 65, 620 },   { 690, 52 },   { 1345, 36 },
                                              { 1386, 36 },  { 1440, 68 },  { 1513, 92 },  { 1610, 68 },
                                              { 1683, 78 },  { 1779, 88 },  { 1872, 88 } };
    std::vector<juce::Point<float>> middles;
    for (const auto& [x, w] : zones)
        middles.push_back ({ 17.0f + x + w / 2.0f, 13.0f + 26.0f });
    return middles;
}

// A user preset file holding one preset, made current in the plug-in's state.
void makeUserPresetCurrent (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    auto document = pluginDocument (saveState (plugin));
    ASSERT_NE (document, nullptr);

    juce::XmlElement file ("UserPresets");
    auto* preset = file.createNewChildElement ("Preset");
    preset->setAttribute ("name", name);
    preset->setAttribute ("state", document->toString());
    const auto userFile = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("VelloranAudio/Brackenvox-presets.xml");
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.writeTo (userFile));

    document->setAttribute ("currentPreset", name);
    loadState (plugin, withPluginDocument (saveState (plugin), *document));
}
} // namespace

TEST_F (HostedPlugin, ClosingTheWindowWhileAKnobIsDraggedEndsItsGesture)
{
    FakePointer pointer;
    if (! pointer.isAvailable())
        GTEST_SKIP() << "no display with the XTEST extension";

    GestureLog log;
    plugin->addListener (&log);
    auto* gain = parameter (*plugin, kInputGainIndex);
    const auto valueBefore = gain->getValue();

    auto editor = hosted::openWindow (*plugin);
    ASSERT_NE (editor, nullptr);

    // Press the knob and drag it up, without letting go.
    const auto knob = onScreen (*editor, kInputGainKnob);
    ASSERT_TRUE (pointAt (pointer, *editor, knob));
    pointer.press();
    ASSERT_TRUE (pumpUntil ([&] { return log.begun[kInputGainIndex] == 1; })) << "pressing the knob began no gesture";
    for (int dy = 5; dy <= 40; dy += 5) // a step at a time, as a hand moves

    {
        pointer.moveTo (knob.translated (0, -dy));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    ASSERT_TRUE (pumpUntil ([&] { return gain->getValue() != valueBefore; })) << "the drag did not reach the host";
    EXPECT_EQ (log.ended[kInputGainIndex], 0) << "the gesture ended while the knob was still held";

    // The host closes the window mid-drag.
    hosted::closeWindow (editor);
    EXPECT_EQ (log.ended[kInputGainIndex], 1) << "closing the window left the gesture open";

    pointer.release();
    EXPECT_TRUE (deliverQueuedMessages());

    for (const auto& [index, count] : log.begun)
        EXPECT_EQ (log.ended[index], count) << "parameter " << index << ": every begin the host saw gets its end";
    EXPECT_EQ (log.begun[kInputGainIndex], 1);

    plugin->removeListener (&log);
}

TEST_F (HostedPlugin, WindowKeepsAnsweringWithAUserPresetOf100000CharactersCurrent)
{
    FakePointer pointer;
    if (! pointer.isAvailable())
        GTEST_SKIP() << "no display with the XTEST extension";

    const juce::String words ("Midnight Cathedral Choir Of Doom ");
    juce::String name;
    for (int i = 0; i < 100000; ++i)
        name << juce::String::charToString (words[i % words.length()]);
    makeUserPresetCurrent (*plugin, name);

    auto editor = hosted::openWindow (*plugin);
    ASSERT_NE (editor, nullptr);

    // A click on bare artwork first: a window closed earlier in this process while its button
    // was held leaves the framework taking the button as still down until it sees a release.
    ASSERT_TRUE (pointAt (pointer, *editor, onScreen (*editor, kBareArtwork)));
    pointer.press();
    pointer.release();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    // The mouse passes over every zone of the preset bar; each hover change repaints the bar.
    for (const auto& zone : presetBarZones())
    {
        pointer.moveTo (onScreen (*editor, zone));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    // The window still answers: a click on the power switch reaches the host.
    auto* power = parameter (*plugin, kPowerIndex);
    const auto powerBefore = power->getValue();

    ASSERT_TRUE (pointAt (pointer, *editor, onScreen (*editor, kPowerSwitch)));
    pointer.press();
    pointer.release();
    EXPECT_TRUE (pumpUntil ([&] { return power->getValue() != powerBefore; })) << "the click on the power switch never arrived";

    const auto document = pluginDocument (saveState (*plugin));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("currentPreset").length(), 100000) << "the long-named preset is no longer current";

    hosted::closeWindow (editor);
}

// IMPORT as a user does it through the host: a click on the plug-in's IMPORT button, the file's
// name typed into the plug-in's file dialog, Return. Whatever the file is (a document that hung,
// crashed or read another file, a FIFO, a link to a device, a file above 4 MiB), the plug-in
// answers with its "Import Failed" box.
TEST_F (HostedPlugin, ImportOfAFileThatIsNotAPresetAnswersImportFailed)
{
    FakePointer pointer;
    FakeKeyboard keyboard;
    if (! pointer.isAvailable() || ! keyboard.isAvailable())
        GTEST_SKIP() << "no display with the XTEST extension";

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    ASSERT_TRUE (documents.createDirectory());
    for (const auto& f : documents.findChildFiles (juce::File::findFiles, false))
        f.deleteFile();
    const auto junk = documents.getChildFile ("junk.vlpreset");
    const auto userFile = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("VelloranAudio/Brackenvox-presets.xml");
    userFile.deleteFile();

    // Where the framework's file dialog puts its file name field: the plug-in's dialog is laid
    // out by the same framework code, centred on the same screen.
    const auto nameField = [&documents]
    {
        juce::WildcardFileFilter filter ("*.vlpreset", {}, {});
        juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                            documents, &filter, nullptr);
        juce::FileChooserDialogBox box ("Import Preset", {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));
        box.centreWithDefaultSize (nullptr);
        for (auto* child : browser.getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                return field->getScreenBounds().getCentre();
        return juce::Point<int>();
    }();
    ASSERT_NE (nameField, juce::Point<int>());

    auto editor = hosted::openWindow (*plugin);
    ASSERT_NE (editor, nullptr);
    const auto importButton = onScreen (*editor, presetBarZones()[9]);

    // 4 MiB: the largest exchange file the plug-in reads.
    for (const auto& file : hostileFiles (hostileDocuments ("VelloranPreset"), "<VelloranPreset name=\"N\" state=\"&lt;Brackenvox/&gt;\"/>", 4 * 1024 * 1024))
    {
        SCOPED_TRACE (file.what);
        junk.deleteFile();
        ASSERT_TRUE (file.make (junk));

        ASSERT_TRUE (pointAt (pointer, *editor, importButton));
        pointer.press();
        pointer.release();

        // The file dialog in front where its name field lies, with the keyboard focus: the click
        // gives the field the focus, and the keys typed after it reach the field.
        pointer.moveTo (nameField);
        ASSERT_TRUE (pumpUntil ([&] { return keyboard.isUnderThePointer ("Import Preset") && keyboard.focusIsOn ("Import Preset"); }))
            << "IMPORT opened no file dialog that takes the pointer and the keys";
        pointer.press();
        pointer.release();
        keyboard.type ("junk.vlpreset");
        keyboard.pressReturn();

        ASSERT_TRUE (pumpUntil ([&] { return keyboard.focusIsOn ("Import Failed"); })) << "no \"Import Failed\" box took the keys";
        keyboard.pressReturn();
        ASSERT_TRUE (pumpUntil ([&] { return ! keyboard.showsWindow ("Import Failed") && ! keyboard.showsWindow ("Import Preset"); }))
            << "the box did not close";
    }
    junk.deleteFile();

    // Nothing was imported: no user preset file was written.
    EXPECT_FALSE (userFile.exists());
    hosted::closeWindow (editor);
}

#endif
