// The VU needles: the level-to-angle mapping, the rise and fall per tick, and the timer that
// repaints the window only while a needle moves.
#include "EditorFixture.h"

#include "editor/VuNeedle.h"

#include <cmath>
#include <limits>

// Silence, negative levels, NaN and anything at or below -26 dBFS must land on the rest angle
// -0.9, and anything at or above -3 dBFS, infinity included, must land on full scale 1.05.
TEST (VuNeedle, LevelsMapOntoTheScaleFromMinus26ToMinus3Dbfs)
{
    struct Case
    {
        float level;
        float angle;
        float tolerance;
        const char* what;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] {
        { 0.0f, -0.9f, 0.0f, "silence rests" },
        { -0.5f, -0.9f, 0.0f, "a negative level rests" },
        { nan, -0.9f, 0.0f, "NaN rests" },
        { 1.0e-9f, -0.9f, 0.0f, "below -80 dB rests" },
        { 0.0501f, -0.9f, 0.0f, "-26 dBFS rests" },
        { 0.188f, 0.3004f, 0.002f, "-14.5 dBFS is mid-scale (n = 0.5)" },
        { 0.708f, 1.05f, 0.0f, "-3 dBFS is full scale" },
        { 1.0f, 1.05f, 0.0f, "0 dBFS is full scale" },
        { 40.0f, 1.05f, 0.0f, "louder stays at full scale" },
        { inf, 1.05f, 0.0f, "an infinite level is full scale" },
    };

    for (const auto& c : cases)
    {
        const float angle = VuNeedle::levelToAngle (c.level);
        // A tolerance of zero asks for float equality. Only the mid-scale case allows a margin,
        // because its level 0.188 is only close to -14.5 dBFS.
        if (c.tolerance == 0.0f)
            EXPECT_FLOAT_EQ (angle, c.angle) << c.what;
        else
            EXPECT_NEAR (angle, c.angle, c.tolerance) << c.what;
    }

    // The exact scale: rest plus n^0.7 of the span, n = ((dB + 3) + 23) / 23.
    EXPECT_FLOAT_EQ (VuNeedle::dbToAngle (-14.5f), -0.9f + std::pow (0.5f, 0.7f) * 1.9499999f);
    // In float arithmetic the span is 1.9499999, not 1.95, so the exact check above uses that
    // value.
    EXPECT_EQ (1.05f - (-0.9f), 1.9499999f);
}

// Each tick moves the angle a fixed fraction of the distance that remains: 0.35 when rising and
// 0.07 when falling. From rest, 1.95 × 0.35 = 0.6825 gives -0.2175, then 0.35 of the 1.2675 left
// gives 0.2261. From full scale, 1.95 × 0.07 = 0.1365 gives 0.9135.
TEST (VuNeedle, RisesFastAndFallsSlowly)
{
    struct Case
    {
        float start, target;
        float ticks[3];
        const char* what;
    };
    const Case cases[] {
        { -0.9f, 1.05f, { -0.2175f, 0.2261f, 0.5145f }, "from rest toward full scale" },
        { 1.05f, -0.9f, { 0.9135f, 0.7866f, 0.6685f }, "from full scale toward rest" },
    };

    for (const auto& c : cases)
    {
        float angle = c.start;
        for (int i = 0; i < 3; ++i)
        {
            angle = VuNeedle::moveToward (angle, c.target);
            EXPECT_NEAR (angle, c.ticks[i], 0.0001f) << c.what << ", tick " << i + 1;
        }
    }
}

class VuNeedleEditorTest : public EditorFixture
{
protected:
    // Sees every repaint request of the editor: the framework hands each one to the
    // component's cached image before it goes on to the window.
    struct RepaintCounter : juce::CachedComponentImage
    {
        int* count;
        explicit RepaintCounter (int* c) : count (c) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++*count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++*count; return true; }
        void releaseResources() override {}
    };

    void watchRepaints()
    {
        // A hidden component drops repaint requests before they reach its cached image, so the
        // counter would see none of them.
        editor->setVisible (true);
        editor->setCachedComponentImage (new RepaintCounter (&repaints)); // the editor owns it
    }

    // One timer tick; returns whether it asked for a repaint.
    bool tick()
    {
        // The count is cleared first, so the result reflects only this tick's requests.
        repaints = 0;
        editor->timerCallback();
        return repaints > 0;
    }

    int repaints = 0;
};

