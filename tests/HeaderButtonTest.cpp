/*
 * Checks the header button's face drawing, the HeaderButton component and the HotSpot by painting
 * into small ARGB images and probing pixel colours. buttonFace draws a reference face on the panel
 * colour for a chosen lit and hovered state. The HeaderButton tests paint the component itself and
 * compare it with those references, so size, font, colours and panel fill must match on both
 * sides. The HotSpot test builds release events by hand and calls mouseUp directly, counting
 * onClick calls.
 */
#include "GuiTestHelpers.h"
#include "gui/HeaderButton.h"
#include "gui/HotSpot.h"

#include <gtest/gtest.h>

using namespace gui_test;

namespace
{
// The 36x24 face of a button lettered "A" on the panel colour. Later tests compare the real
// button's painting with it pixel for pixel.
juce::Image buttonFace (bool active, bool highlighted)
{
    const juce::SharedResourcePointer<vorn::gui::SharedFonts> fonts;
    juce::Image image (juce::Image::ARGB, 36, 24, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1b1d1f));
    vorn::gui::drawHeaderButtonFace (g, "A", fonts->getSansFont (12.0f, 0.06f), juce::Colour (0xff42b78a),
                                     active, highlighted, { 0.0f, 0.0f, 36.0f, 24.0f });
    return image;
}

// Green above 110 and at least 40 above red reads as lit display green. A green channel under 70
// reads as dark on that display.
bool isBrightGreen (juce::Colour c) { return c.getGreen() > 110 && c.getGreen() > c.getRed() + 40; }
bool isDarkOnTheDisplay (juce::Colour c) { return c.getGreen() < 70; }

// The box x 13..22, y 6..18 around the face's centre where the glyph falls; tests require more
// than 8 of its 130 pixels to match.
const juce::Rectangle<int> letterArea { 13, 6, 10, 13 };

TEST (HeaderButtonFace, LitIsAGreenDisplayWithABlackLetter)
{
    const auto face = buttonFace (true, false);
    // Pixel (8, 12) lies left of the letter on the key's body, so it shows the key's own colour
    // rather than the glyph.
    EXPECT_TRUE (isBrightGreen (face.getPixelAt (8, 12))) << face.getPixelAt (8, 12).toString();
    EXPECT_GT (countPixels (face, letterArea, isDarkOnTheDisplay), 8);
}

TEST (HeaderButtonFace, TheLitGlowFadesOutInsideTheBoundsWithNoStraightEdge)
{
    // Around the rounded key, along the bounds' edges and in their corners,
    // the lit button shows the panel exactly as the unlit one does.
    const auto lit = buttonFace (true, false), unlit = buttonFace (false, false);
    // Counts differences along the top and bottom rows, then the left and right columns. Corners
    // are visited twice, which cannot hide a difference because any nonzero count fails.
    auto differing = 0;
    for (auto x = 0; x < 36; ++x)
        for (auto y : { 0, 23 })
            differing += lit.getPixelAt (x, y) != unlit.getPixelAt (x, y) ? 1 : 0;
    for (auto y = 0; y < 24; ++y)
        for (auto x : { 0, 35 })
            differing += lit.getPixelAt (x, y) != unlit.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0) << "edge pixels the glow reaches";
}

TEST (HeaderButtonFace, UnlitIsADarkKeyWithAGreenLetter)
{
    const auto face = buttonFace (false, false);
    EXPECT_LT (face.getPixelAt (8, 12).getGreen(), 40);
    EXPECT_GT (countPixels (face, letterArea, isBrightGreen), 8);
}

TEST (HeaderButtonFace, HoverRaisesTheGlowOfAnUnlitButtonOnly)
{
    // Sums the green channel over the inner 26x14 region (364 pixels); hovering must raise the
    // total by more than 50.
    const auto greenIn = [] (const juce::Image& face)
    {
        auto sum = 0;
        for (auto y = 5; y < 19; ++y)
            for (auto x = 5; x < 31; ++x)
                sum += face.getPixelAt (x, y).getGreen();
        return sum;
    };
    EXPECT_GT (greenIn (buttonFace (false, true)), greenIn (buttonFace (false, false)) + 50);

    const auto lit = buttonFace (true, false), litHovered = buttonFace (true, true);
    // ASSERT_EQ stops at the first differing pixel and reports its coordinates.
    for (auto y = 0; y < 24; ++y)
        for (auto x = 0; x < 36; ++x)
            ASSERT_EQ (lit.getPixelAt (x, y).getARGB(), litHovered.getPixelAt (x, y).getARGB()) << x << ", " << y;
}

TEST (HeaderButton, ShowsLitWhilePressedAndPointsWithAHand)
{
    vorn::gui::HeaderButton button ("A");
    button.setBounds (0, 0, 36, 24);
    EXPECT_EQ (button.getName(), "A");
    EXPECT_EQ (button.getButtonText(), "A");
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // paintButton is called with highlighted false, so only the down flag and the toggle state
    // choose the face. The image stays transparent, so only the key pixel's colour is checked.
    const auto painted = [&button] (bool down)
    {
        juce::Image image (juce::Image::ARGB, 36, 24, true);
        juce::Graphics g (image);
        button.paintButton (g, false, down);
        return image;
    };

    EXPECT_FALSE (isBrightGreen (painted (false).getPixelAt (8, 12)));
    EXPECT_TRUE (isBrightGreen (painted (true).getPixelAt (8, 12)));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (isBrightGreen (painted (false).getPixelAt (8, 12)));
}

