/*
 * Drives the clip lamp through scripted clips, polls and clicks against a hand-set clock, checks
 * its 33 ms timer and tooltip, checks that it catches every clip raised by a processor on a second
 * thread, and checks that it paints a red glow only when lit. Lamp bundles the shared clip flag,
 * the clock value the lamp reads, and a repaint counter hooked in as the component's cached image.
 * With these, each timing step can check both the lit state and whether the lamp asked for a
 * repaint. The timing cases set the clock before each step and compare the lamp's state after it.
 */
#include "GuiTestHelpers.h"
#include "gui/ClipLed.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vorn;

using namespace gui_test;
using vorn::gui::ClipLed;

namespace
{
/** Counts the repaints a component asks for. */
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // Both invalidation calls bump the same count, so a full repaint and a partial one look alike
    // to the tests.
    bool invalidateAll() override { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}

    // Only whether this grew during a step matters, so a step that repaints twice still counts as
    // one repaint.
    int count = 0;
};

/** A lamp on its own flag, with a clock the test sets by hand. */
struct Lamp
{
    // setCachedComponentImage hands the counter to the component, which owns it from then on;
    // repaints stays a plain pointer for reading the count.
    Lamp()
    {
        led.setVisible (true);
        led.setCachedComponentImage (repaints);
    }

    // flag and now are declared before led, so both exist when led is built around a reference to
    // the flag and a clock lambda that reads now.
    std::atomic<bool> flag { false };
    double now = 0.0;
    ClipLed led { flag, [this] { return now; } };
    RepaintCounter* repaints = new RepaintCounter();
};

// One scripted event: its kind, the clock time in ms set before it, whether the lamp is lit after
// it, and whether it raised the repaint count.
struct Step
{
    enum Kind { clip, poll, click } kind;
    double time;
    bool litAfter;
    bool repainted;
};

struct TimingCase
{
    const char* name;
    std::vector<Step> steps;
};

std::ostream& operator<< (std::ostream& os, const TimingCase& c) { return os << c.name; }

class ClipLedTimingTest : public testing::TestWithParam<TimingCase> {};

TEST_P (ClipLedTimingTest, FollowsTheClipsItSees)
{
    Lamp lamp;
    auto index = 0;

    for (const auto& step : GetParam().steps)
    {
        // The clock is set first, so a poll or click judges the lamp's hold against this step's
        // time.
        lamp.now = step.time;
        const auto repaintsBefore = lamp.repaints->count;

        switch (step.kind)
        {
            // A clip only raises the flag; nothing changes on the lamp until a poll takes it,
            // which is why every clip step expects no change and no repaint.
            case Step::clip:  lamp.flag = true; break;
            case Step::poll:  lamp.led.timerCallback(); break;
            case Step::click: lamp.led.mouseDown (mouseEvent (lamp.led, leftButton)); break;
        }

        EXPECT_EQ (lamp.led.isLit(), step.litAfter) << "step " << index << " at " << step.time << " ms";
        // The counts before and after are compared, so this checks only whether a repaint was
        // asked for, not how many.
        EXPECT_EQ (lamp.repaints->count > repaintsBefore, step.repainted) << "step " << index << " at " << step.time << " ms";
        ++index;
    }
}

constexpr auto clip = Step::clip;
constexpr auto poll = Step::poll;
constexpr auto click = Step::click;

// In one_clip the poll at 10 ms takes the clip and lights the lamp, which stays lit through 1009
// ms and goes out at 1010 ms: a one-second hold from the poll that saw the clip. In the
// half-second case the poll at 1010 ms takes the clip raised at 1000 ms and restarts the hold, so
// the lamp goes out only at 2010 ms. A click puts out the lamp and also drops a flag no poll has
// taken yet.
INSTANTIATE_TEST_SUITE_P (Scenarios, ClipLedTimingTest, testing::Values (
    TimingCase { "one_clip_lights_for_one_second", {
        { clip, 0, false, false }, { poll, 10, true, true }, { poll, 500, true, false },
        { poll, 1009, true, false }, { poll, 1010, false, true }, { poll, 1043, false, false } } },
    TimingCase { "clips_every_half_second_keep_it_lit", {
        { clip, 0, false, false }, { poll, 10, true, true }, { poll, 400, true, false },
        { clip, 500, true, false }, { poll, 510, true, false }, { poll, 1009, true, false },
        { clip, 1000, true, false }, { poll, 1010, true, false }, { poll, 1500, true, false },
        { poll, 2009, true, false }, { poll, 2010, false, true } } },
    TimingCase { "a_click_puts_it_out_and_the_next_clip_lights_it", {
        { clip, 0, false, false }, { poll, 10, true, true }, { click, 100, false, true },
        { poll, 133, false, false }, { clip, 150, false, false }, { poll, 166, true, true } } },
    TimingCase { "a_click_drops_a_clip_not_yet_polled", {
        { clip, 0, false, false }, { click, 5, false, true }, { poll, 10, false, false }, { poll, 43, false, false } } },
    TimingCase { "polls_without_a_change_do_not_repaint", {
        { poll, 0, false, false }, { poll, 33, false, false }, { poll, 66, false, false } } }),
    [] (const auto& info) { return std::string (info.param.name); });