TEST_F (VuNeedleEditorTest, NeedlesStartUprightAndSwingTowardTheMeters)
{
    auto& ed = open (1000);
    // The needles start upright at 0, not at rest, so the first ticks move them from there.
    EXPECT_EQ (ed.getNeedleAngleLeft(), 0.0f);
    EXPECT_EQ (ed.getNeedleAngleRight(), 0.0f);

    processor->meterLeft = 1.0f;  // full scale: rises
    processor->meterRight = 0.0f; // silence: falls to rest
    // Toward full scale: 0 + 0.35 × 1.05 = 0.3675, then 0.3675 + 0.35 × 0.6825 = 0.606375. Toward
    // rest: 0 − 0.07 × 0.9 = −0.063, then −0.063 − 0.07 × 0.837 = −0.12159.
    const float risesTo[] { 0.3675f, 0.606375f, 0.761644f };
    const float fallsTo[] { -0.063f, -0.121590f, -0.176079f };
    for (int i = 0; i < 3; ++i)
    {
        ed.timerCallback();
        EXPECT_NEAR (ed.getNeedleAngleLeft(), risesTo[i], 1e-5f) << "left, tick " << i + 1;
        EXPECT_NEAR (ed.getNeedleAngleRight(), fallsTo[i], 1e-5f) << "right, tick " << i + 1;
    }
}

TEST_F (VuNeedleEditorTest, PowerOffSinksBothNeedlesToRestAndThenStopsRepainting)
{
    open (1000);
    watchRepaints();

    processor->meterLeft = 1.0f;
    processor->meterRight = 1.0f;
    // The meters still read full scale, so the needles must sink against them.
    setPower (false);

    int lastRepaint = 0;
    float angleAtLastRepaint = 0.0f;
    for (int i = 1; i <= 200; ++i)
    {
        if (tick())
        {
            lastRepaint = i;
            angleAtLastRepaint = editor->getNeedleAngleLeft();
            EXPECT_EQ (editor->getNeedleAngleRight(), angleAtLastRepaint) << "both needles sink alike";
        }
    }

    EXPECT_GE (lastRepaint, 85) << "the needles should sink for about 3 s";
    EXPECT_LE (lastRepaint, 95) << "the needles should stop repainting after about 90 ticks";
    // From upright, 90 falling ticks leave 0.9 × 0.93^90 ≈ 0.0013 above rest, which matches the
    // −0.8986 expected here.
    EXPECT_NEAR (angleAtLastRepaint, -0.8986f, 0.0003f);
    EXPECT_NEAR (editor->getNeedleAngleLeft(), -0.9f, 0.0003f) << "the needles end at rest, whatever the meters hold";
    EXPECT_FALSE (tick()) << "a needle at rest must not repaint";

    // Power back on: the needles rise toward the meters and repaint again.
    setPower (true);
    // The meters still hold full scale, so the first tick after power returns moves the needles
    // and repaints.
    EXPECT_TRUE (tick());
    EXPECT_GT (editor->getNeedleAngleLeft(), -0.8f);
}

TEST_F (VuNeedleEditorTest, SteadyMetersSettleTheNeedlesAndTheWindowGoesQuiet)
{
    open (1000);
    watchRepaints();

    // 0.188 is about −14.5 dBFS (mid-scale) and 0.3 about −10.5 dBFS. 300 ticks bring both needles
    // within 0.002 of their targets.
    processor->meterLeft = 0.188f;
    processor->meterRight = 0.3f;
    for (int i = 0; i < 300; ++i)
        tick();
    EXPECT_NEAR (editor->getNeedleAngleLeft(), VuNeedle::levelToAngle (0.188f), 0.002f);
    EXPECT_NEAR (editor->getNeedleAngleRight(), VuNeedle::levelToAngle (0.3f), 0.002f);
    EXPECT_FALSE (tick()) << "steady meters must stop the repaints";

    // 0.05 is below −26 dBFS, so the right needle's target drops to rest.
    processor->meterRight = 0.05f;
    EXPECT_TRUE (tick()) << "a meter change moves a needle and repaints";
}
