// What marks the current preset modified, and what does not, as the preset bar shows it: a
// parameter changed by the user or the host (on the message thread or the audio thread) marks it,
// and turning the knob back keeps the mark; what the manager applies itself (a preset it loads,
// the values the parameter state writes after the load), a state that replaces the whole
// parameter state (the host's restore, an A/B recall, from whichever thread) and an export never
// mark it and announce nothing.
#include "PresetTestSupport.h"

#include <thread>

namespace
{
class ModifiedMarkTest : public PresetTest
{
public:
    // Each case of a table starts here again.
    void SetUp() override
    {
        TearDown();
        PresetTest::SetUp();
        manager = makeManager();
        manager->saveAsNew ("Mine"); // the defaults, which no factory preset holds
        manager->loadPreset (kCurrent);
        settle();
        ASSERT_FALSE (manager->modified);
        changes = std::make_unique<ChangeCounter> (*manager);
        changes->take();
    }

    void TearDown() override
    {
        changes.reset();
        manager.reset();
    }

    // Lets every change that is pending reach the manager and the bar: the parameter state writes
    // its values into its tree at once when the state is copied (and on its own timer), and the
    // messages that follow arrive. A change that marks nothing can only look settled too early
    // here, never fail.
    void settle()
    {
        state.copyState();
        TestEnvironment::pumpMessages (250);
        state.copyState();
        TestEnvironment::pumpMessages (50);
    }

    // Waits for the mark that a change makes, however busy the machine is.
    bool waitForMark()
    {
        const auto end = juce::Time::getMillisecondCounter() + 30000;
        while (! manager->modified && juce::Time::getMillisecondCounter() < end)
        {
            TestEnvironment::pumpMessages (20);
            state.copyState();
        }
        return manager->modified;
    }

    // The state blob a host saves, with one parameter at another value than now.
    juce::MemoryBlock hostStateWith (Param p, float value)
    {
        const auto before = raw (p);
        setPlain (p, value);
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        setPlain (p, before);
        settle();
        manager->modified = false;
        changes->take();
        return blob;
    }

    void setFromAnotherThread (Param p, float value)
    {
        std::thread host ([this, p, value] { setPlain (p, value); });
        host.join();
    }

    using PresetTest::processor;
    using PresetTest::raw;
    using PresetTest::setPlain;
    using PresetTest::state;

    static constexpr int kCurrent = 2; // "Industrial Lead"

    std::unique_ptr<PresetManager> manager;
    std::unique_ptr<ChangeCounter> changes;
};
} // namespace

