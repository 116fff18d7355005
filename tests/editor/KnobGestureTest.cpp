// The knobs' change gestures as the host hears them: every drag begins one and ends one, also
// when the window closes while a knob is still held; each turn tells the host what the framework's
// slider attachment told it; and each knob follows its parameter from the window's own timer.
#include "EditorFixture.h"
#include "support/GestureLog.h"
#include "support/MessageLoopWaits.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
juce::MouseEvent mouseOn (juce::Slider& knob, juce::Point<int> p, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    const auto start = knob.getLocalBounds().getCentre().toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &knob, &knob, now, start, now, 1, false };
}
} // namespace

class KnobGestureTest : public EditorFixture
{
protected:
    // Presses the knob in its middle and drags it 40 pixels up, without letting go.
    void pressAndDrag (juce::Slider& knob)
    {
        const auto centre = knob.getLocalBounds().getCentre();
        knob.mouseDown (mouseOn (knob, centre, juce::ModifierKeys::leftButtonModifier));
        knob.mouseDrag (mouseOn (knob, centre.translated (0, -40), juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Slider& knob) { knob.mouseUp (mouseOn (knob, knob.getLocalBounds().getCentre(), {})); }

    int indexOf (const char* id) { return processor->apvts.getParameter (id)->getParameterIndex(); }
};

TEST_F (KnobGestureTest, EveryGestureBegunByAKnobDragEndsAlsoWhenTheWindowClosesMidDrag)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> heldAtClose;
        std::vector<const char*> releasedBeforeClose;
    };

    const Case cases[] = {
        { "a knob held when the window closes", { "input_gain" }, {} },
        { "a knob let go before the window closes", {}, { "tone" } },
        { "two knobs held at once, as with two fingers", { "gate", "grind_mode" }, {} },
        { "one knob let go, then another held at the close", { "ceiling" }, { "widen" } },
        { "no knob touched", {}, {} },
    };

    for (const auto& c : cases)
    {
        open (1000);
        GestureLog log;
        processor->addListener (&log);

        for (const auto* id : c.releasedBeforeClose)
        {
            auto& k = knob (id);
            const auto before = k.getValue();
            pressAndDrag (k);
            EXPECT_NE (k.getValue(), before) << c.what << ": the drag did not turn " << id;
            release (k);
        }

        for (const auto* id : c.heldAtClose)
            pressAndDrag (knob (id));

        for (const auto* id : c.heldAtClose)
        {
            EXPECT_EQ (log.begun[indexOf (id)], 1) << c.what << ": " << id << " began no gesture";
            EXPECT_EQ (log.ended[indexOf (id)], 0) << c.what << ": " << id << " ended its gesture while still held";
        }

        const auto heard = [&] (const char* id) { return std::make_pair (log.begun[indexOf (id)], log.ended[indexOf (id)]); };
        std::map<int, const char*> touched;
        for (const auto& ids : { c.heldAtClose, c.releasedBeforeClose })
            for (const auto* id : ids)
                touched[indexOf (id)] = id;

        editor.reset(); // the host closes the window

        for (const auto& [index, id] : touched)
            EXPECT_EQ (heard (id), std::make_pair (1, 1)) << c.what << ": " << id << " (begun, ended)";

        for (const auto& [index, count] : log.begun)
            EXPECT_EQ (log.ended[index], count) << c.what << ": parameter " << index << " was begun " << count << " times";
        EXPECT_EQ (log.begun.size(), touched.size()) << c.what << ": a gesture on a knob that was not touched";

        processor->removeListener (&log);
        TearDown();
    }
}

namespace
{
// What a host hears from a processor, in order: each change gesture's begin and end and each
// value, the value to the bit.
struct HostRecord : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ("value " + std::to_string (index) + " " + std::to_string (value) + " (" + bitsOf (value) + ")");
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ("begin " + std::to_string (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ("end " + std::to_string (index)); }

    static std::string bitsOf (float value)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return std::to_string (bits);
    }

    std::vector<std::string> events;
};

juce::MouseEvent eventAt (juce::Slider& knob, juce::Point<int> p, juce::ModifierKeys mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    const auto start = knob.getLocalBounds().getCentre().toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &knob, &knob, now, start, now, clicks, false };
}

