// What opening the window does with the presets: a new instance's state (no current preset, every
// parameter at its default) gets the first factory preset; a state that names a preset, or whose
// parameters the host has set, keeps every parameter as it is; the preset bar lies across the top
// of the window at every size.
#include "EditorFixture.h"
#include "PresetBarProbe.h"

#include "editor/PresetBar.h"
#include "support/EngineTestSupport.h"
#include "support/ChildOfType.h"
#include "support/GestureLog.h"
#include "support/HostileDocuments.h"

namespace
{
std::vector<float> allValues (BrackenvoxAudioProcessor& p)
{
    std::vector<float> values;
    for (const auto& spec : kParameters)
        values.push_back (p.apvts.getRawParameterValue (spec.id)->load());
    return values;
}
} // namespace

class EditorPresetSetupTest : public EditorFixture
{
protected:
    void makeProcessor()
    {
        storeWindowWidth (1000);
        processor = std::make_unique<BrackenvoxAudioProcessor>();
    }

    PresetBar* presetBar() { return childOfType<PresetBar> (*editor); }
};

TEST_F (EditorPresetSetupTest, AStateWithoutACurrentPresetGetsTheFirstFactoryPreset)
{
    makeProcessor();
    ASSERT_TRUE (processor->apvts.state.getProperty ("currentPreset").toString().isEmpty());

    editor = std::make_unique<BrackenvoxAudioProcessorEditor> (*processor);
    EXPECT_EQ (processor->apvts.state.getProperty ("currentPreset").toString(), "The Dead Rock");
    EXPECT_NEAR (rawValue (Hpf), 216.0f, 0.01f) << "The Dead Rock sets the high-pass to 216 Hz";
    EXPECT_NEAR (rawValue (Saturation), 0.718f, 1e-4f);
    EXPECT_EQ (rawValue (GrindMode), 1.0f) << "The Dead Rock selects TUBE";
}

TEST_F (EditorPresetSetupTest, AStoredPresetNameLeavesEveryParameterAsItIs)
{
    for (const char* name : { "Garage Demon", "A Preset Nobody Has" })
    {
        makeProcessor();
        processor->apvts.state.setProperty ("currentPreset", name, nullptr);
        parameter (Hpf).setValueNotifyingHost (0.9f);
        parameter (Schtack).setValueNotifyingHost (0.25f);
        const auto before = allValues (*processor);

        editor = std::make_unique<BrackenvoxAudioProcessorEditor> (*processor);
        EXPECT_EQ (allValues (*processor), before) << "opening the window with \"" << name << "\" stored changed a parameter";
        EXPECT_EQ (processor->apvts.state.getProperty ("currentPreset").toString(), name);
        TearDown();
    }
}

TEST_F (EditorPresetSetupTest, ParametersTheHostSetWithoutTheWindowStayWithNoPresetCurrent)
{
    // The state names no preset. A new instance holds every default and starts on the first
    // factory preset; a parameter that the host has moved (automation, its own parameter view, a
    // session saved before the window was opened) keeps the user's values. "At its default" is
    // the value the default takes on the parameter's own grid: one step away is not.
    using enginetest::setPlain;
    struct Case
    {
        std::string what;
        std::function<void (BrackenvoxAudioProcessor&)> setUp;
        bool getsFirstPreset;
    };
    std::vector<Case> cases {
        { "a new instance", [] (auto&) {}, true },
        { "every parameter set to its default by the host",
          [] (auto& p)
          {
              for (int i = 0; i < kNumParams; ++i)
              {
                  auto& param = enginetest::parameter (p, static_cast<Param> (i));
                  param.setValueNotifyingHost (param.getDefaultValue());
              }
          },
          true },
        { "input gain moved and set back to 0 dB", [] (auto& p) { setPlain (p, InputGain, 6.0f); setPlain (p, InputGain, 0.0f); }, true },
        { "input gain 6.00 dB, schlapp 0.900, limiter 0",
          [] (auto& p) { setPlain (p, InputGain, 6.0f); setPlain (p, Schlapp, 0.9f); setPlain (p, Limiter, 0.0f); }, false },
    };
    // Each parameter alone one step of its grid from its default (down where the default is the
    // top of the range), a switch flipped, a choice on its next entry.
    for (int i = 0; i < kNumParams; ++i)
    {
        const auto& spec = kParameters[static_cast<size_t> (i)];
        const auto id = static_cast<Param> (i);
        float value = spec.defaultValue;
        if (spec.kind == ParameterKind::Float)
            value += (spec.defaultValue + spec.interval <= spec.end) ? spec.interval : -spec.interval;
        else if (spec.kind == ParameterKind::Switch)
            value = 1.0f - value;
        else
            value += (value + 1.0f < static_cast<float> (spec.numChoices)) ? 1.0f : -1.0f;
        cases.push_back ({ std::string (spec.id) + " one step from its default", [id, value] (auto& p) { setPlain (p, id, value); }, false });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeProcessor();
        c.setUp (*processor);
        const auto before = allValues (*processor);
        GestureLog host;
        processor->addListener (&host);

        editor = std::make_unique<BrackenvoxAudioProcessorEditor> (*processor);
        processor->removeListener (&host);
        ASSERT_NE (presetBar(), nullptr);
        const auto bar = PresetBarProbe::nameBox (*presetBar());

        if (c.getsFirstPreset)
        {
            EXPECT_EQ (processor->apvts.state.getProperty ("currentPreset").toString(), "The Dead Rock");
            EXPECT_NEAR (rawValue (Hpf), 216.0f, 0.01f) << "The Dead Rock sets the high-pass to 216 Hz";
            EXPECT_EQ (bar.name, "The Dead Rock");
        }
        else
        {
            EXPECT_EQ (allValues (*processor), before) << "opening the window changed a parameter";
            EXPECT_TRUE (host.edited.empty()) << "the host heard " << host.edited.size() << " parameters change";
            EXPECT_FALSE (processor->apvts.state.hasProperty ("currentPreset")) << "opening the window named a preset";
            EXPECT_EQ (bar.name, "--") << "no preset is current";
            EXPECT_TRUE (bar.showModifiedDot);
        }
        TearDown();
    }
}

