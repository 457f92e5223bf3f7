#include "GuiTestHelpers.h"
#include "TestDesktop.h"
#include "gui/GuiConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace gui_test;

// Drags with real mouse events and a real pointer: the knob reads the
// pointer's screen position, so these need a display (xvfb-run in the test
// script), and they run one at a time because they move the one pointer.
namespace
{
const juce::Point<int> dragStart (300, 200);

/** Presses at the drag's start, moves the pointer through the positions with
    a drag event at each, and releases. */
void drag (BoundKnob& bound, bool fine, const std::vector<juce::Point<int>>& positions)
{
    const auto modifiers = fine ? leftButtonWithShift : leftButton;
    juce::Desktop::setMousePosition (dragStart);
    bound.knob.mouseDown (mouseEvent (bound.knob, modifiers));
    for (const auto position : positions)
    {
        juce::Desktop::setMousePosition (position);
        bound.knob.mouseDrag (mouseEvent (bound.knob, modifiers));
    }
    bound.knob.mouseUp (mouseEvent (bound.knob, {}));
}

/** The parameter's value after the drag, one change gesture, and the hidden
    pointer back where the drag started. */
void expectOneGestureEndingAt (BoundKnob& bound, double expected)
{
    EXPECT_NEAR (plainValue (bound.processor, bound.id), expected, 1e-6);
    EXPECT_EQ (bound.gestures.begins, 1);
    EXPECT_EQ (bound.gestures.ends, 1);
    EXPECT_EQ (juce::Desktop::getMousePosition(), dragStart);
}

struct DragCase
{
    const char* name;
    const char* parameterId;
    double start;
    juce::Point<float> movement;
    bool fine;
    double expected;
};

std::ostream& operator<< (std::ostream& os, const DragCase& c) { return os << c.name; }

class KnobDragTest : public testing::TestWithParam<DragCase> {};

TEST_P (KnobDragTest, OneStepMovesTheParameterInOneGestureAndThePointerComesBack)
{
    const auto& c = GetParam();
    BoundKnob bound (c.parameterId, 56.0f);
    bound.knob.setValue (c.start, juce::sendNotificationSync);

    drag (bound, c.fine, { (dragStart.toFloat() + c.movement).roundToInt() });
    expectOneGestureEndingAt (bound, c.expected);
}

INSTANTIATE_TEST_SUITE_P (Steps, KnobDragTest, testing::Values (
    DragCase { "up_10", "DryWetParam", 0.0, { 0, -10 }, false, 0.04 },
    DragCase { "up_10_fine", "DryWetParam", 0.0, { 0, -10 }, true, 0.01 },
    DragCase { "right_10_counts_half", "DryWetParam", 0.0, { 10, 0 }, false, 0.02 },
    DragCase { "up_left_counts_half_the_vertical", "DryWetParam", 0.0, { -10, -10 }, false, 0.02 },
    DragCase { "down_10", "DryWetParam", 0.5, { 0, 10 }, false, 0.46 },
    DragCase { "under_half_an_interval_is_dropped", "DryWetParam", 0.5, { 0, -1 }, false, 0.5 },
    DragCase { "just_over_half_an_interval_moves", "DryWetParam", 0.5, { 0, -2 }, false, 0.51 },
    DragCase { "fine_under_half_an_interval_is_dropped", "DryWetParam", 0.5, { 0, -7 }, true, 0.5 },
    DragCase { "fine_just_over_half_an_interval_moves", "DryWetParam", 0.5, { 0, -9 }, true, 0.51 },
    DragCase { "clamped_at_the_top", "DryWetParam", 0.99, { 0, -100 }, false, 1.0 },
    DragCase { "clamped_at_the_bottom", "DryWetParam", 0.01, { 0, 100 }, false, 0.0 },
    DragCase { "output_up_10", "MasterGainParam", -12.0, { 0, -10 }, false, -11.08 },
    DragCase { "output_one_pixel_moves", "MasterGainParam", -12.0, { 0, -1 }, false, -11.91 }),
    [] (const auto& info) { return std::string (info.param.name); });

/** A hand movement from (300, 200): straight up (negative) or down, or
    right (positive) or left, by the given pixels. */
struct PathCase
{
    const char* name;
    const char* parameterId;
    double start;
    int up, thenDown, right;
    bool fine;
    double expected;
};

std::ostream& operator<< (std::ostream& os, const PathCase& c) { return os << c.name; }

class KnobDragPathTest : public testing::TestWithParam<std::tuple<PathCase, int>> {};

/** The positions a movement passes through in events of at most the given size. */
std::vector<juce::Point<int>> eventsAlong (juce::Point<int> from, juce::Point<int> offset, int eventSize)
{
    std::vector<juce::Point<int>> positions;
    const auto length = std::max (std::abs (offset.x), std::abs (offset.y));
    for (auto done = eventSize; done < length + eventSize; done += eventSize)
    {
        const auto travelled = std::min (done, length);
        positions.push_back (from + offset * travelled / length);
    }
    return positions;
}

TEST_P (KnobDragPathTest, TheValueDependsOnlyOnThePathNotOnTheEventSize)
{
    const auto& [c, eventSize] = GetParam();
    BoundKnob bound (c.parameterId, 56.0f);
    bound.knob.setValue (c.start, juce::sendNotificationSync);

    std::vector<juce::Point<int>> path;
    auto position = dragStart;
    for (const auto offset : { juce::Point<int> (c.right, -c.up), juce::Point<int> (0, c.thenDown) })
    {
        if (offset.isOrigin())
            continue;
        for (const auto step : eventsAlong (position, offset, eventSize))
            path.push_back (step);
        position += offset;
    }

    drag (bound, c.fine, path);
    expectOneGestureEndingAt (bound, c.expected);
}

// 260 px for the full range (1600 px with Shift), horizontal motion at half
// weight, the value snapped to the parameter's interval only where it is set.
INSTANTIATE_TEST_SUITE_P (Paths, KnobDragPathTest, testing::Combine (testing::Values (
    PathCase { "skimming_104_up", "DryWetParam", 0.0, 104, 0, 0, false, 0.40 },
    PathCase { "skimming_80_up_fine", "DryWetParam", 0.0, 80, 0, 0, true, 0.05 },
    PathCase { "skimming_104_right_counts_half", "DryWetParam", 0.0, 0, 0, 104, false, 0.20 },
    PathCase { "skimming_104_right_fine_snaps_once", "DryWetParam", 0.0, 0, 0, 104, true, 0.03 },
    PathCase { "skimming_over_the_top_and_back", "DryWetParam", 0.9, 52, 26, 0, false, 0.90 },
    PathCase { "output_52_up", "MasterGainParam", -12.0, 52, 0, 0, false, -7.2 },
    PathCase { "output_40_down_fine", "MasterGainParam", -12.0, 0, 40, 0, true, -12.6 },
    PathCase { "skimming_800_down_fine", "DryWetParam", 0.75, 0, 800, 0, true, 0.25 }),
    testing::Values (1, 2, 4, 13)),
    [] (const auto& info) { return std::string (std::get<0> (info.param).name) + "_in_" + std::to_string (std::get<1> (info.param)) + "px_events"; });

TEST (KnobDrag, DoubleClickResetsAndStartsNoDrag)
{
    BoundKnob bound ("DryWetParam", 56.0f);
    bound.knob.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    bound.knob.setValue (0.5, juce::sendNotificationSync);

    juce::Desktop::setMousePosition ({ 300, 200 });
    bound.knob.mouseDown (mouseEvent (bound.knob, leftButton, 2));
    juce::Desktop::setMousePosition ({ 300, 150 });
    bound.knob.mouseDrag (mouseEvent (bound.knob, leftButton, 2));
    EXPECT_NEAR (plainValue (bound.processor, "DryWetParam"), 0.5, 1e-6) << "the second press drags nothing";

    bound.knob.mouseDoubleClick (mouseEvent (bound.knob, leftButton, 2));
    bound.knob.mouseUp (mouseEvent (bound.knob, {}, 2));
    EXPECT_EQ (plainValue (bound.processor, "DryWetParam"), 0.0f);

    // Alt-click is the single-click way to the same value.
    bound.knob.setValue (0.5, juce::sendNotificationSync);
    bound.knob.mouseDown (mouseEvent (bound.knob, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    bound.knob.mouseUp (mouseEvent (bound.knob, {}));
    EXPECT_EQ (plainValue (bound.processor, "DryWetParam"), 0.0f);
}

/** The knob as it paints itself now, and its face drawn hovered or not at
    its present value, for comparison. */
juce::Image paintedKnob (vorn::gui::Knob& knob)
{
    juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
    juce::Graphics g (image);
    knob.paintEntireComponent (g, false);
    return image;
}

juce::Image knobFace (vorn::gui::Knob& knob, bool hovered)
{
    juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
    juce::Graphics g (image);
    const auto rotary = knob.getRotaryParameters();
    vorn::gui::drawKnobFace (g, vorn::gui::accentColour, hovered, knob.getWidth() / 2.0f, knob.getHeight() / 2.0f, 56.0f,
                             static_cast<float> (knob.valueToProportionOfLength (knob.getValue())),
                             rotary.startAngleRadians, rotary.endAngleRadians);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (auto y = 0; y < a.getHeight(); ++y)
        for (auto x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The pointer events reach the knob through its window, as the display's
// do: press on the knob, drag to the right beyond its round hit area (1.35 x
// the radius) while still inside its square, and the ticks stay lit as
// hovered until the button is released.
TEST (KnobDrag, TheTicksStayHoveredWhileADragTakesThePointerOutsideTheKnobsCircle)
{
    BoundKnob bound ("DryWetParam", 56.0f);
    bound.knob.setValue (0.5, juce::sendNotificationSync);
    test_desktop::putOnDesktop (bound.knob);
    bound.knob.setVisible (true);
    auto* peer = bound.knob.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto centre = bound.knob.getLocalBounds().getCentre().toFloat();
    // The knob reads the display's pointer, which moves with each event.
    auto send = [&bound, peer, time = juce::Time::currentTimeMillis()] (juce::Point<float> at, juce::ModifierKeys buttons) mutable
    {
        juce::Desktop::setMousePosition (bound.knob.localPointToGlobal (at).roundToInt());
        time += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    };

    send (centre, {});
    send (centre, leftButton);
    const auto outside = centre + juce::Point<float> (1.35f * 56.0f + 10.0f, 0.0f);
    for (auto x = centre.x + 5.0f; x <= outside.x; x += 5.0f)
        send ({ x, centre.y }, leftButton);

    ASSERT_FALSE (bound.knob.hitTest (juce::roundToInt (outside.x), juce::roundToInt (outside.y)));
    ASSERT_TRUE (bound.knob.getLocalBounds().contains (outside.toInt()));
    EXPECT_GT (bound.knob.getValue(), 0.5) << "the drag moved the knob";
    EXPECT_TRUE (samePixels (paintedKnob (bound.knob), knobFace (bound.knob, true))) << "the ticks dimmed mid-drag";

    send (outside, {});
    bound.knob.removeFromDesktop();
}
} // namespace