TEST_F (ModifiedMarkTest, TheUsersAndTheHostsChangesMarkThePresetModified)
{
    struct Case
    {
        const char* what;
        std::function<void (ModifiedMarkTest&)> change;
    };

    const Case cases[] = {
        { "a knob turned (the message thread)", [] (ModifiedMarkTest& t) { t.setPlain (Tone, 0.9f); } },
        { "host automation (the audio thread)", [] (ModifiedMarkTest& t) { t.setFromAnotherThread (Widen, 0.37f); } },
        { "a switch flipped by the host", [] (ModifiedMarkTest& t) { t.setFromAnotherThread (DeEsser, 1.0f - t.raw (DeEsser)); } },
        { "after an export, a knob turned", [] (ModifiedMarkTest& t)
          {
              t.manager->exportPreset (5, TestEnvironment::home().getChildFile ("export.vlpreset"));
              t.setPlain (Gate, 0.61f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        c.change (*this);

        ASSERT_TRUE (waitForMark());
        EXPECT_GE (changes->take(), 1) << "the bar was not told";
        EXPECT_EQ (manager->currentIndex, kCurrent);
        EXPECT_EQ (currentPresetProperty(), "Industrial Lead");
        TearDown();
    }
}

TEST_F (ModifiedMarkTest, TurningTheKnobBackKeepsTheMark)
{
    const auto original = raw (Tone);
    setPlain (Tone, 0.9f);
    ASSERT_TRUE (waitForMark());

    setPlain (Tone, original);
    settle();
    EXPECT_TRUE (manager->modified);

    setFromAnotherThread (Tone, 0.2f);
    setFromAnotherThread (Tone, original);
    settle();
    EXPECT_TRUE (manager->modified);
}

TEST_F (ModifiedMarkTest, WhatTheManagerAppliesAndWholeStatesMarkNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (ModifiedMarkTest&)> action;
        int expectedIndex;
        const char* expectedCurrentPreset;
        int expectedMessages;
    };

    const Case cases[] = {
        { "a factory preset loaded", [] (ModifiedMarkTest& t) { t.manager->loadPreset (9); }, 9, "Wide Villain", 1 },
        { "the current preset loaded again", [] (ModifiedMarkTest& t) { t.manager->loadPreset (kCurrent); }, kCurrent, "Industrial Lead", 1 },
        { "a user preset loaded", [] (ModifiedMarkTest& t) { t.manager->loadPreset (kNumFactory); }, kNumFactory, "Mine", 1 },
        { "a factory preset that is not current exported",
          [] (ModifiedMarkTest& t) { EXPECT_TRUE (t.manager->exportPreset (7, TestEnvironment::home().getChildFile ("export.vlpreset"))); },
          kCurrent, "Industrial Lead", 0 },
        { "the host's state restored (the message thread)",
          [] (ModifiedMarkTest& t)
          {
              const auto blob = t.hostStateWith (Humanize, 0.81f);
              t.processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
              EXPECT_FLOAT_EQ (t.raw (Humanize), 0.81f);
          },
          kCurrent, "Industrial Lead", 0 },
        { "the host's state restored (another thread)",
          [] (ModifiedMarkTest& t)
          {
              const auto blob = t.hostStateWith (Humanize, 0.19f);
              std::thread host ([&] { t.processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize())); });
              host.join();
              EXPECT_FLOAT_EQ (t.raw (Humanize), 0.19f);
          },
          kCurrent, "Industrial Lead", 0 },
        { "the host's state of another preset restored",
          [] (ModifiedMarkTest& t)
          {
              t.manager->loadPreset (6);
              juce::MemoryBlock blob;
              t.processor.getStateInformation (blob);
              t.manager->loadPreset (kCurrent);
              t.settle();
              t.changes->take();
              t.processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
          },
          kCurrent, "Garage Demon", 0 },
        { "an A/B snapshot recalled",
          [] (ModifiedMarkTest& t)
          {
              t.setPlain (Schlapp, 0.44f);
              const auto snapshot = PresetManager::captureStateXml (t.state);
              t.manager->loadPreset (kCurrent);
              t.settle();
              t.changes->take();
              EXPECT_TRUE (PresetManager::applyStateXml (t.state, snapshot));
              EXPECT_FLOAT_EQ (t.raw (Schlapp), 0.44f);
          },
          kCurrent, "Industrial Lead", 0 },
        { "an A/B snapshot of another preset recalled",
          [] (ModifiedMarkTest& t)
          {
              t.manager->loadPreset (4);
              const auto snapshot = PresetManager::captureStateXml (t.state);
              t.manager->loadPreset (kCurrent);
              t.settle();
              t.changes->take();
              EXPECT_TRUE (PresetManager::applyStateXml (t.state, snapshot));
          },
          kCurrent, "Crypt Slap", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        c.action (*this);
        settle();

        EXPECT_FALSE (manager->modified);
        EXPECT_EQ (changes->take(), c.expectedMessages);
        EXPECT_EQ (manager->currentIndex, c.expectedIndex);
        EXPECT_EQ (currentPresetProperty(), c.expectedCurrentPreset);
        TearDown();
    }
}

TEST_F (ModifiedMarkTest, AMarkStaysThroughWholeStatesAndGoesWithALoad)
{
    setPlain (ReverbAmount, 0.66f);
    ASSERT_TRUE (waitForMark());
    const auto snapshot = PresetManager::captureStateXml (state);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    PresetManager::applyStateXml (state, snapshot);
    manager->exportPreset (8, TestEnvironment::home().getChildFile ("export.vlpreset"));
    settle();
    EXPECT_TRUE (manager->modified) << "only a load or a save clears the mark";

    changes->take();
    manager->loadPreset (kNumFactory);
    settle();
    EXPECT_FALSE (manager->modified);
    EXPECT_EQ (changes->take(), 1);
    EXPECT_EQ (currentPresetProperty(), "Mine");
}

TEST_F (ModifiedMarkTest, AKnobTurnedRightAfterAWholeStateOrALoadStillMarks)
{
    struct Case
    {
        const char* what;
        std::function<void (ModifiedMarkTest&)> wholeState;
    };

    const Case cases[] = {
        { "the host's restore", [] (ModifiedMarkTest& t)
          {
              const auto blob = t.hostStateWith (Humanize, 0.81f);
              t.processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
          } },
        { "an A/B recall", [] (ModifiedMarkTest& t) { PresetManager::applyStateXml (t.state, PresetManager::captureStateXml (t.state)); } },
        { "a user preset loaded", [] (ModifiedMarkTest& t) { t.manager->loadPreset (kNumFactory); } },
        { "a factory preset loaded", [] (ModifiedMarkTest& t) { t.manager->loadPreset (5); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        c.wholeState (*this);
        // Before the manager has looked again, to a value the whole state did not set (the
        // user preset saved by an earlier case may hold the first one).
        setPlain (Gate, juce::approximatelyEqual (raw (Gate), 0.47f) ? 0.31f : 0.47f);

        EXPECT_TRUE (waitForMark());
        TearDown();
    }
}