// The same hand on a knob: drags up and down, a double-click and an alt-click (both back to the
// default), a drag past the end of the range, and a drag that does not move.
void turnByHand (juce::Slider& knob)
{
    const auto centre = knob.getLocalBounds().getCentre();
    const auto button = juce::ModifierKeys::leftButtonModifier;
    const auto drag = [&] (std::initializer_list<int> steps)
    {
        knob.mouseDown (eventAt (knob, centre, button));
        for (const int dy : steps)
            knob.mouseDrag (eventAt (knob, centre.translated (0, dy), button));
        knob.mouseUp (eventAt (knob, centre, {}));
    };

    drag ({ -40, -73, -15, 22 });
    knob.mouseDoubleClick (eventAt (knob, centre, button, 2));
    drag ({ 13, 130, 400 });
    knob.mouseDown (eventAt (knob, centre, juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
    knob.mouseUp (eventAt (knob, centre, juce::ModifierKeys::altModifier));
    drag ({ -400, -3 });
    drag ({ 0 });
}
} // namespace

TEST_F (KnobGestureTest, EveryKnobTellsTheHostExactlyWhatTheFrameworksSliderAttachmentTold)
{
    // The knobs of the window against plain sliders bound to a second processor's parameters by
    // the framework's attachment, which the window used before: the same hand on both must give
    // the host the same gestures and values, bit for bit, and leave the same knob.
    open (1000);
    BrackenvoxAudioProcessor reference;
    for (auto* p : processor->getParameters())
        reference.getParameters()[p->getParameterIndex()]->setValueNotifyingHost (p->getValue());

    for (const auto& spec : EditorLayout::kKnobs)
    {
        SCOPED_TRACE (spec.paramID);
        auto& ours = knob (spec.paramID);

        juce::Slider theirs;
        theirs.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        theirs.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        theirs.setBounds (ours.getBounds());
        juce::SliderParameterAttachment attachment (*reference.apvts.getParameter (spec.paramID), theirs);

        EXPECT_EQ (ours.getValue(), theirs.getValue());
        EXPECT_EQ (ours.getDoubleClickReturnValue(), theirs.getDoubleClickReturnValue());
        EXPECT_EQ (ours.getMinimum(), theirs.getMinimum());
        EXPECT_EQ (ours.getMaximum(), theirs.getMaximum());
        EXPECT_EQ (ours.getInterval(), theirs.getInterval());
        EXPECT_EQ (ours.getSkewFactor(), theirs.getSkewFactor());
        for (const double proportion : { 0.0, 0.123, 0.5, 0.77, 1.0 })
        {
            const auto value = theirs.proportionOfLengthToValue (proportion);
            EXPECT_EQ (ours.proportionOfLengthToValue (proportion), value) << "at " << proportion;
            EXPECT_EQ (ours.getTextFromValue (value), theirs.getTextFromValue (value)) << "at " << proportion;
            EXPECT_EQ (ours.getValueFromText (theirs.getTextFromValue (value)), theirs.getValueFromText (theirs.getTextFromValue (value)));
        }

        HostRecord heardFromOurs, heardFromTheirs;
        processor->addListener (&heardFromOurs);
        reference.addListener (&heardFromTheirs);
        turnByHand (ours);
        turnByHand (theirs);
        processor->removeListener (&heardFromOurs);
        reference.removeListener (&heardFromTheirs);

        EXPECT_EQ (heardFromOurs.events, heardFromTheirs.events) << "the host heard something else";
        EXPECT_GT (heardFromTheirs.events.size(), 10u) << "the hand did not turn the knob";
        EXPECT_EQ (ours.getValue(), theirs.getValue()) << "the knobs ended apart";
    }
}

TEST_F (KnobGestureTest, AKnobFollowsItsParameterAtTheWindowsNextLookWhicheverThreadSetIt)
{
    auto& ed = open (1000);
    auto& gain = knob ("input_gain");
    auto& room = knob ("reverb_room");

    // The host's automation, on a thread of its own.
    std::thread automation ([this]
    {
        parameter (InputGain).setValueNotifyingHost (0.75f);
        parameter (ReverbRoom).setValueNotifyingHost (0.0f);
    });
    automation.join();

    const auto gainBefore = gain.getValue();
    const auto roomBefore = room.getValue();
    ASSERT_TRUE (deliverQueuedMessages());
    EXPECT_EQ (gain.getValue(), gainBefore) << "something of the window heard the change on the automation's thread";
    EXPECT_EQ (room.getValue(), roomBefore) << "something of the window heard the change on the automation's thread";

    ed.timerCallback();
    EXPECT_EQ (gain.getValue(), 6.0) << "the knob did not follow at the window's look";
    EXPECT_EQ (room.getValue(), 0.0) << "the knob did not follow at the window's look";

    // A NaN from the host leaves the knob at the last finite value, which the sound keeps too.
    parameter (InputGain).setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    ed.timerCallback();
    EXPECT_EQ (gain.getValue(), 6.0);
    parameter (InputGain).setValueNotifyingHost (0.25f);
    ed.timerCallback();
    EXPECT_EQ (gain.getValue(), -6.0) << "the next finite value did not reach the knob";

    // The window's own timer does the looking while the message loop runs.
    parameter (InputGain).setValueNotifyingHost (1.0f);
    ed.startTimerHz (30);
    EXPECT_TRUE (pumpUntil ([&] { return gain.getValue() == 12.0; })) << "the timer never turned the knob";
}