/** The unlit face with its letter drawn as given (nothing for no letter). */
juce::Image unlitFaceWith (const std::function<void (juce::Graphics&, const juce::Font&)>& drawLetter)
{
    // The face is drawn with an empty label, so the callback's drawing is the only letter in the
    // image.
    const juce::SharedResourcePointer<vorn::gui::SharedFonts> fonts;
    const auto font = fonts->getSansFont (12.0f, 0.06f);
    juce::Image image (juce::Image::ARGB, 36, 24, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1b1d1f));
    vorn::gui::drawHeaderButtonFace (g, "", font, juce::Colour (0xff42b78a), false, false, { 0.0f, 0.0f, 36.0f, 24.0f });
    drawLetter (g, font);
    return image;
}

// The unlit letter's soft edge: the glyph's partly covered edge pixels,
// where a single pass of the letter leaves them between the key and the
// letter's green, are lifted by the stacked translucent passes more than
// half of the way to the full green (a single pass lifts them not at all).
TEST (HeaderButtonFace, TheUnlitLettersEdgeGlowsMoreThanHalfWayToItsFullGreen)
{
    const auto key = unlitFaceWith ([] (auto&, auto&) {});
    const auto onePass = unlitFaceWith ([] (juce::Graphics& g, const juce::Font& font)
    {
        g.setFont (font);
        g.setColour (juce::Colour (0xff42b78a));
        g.drawText ("A", juce::Rectangle<int> (0, 0, 36, 24), juce::Justification::centred, false);
    });
    const auto face = buttonFace (false, false);

    // The green channel of the letter colour 0xff42b78a.
    const auto fullGreen = 0xb7;
    auto edgePixels = 0;
    double lift = 0.0, room = 0.0;
    for (auto y = 0; y < 24; ++y)
        for (auto x = 0; x < 36; ++x)
        {
            const auto keyGreen = key.getPixelAt (x, y).getGreen(), onePassGreen = onePass.getPixelAt (x, y).getGreen();
            // How far one pass of the letter moved this pixel from the key's green toward full
            // green. For example, key 30 and one pass 106 give 76 / 153, about 0.50.
            const auto coverage = static_cast<double> (onePassGreen - keyGreen) / (fullGreen - keyGreen);
            // Keeps partly covered edge pixels and leaves out bare key pixels and the glyph's
            // solid interior. If a kept pixel reads 150 on the real face, it adds 44 to lift out
            // of 77 room.
            if (coverage > 0.15 && coverage < 0.85)
            {
                ++edgePixels;
                lift += face.getPixelAt (x, y).getGreen() - onePassGreen;
                room += fullGreen - onePassGreen;
            }
        }

    // Makes sure room is nonzero before the ratio is taken.
    ASSERT_GT (edgePixels, 8);
    EXPECT_GT (lift / room, 0.5) << "over " << edgePixels << " edge pixels";
}

// Hovered the way a user hovers it: a mouse-enter event, which the button
// turns into its over state, and its own paint(), which hands that state on.
TEST (HeaderButton, AMouseOverGlowsTheUnlitKeyAndLeavingRestoresIt)
{
    vorn::gui::HeaderButton button ("A");
    button.setBounds (0, 0, 36, 24);
    button.setVisible (true);
    const auto painted = [&button]
    {
        juce::Image onThePanel (juce::Image::ARGB, 36, 24, true);
        juce::Graphics g (onThePanel);
        g.fillAll (juce::Colour (0xff1b1d1f));
        // Goes through the button's own paint(), which passes on its over and down state, unlike
        // the direct paintButton call above.
        button.paintEntireComponent (g, false);
        return onThePanel;
    };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (auto y = 0; y < 24; ++y)
            for (auto x = 0; x < 36; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    const auto before = painted();
    EXPECT_TRUE (same (before, buttonFace (false, false)));

    // The cast reaches the button's override through Component's public mouseEnter declaration.
    static_cast<juce::Component&> (button).mouseEnter (mouseEvent (button, {}));
    EXPECT_TRUE (button.isOver());
    EXPECT_TRUE (same (painted(), buttonFace (false, true)));

    static_cast<juce::Component&> (button).mouseExit (mouseEvent (button, {}));
    EXPECT_TRUE (same (painted(), before));
}

/** A release on a hot spot: where, and whether the press was dragged. */
juce::MouseEvent release (juce::Component& hotSpot, juce::Point<float> position, bool dragged)
{
    // The press started at (10, 10), while the release position and the dragged flag come from the
    // caller.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &hotSpot, &hotSpot, now, { 10.0f, 10.0f }, now, 1, dragged };
}

TEST (HotSpot, CallsOnClickOnlyForAClickReleasedInside)
{
    vorn::gui::HotSpot hotSpot;
    // The spot is 71 by 34, so a release at x 80 falls outside it, while (10, 10) and (12, 10)
    // fall inside.
    hotSpot.setBounds (30, 11, 71, 34);
    auto clicks = 0;

    hotSpot.mouseUp (release (hotSpot, { 10.0f, 10.0f }, false));
    EXPECT_EQ (clicks, 0) << "without onClick a click does nothing";

    hotSpot.onClick = [&clicks] { ++clicks; };
    hotSpot.mouseUp (release (hotSpot, { 10.0f, 10.0f }, false));
    EXPECT_EQ (clicks, 1);
    hotSpot.mouseUp (release (hotSpot, { 12.0f, 10.0f }, true));
    EXPECT_EQ (clicks, 1) << "a drag is no click";
    hotSpot.mouseUp (release (hotSpot, { 80.0f, 10.0f }, false));
    EXPECT_EQ (clicks, 1) << "released outside";

    // Reports whether the spot itself takes mouse clicks.
    bool self = false, children = false;
    hotSpot.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self) << "it swallows clicks";
}
} // namespace