TEST_F (EditorPresetSetupTest, AUserPresetFileThatCouldHangOrCrashLetsTheWindowOpenAndStaysOnDisk)
{
    const auto presetFile = TestEnvironment::configFolder().getChildFile ("VelloranAudio/Brackenvox-presets.xml");

    for (const auto& document : hostileDocuments ("UserPresets"))
    {
        presetFile.getParentDirectory().createDirectory();
        ASSERT_TRUE (presetFile.replaceWithData (document.text.data(), document.text.size()));

        makeProcessor();
        editor = std::make_unique<BrackenvoxAudioProcessorEditor> (*processor);
        EXPECT_EQ (processor->apvts.state.getProperty ("currentPreset").toString(), "The Dead Rock") << document.what;

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (presetFile.loadFileAsData (onDisk));
        EXPECT_TRUE (onDisk.matches (document.text.data(), document.text.size())) << document.what << ": opening the window changed the file";
        TearDown();
    }
    presetFile.deleteFile();

    // A FIFO, a link to a device, a file too large: the window opens at once all the same.
    for (const auto& hostile : hostileFiles ("<UserPresets/>", 64 * 1024 * 1024))
    {
        ASSERT_TRUE (hostile.make (presetFile)) << hostile.what;
        makeProcessor();
        editor = std::make_unique<BrackenvoxAudioProcessorEditor> (*processor);
        EXPECT_EQ (processor->apvts.state.getProperty ("currentPreset").toString(), "The Dead Rock") << hostile.what;
        TearDown();
        presetFile.deleteFile();
    }
}

TEST_F (EditorPresetSetupTest, ThePresetBarLiesAboveTheKnobsAcrossTheTop)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> bar;
    };
    const Case cases[] {
        { 800, { 7, 5, 787, 21 } },
        { 1000, { 8, 6, 984, 26 } },
        { 2000, { 17, 13, 1968, 52 } },
    };

    for (const auto& c : cases)
    {
        auto& ed = open (c.width);
        PresetBar* bar = nullptr;
        int barIndex = -1, lastKnobIndex = -1;
        for (int i = 0; i < ed.getNumChildComponents(); ++i)
        {
            if (auto* b = dynamic_cast<PresetBar*> (ed.getChildComponent (i)))
            {
                bar = b;
                barIndex = i;
            }
            if (dynamic_cast<juce::Slider*> (ed.getChildComponent (i)) != nullptr)
                lastKnobIndex = i;
        }
        ASSERT_NE (bar, nullptr) << "no preset bar at " << c.width;
        EXPECT_TRUE (bar->isVisible());
        EXPECT_GT (barIndex, lastKnobIndex) << "the bar should lie above every knob";
        EXPECT_EQ (bar->getBounds(), c.bar) << "at " << c.width << ": " << bar->getBounds().toString();
        TearDown();
    }
}