// The constructor without a clock argument still starts the timer on its own.
TEST (ClipLed, PollsThirtyTimesASecondAndSaysWhatItIs)
{
    std::atomic<bool> flag { false };
    ClipLed led (flag);
    EXPECT_TRUE (led.isTimerRunning());
    EXPECT_EQ (led.getTimerInterval(), 33);
    EXPECT_EQ (led.getTooltip(), "Lights when the output peaks near 0 dBFS. Click to clear.");
}

// The audio thread only raises the flag and the lamp takes it with an atomic
// exchange: a clip is never lost between the lamp's read and its clear. Each
// poll here is a second apart, so a lit poll is one that took a clip.
TEST (ClipLed, SeesEveryClipOfAProcessorRunningOnAnotherThread)
{
    VornAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    double now = 0.0;
    ClipLed led (processor.clipFlag, [&now] { return now; });

    std::atomic<int> clipBlocks { 0 }, litPolls { 0 };
    std::atomic<bool> finished { false }, lost { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        // The loud blocks are 3, 10, 17 … 297, which makes 43 of the 300, so more than 40 clip
        // blocks are expected; the loop stops early once a clip is marked lost.
        for (auto block = 0; block < 300 && ! lost; ++block)
        {
            // Only the left channel clips, so a loud block raises the flag once.
            const auto loud = block % 7 == 3;
            for (auto ch = 0; ch < 2; ++ch)
                for (auto i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, (loud && ch == 0 ? 1.0f : 0.1f) * std::sin (0.05f * static_cast<float> (i)));

            processor.processBlock (buffer, midi);

            if (loud)
            {
                // After a loud block the audio thread spins until the poller has counted a lit
                // poll for it, so no second clip is raised before the first is taken; after 5000
                // ms of waiting the clip counts as lost.
                const auto seen = ++clipBlocks;
                const auto deadline = juce::Time::getMillisecondCounter() + 5000;
                while (litPolls < seen && ! lost)
                    if (juce::Time::getMillisecondCounter() > deadline)
                        lost = true;
            }
        }
        finished = true;
    });

    while (! finished)
    {
        // Each poll moves the clock 1500 ms, past the one-second hold, so a lamp lit by the
        // previous poll has gone out and only a poll that took a fresh clip reads lit.
        now += 1500.0;
        led.timerCallback();
        if (led.isLit())
            ++litPolls;
    }
    audio.join();

    EXPECT_FALSE (lost) << "a clip block was never followed by a lit poll";
    EXPECT_GT (clipBlocks.load(), 40);
    // Equal counts mean each loud block lit exactly one poll and no quiet block raised the flag.
    EXPECT_EQ (litPolls.load(), clipBlocks.load()) << "a lit poll without a clip";
}

// Draws the lamp face into a cleared 30 × 30 ARGB image over a dark fill, centred at (15, 15),
// with 4.6 as the size argument.
juce::Image lampFace (bool lit)
{
    juce::Image image (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1b1d1f));
    vorn::gui::drawLedFace (g, lit, 15.0f, 15.0f, 4.6f);
    return image;
}

// Counts the pixels whose centres lie 9 to 13 px from the lamp's centre and whose red exceeds
// green by more than 15; the + 0.5 moves from a pixel's corner to its centre.
int countRedGlow (const juce::Image& image)
{
    // Between the bezel (7.8 px) and the glow's end (14.7 px).
    auto count = 0;
    for (auto y = 0; y < 30; ++y)
        for (auto x = 0; x < 30; ++x)
        {
            const auto distance = std::hypot (static_cast<float> (x) + 0.5f - 15.0f, static_cast<float> (y) + 0.5f - 15.0f);
            const auto c = image.getPixelAt (x, y);
            if (distance > 9.0f && distance < 13.0f && c.getRed() > c.getGreen() + 15)
                ++count;
        }
    return count;
}

TEST (ClipLedFace, GlowsRedWhenLitAndShowsADullLensWhenDark)
{
    const auto lit = lampFace (true), dark = lampFace (false);

    // A lit lamp needs more than 30 reddish pixels in that ring, and a dark one none at all.
    EXPECT_GT (countRedGlow (lit), 30);
    EXPECT_EQ (countRedGlow (dark), 0);

    // The lens just below right of its hot spot, and the bezel's lower edge.
    EXPECT_GT (lit.getPixelAt (15, 15).getRed(), 200);
    // The dark lens stays dim at the centre, yet red still beats green there.
    EXPECT_LT (dark.getPixelAt (15, 15).getRed(), 70);
    EXPECT_GT (dark.getPixelAt (15, 15).getRed(), dark.getPixelAt (15, 15).getGreen());
    EXPECT_GT (dark.getPixelAt (15, 22).getRed(), 0x28) << "the bezel, lighter at the bottom";
}
} // namespace
