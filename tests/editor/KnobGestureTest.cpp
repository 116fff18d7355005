// The knobs' change gestures as the host hears them: every drag begins one and ends one, also
// when the window closes while a knob is still held.
#include "EditorFixture.h"
#include "support/GestureLog.h"

#include <map>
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
