/*
 * Renders the editor's Background into a 430 × 300 snapshot and checks its pixels. The tests cover
 * the streak generator's draw sequence, identical output across renders, an opaque and cached
 * component that ignores clicks, and the panel grey, brushed streaks, bevel, groove, logo,
 * captions and logo parts each at their expected place. BackgroundPixels renders once per suite
 * and shares that image with its tests, while the scale tests render their own. The free helpers
 * scan columns or pixels of an area with a colour predicate that decides what counts as ink.
 */
#include "GuiTestHelpers.h"
#include "gui/Background.h"
#include "gui/GuiConstants.h"
#include "gui/StreakRandom.h"

#include <gtest/gtest.h>

using namespace vorn::gui;
using gui_test::countPixels;

namespace
{
// The size must be set before the snapshot, which is taken at scale 1 over the whole component.
juce::Image render (Background& background)
{
    background.setBounds (0, 0, 430, 300);
    return background.createComponentSnapshot (background.getLocalBounds(), true, 1.0f);
}

juce::Image renderBackground()
{
    Background background;
    return render (background);
}

// Ink predicates on 0–255 channel levels: all three channels above 150 for white logo ink, green
// clearly above red for the accent, red above 90 for light captions.
bool isWhitish (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150; }
bool isAccentTinted (juce::Colour c) { return c.getGreen() > c.getRed() + 30 && c.getGreen() > 60; }
bool isCaptionLight (juce::Colour c) { return c.getRed() > 90; }

TEST (StreakRandom, DrawsFollowTheMinimalStandardDefinition)
{
    // state <- state * 16807 mod (2^31 - 1), from 7, advanced before each draw.
    StreakRandom random (7);
    // 64-bit, so state × 16807 cannot overflow: state stays below 2³¹, so the product stays below
    // 2⁴⁶.
    std::uint64_t state = 7;

    for (auto i = 0; i < 1000; ++i)
    {
        state = state * 16807u % 2147483647u;
        // Exact float equality: each draw must be the new state divided by 2³¹, so it lies in [0,
        // 1).
        ASSERT_EQ (random.next(), static_cast<float> (state) / 2147483648.0f) << "draw " << i;
    }

    StreakRandom first (7);
    // The first draw from 7 is 7 × 16807 = 117649 over 2³¹, here scaled by the 430-pixel width.
    EXPECT_FLOAT_EQ (first.next() * 430.0f, 117649.0f / 2147483648.0f * 430.0f);
}

// The streaks come from a seeded generator, so two separate renders must match pixel for pixel.
TEST (Background, TwoRendersAreIdentical)
{
    const auto first = renderBackground();
    const auto second = renderBackground();

    for (auto y = 0; y < 300; ++y)
        for (auto x = 0; x < 430; ++x)
            ASSERT_EQ (first.getPixelAt (x, y).getARGB(), second.getPixelAt (x, y).getARGB()) << x << ", " << y;
}

TEST (Background, IsOpaqueBufferedAndLetsClicksThrough)
{
    Background background;
    EXPECT_TRUE (background.isOpaque());
    EXPECT_NE (background.getCachedComponentImage(), nullptr);

    // Both start true, so the test fails unless getInterceptsMouseClicks writes false into each.
    bool self = true, children = true;
    background.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

class BackgroundPixels : public testing::Test
{
protected:
    // Rendered once for every test in the suite and deleted after the last one.
    static void SetUpTestSuite() { image = new juce::Image (renderBackground()); }
    static void TearDownTestSuite() { delete image; }

    static juce::Colour at (int x, int y) { return image->getPixelAt (x, y); }

    static juce::Image* image;
};

juce::Image* BackgroundPixels::image = nullptr;

TEST_F (BackgroundPixels, PanelIsItsDarkGrey)
{
    // The streaks shift a pixel by a level or two at most.
    for (auto [x, y] : { std::pair { 150, 150 }, std::pair { 200, 230 }, std::pair { 30, 280 } })
    {
        EXPECT_NEAR (at (x, y).getRed(), 0x1b, 2) << x << ", " << y;
        EXPECT_NEAR (at (x, y).getGreen(), 0x1d, 2) << x << ", " << y;
        EXPECT_NEAR (at (x, y).getBlue(), 0x1f, 2) << x << ", " << y;
        EXPECT_EQ (at (x, y).getAlpha(), 0xff);
    }
}

// The brushed texture: in an open stretch of panel, fine streaks a level or
// two lighter and darker than the grey, where a flat fill would be one value.
TEST_F (BackgroundPixels, PanelIsBrushedWithLightAndDarkStreaks)
{
    // An area 170 × 130 pixels from (30, 100), away from the header, bevel and captions.
    const juce::Rectangle<int> openPanel { 30, 100, 170, 130 };
    const auto grey = juce::Colour (0xff1b1d1f);
    // Only the green channel is compared against the grey, so a streak counts when it shifts green
    // either way.
    const auto lighter = countPixels (*image, openPanel, [&] (juce::Colour c) { return c.getGreen() > grey.getGreen(); });
    const auto darker = countPixels (*image, openPanel, [&] (juce::Colour c) { return c.getGreen() < grey.getGreen(); });
    const auto area = openPanel.getWidth() * openPanel.getHeight();
    // Each way must cover over 5 % of the 22100 pixels, more than 1105.
    EXPECT_GT (lighter, area / 20) << "of " << area;
    EXPECT_GT (darker, area / 20) << "of " << area;
}

TEST_F (BackgroundPixels, BevelIsBrightOnTopAndDarkOnTheRightAndBottom)
{
    for (auto x : { 50, 215, 380 })
    {
        // Top row 0 lit, bottom row 299 and right column 429 dark, sampled at several points along
        // each edge.
        EXPECT_GT (at (x, 0).getRed(), 50) << x;
        EXPECT_LT (at (x, 299).getRed(), 14) << x;
    }
    for (auto y : { 100, 200 })
        EXPECT_LT (at (429, y).getRed(), 14) << y;
}

TEST_F (BackgroundPixels, GrooveRunsUnderTheHeaderFrom30To399)
{
    for (auto x : { 30, 215, 399 })
    {
        // Across x 30 to 399 the groove is a dark row 51 over a lit row 52; at 29 and 400 both
        // rows are plain panel.
        EXPECT_LT (at (x, 51).getRed(), 0x14) << x;
        EXPECT_GT (at (x, 52).getRed(), 0x24) << x;
    }
    for (auto x : { 29, 400 })
    {
        EXPECT_NEAR (at (x, 51).getRed(), 0x1b, 2) << x;
        EXPECT_NEAR (at (x, 52).getRed(), 0x1b, 2) << x;
    }
}

TEST_F (BackgroundPixels, LogoIsInsideItsBoundsAndNowhereElseInTheHeader)
{
    EXPECT_GT (countPixels (*image, logoBounds, isWhitish), 300);

    // The header around the logo, left of the product caption.
    const juce::Rectangle<int> header (2, 2, 205, 48);
    // Every whitish pixel in the header must also lie inside the logo's bounds.
    EXPECT_EQ (countPixels (*image, header, isWhitish), countPixels (*image, logoBounds.getIntersection (header), isWhitish));
}

/** The first and one past the last column in the area that hold ink. */
std::pair<int, int> inkColumns (const juce::Image& image, juce::Rectangle<int> area, bool (*isInk) (juce::Colour))
{
    // first starts at the right edge and end at the left, so an area without ink gives first ≥
    // end, which the caller treats as no ink.
    auto first = area.getRight(), end = area.getX();
    for (auto x = area.getX(); x < area.getRight(); ++x)
        if (countPixels (image, { x, area.getY(), 1, area.getHeight() }, isInk) > 0)
        {
            first = std::min (first, x);
            end = x + 1;
        }
    return { first, end };
}

struct CaptionCase
{
    const char* text;
    juce::Rectangle<int> area;
    bool (*isInk) (juce::Colour);
    bool rightAligned;
    float target; // where the ink ends, or its centre
};

std::ostream& operator<< (std::ostream& os, const CaptionCase& c) { return os << c.text; }

class CaptionInkTest : public BackgroundPixels, public testing::WithParamInterface<CaptionCase> {};

TEST_P (CaptionInkTest, InkEndsOrIsCentredWhereThePanelPutsIt)
{
    const auto& c = GetParam();
    // Widened by 12 pixels on each side, so ink that spills past the area still counts.
    const auto [first, end] = inkColumns (*image, c.area.expanded (12, 0), c.isInk);
    ASSERT_LT (first, end) << "no ink";
    // Right-aligned captions are judged by where their ink ends, the rest by their centre: ink
    // from 80 to 160 has its centre at 120.
    const auto measured = c.rightAligned ? static_cast<float> (end) : static_cast<float> (first + end) / 2.0f;
    EXPECT_NEAR (measured, c.target, 1.0f) << "ink from " << first << " to " << end;
}

// Each target is the area's right edge or centre: VORN 208 + 192 = 400, SKIMMING 20 + 100 = 120,
// OUTPUT 259 + 60 = 319, CLIP 327 + 56 = 383.
INSTANTIATE_TEST_SUITE_P (Captions, CaptionInkTest, testing::Values (
    CaptionCase { "VORN", { 208, 12, 192, 36 }, isAccentTinted, true, 400.0f },
    CaptionCase { "SKIMMING", { 20, 62, 200, 18 }, isCaptionLight, false, 120.0f },
    CaptionCase { "OUTPUT", { 259, 92, 120, 15 }, isCaptionLight, false, 319.0f },
    CaptionCase { "CLIP", { 327, 67, 56, 13 }, isCaptionLight, true, 383.0f }),
    [] (const auto& info) { return std::string (info.param.text); });

TEST_F (BackgroundPixels, ProductCaptionIsAccentTinted)
{
    EXPECT_GT (countPixels (*image, { 208, 12, 192, 36 }, isAccentTinted), 100);
    // The strip right of the caption area, x 401 to 427, must hold no accent ink.
    EXPECT_EQ (countPixels (*image, { 401, 2, 27, 48 }, isAccentTinted), 0);
}

class LogoScaleTest : public testing::TestWithParam<float> {};

TEST_P (LogoScaleTest, TheLaboratoriesLineIsTallEnoughToReadAndSpansTheLogo)
{
    const auto scale = GetParam();
    Background background;
    background.setBounds (0, 0, 430, 300);
    const auto image = background.createComponentSnapshot (background.getLocalBounds(), true, scale);
    // Converts editor pixels to image pixels, truncating: 71 at 1.25 gives 88.
    const auto px = [scale] (float editorPixels) { return static_cast<int> (editorPixels * scale); };

    // The lower line of the logo: below the mark and "OKU", within logoBounds;
    // its ink is white where a stem covers whole pixels, lighter grey at its edges.
    const juce::Rectangle<int> line (px (30.0f), px (11.0f + 25.0f), px (71.0f), px (10.0f));
    // rows counts rows with any light pixel; first and end bound the inked columns, as in
    // inkColumns.
    auto rows = 0, first = line.getRight(), end = line.getX();
    for (auto y = line.getY(); y < line.getBottom(); ++y)
        rows += countPixels (image, { line.getX(), y, line.getWidth(), 1 }, isCaptionLight) > 0 ? 1 : 0;
    for (auto x = line.getX(); x < line.getRight(); ++x)
        if (countPixels (image, { x, line.getY(), 1, line.getHeight() }, isCaptionLight) > 0)
        {
            first = std::min (first, x);
            end = x + 1;
        }

    // At least 6 editor pixels of letter height and 66 of width, both scaled to the image.
    EXPECT_GE (rows, px (6.0f)) << "letter height in pixels";
    EXPECT_GE (end - first, px (66.0f)) << "ink from " << first << " to " << end;
}

INSTANTIATE_TEST_SUITE_P (Scales, LogoScaleTest, testing::Values (1.0f, 1.25f, 2.0f));

/** The smallest rectangle holding every matching pixel in the area. */
juce::Rectangle<int> inkBox (const juce::Image& image, juce::Rectangle<int> area, bool (*isInk) (juce::Colour))
{
    // Starts empty; the first match becomes a 1 × 1 box and each later match grows it by union.
    juce::Rectangle<int> box;
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
            if (isInk (image.getPixelAt (x, y)))
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
    return box;
}

/** One part of the logo: where to look for it and where its white ink lies,
    in editor pixels, as the artwork places it (its light pixels, edges
    included, not its shadow). */
struct LogoPart
{
    const char* name;
    juce::Rectangle<int> searchArea;
    juce::Rectangle<float> ink;
};

std::ostream& operator<< (std::ostream& os, const LogoPart& p) { return os << p.name; }

class LogoLayoutTest : public testing::TestWithParam<std::tuple<LogoPart, float>> {};

// Each part's ink box pinned: a word drawn at another size or moved along
// its line shows here even when it stays inside the logo's bounds.
TEST_P (LogoLayoutTest, EachPartsInkLiesWhereTheArtworkPutsIt)
{
    const auto& [part, scale] = GetParam();
    Background background;
    background.setBounds (0, 0, 430, 300);
    const auto image = background.createComponentSnapshot (background.getLocalBounds(), true, scale);

    // The search area is scaled and rounded outward so no partly covered pixel is missed.
    const auto box = inkBox (image, (part.searchArea.toFloat() * scale).getSmallestIntegerContainer(), isCaptionLight);
    const auto expected = part.ink * scale;
    // One editor pixel is scale image pixels, so the tolerance grows with the scale.
    const auto tolerance = scale; // a pixel of the editor either way

    ASSERT_FALSE (box.isEmpty()) << "no ink";
    EXPECT_NEAR (box.getX(), expected.getX(), tolerance) << box.toString();
    EXPECT_NEAR (box.getY(), expected.getY(), tolerance) << box.toString();
    EXPECT_NEAR (box.getRight(), expected.getRight(), tolerance) << box.toString();
    EXPECT_NEAR (box.getBottom(), expected.getBottom(), tolerance) << box.toString();
}

// Three parts at 1× and 2× make six cases, named like "mark_at_2x".
INSTANTIATE_TEST_SUITE_P (Parts, LogoLayoutTest, testing::Combine (testing::Values (
    LogoPart { "mark", { 26, 8, 31, 29 }, { 30.0f, 11.0f, 25.0f, 25.0f } },
    LogoPart { "OKU", { 57, 8, 48, 26 }, { 59.0f, 15.75f, 41.0f, 16.25f } },
    LogoPart { "LABORATORIES", { 26, 37, 79, 10 }, { 30.5f, 37.5f, 70.0f, 7.0f } }),
    testing::Values (1.0f, 2.0f)),
    [] (const auto& info) { return std::string (std::get<0> (info.param).name) + "_at_" + std::to_string (static_cast<int> (std::get<1> (info.param))) + "x"; });
} // namespace
