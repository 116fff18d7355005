// What opening the window does with the presets: a state that names no current preset gets the
// first factory preset; a state that names one keeps every parameter as it is; the preset bar
// lies across the top of the window at every size.
#include "EditorFixture.h"

#include "editor/PresetBar.h"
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

