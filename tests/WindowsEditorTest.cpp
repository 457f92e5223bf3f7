#include "HostedPlugin.h"
#include "gui/GuiConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowsScreen.h"

#include <gtest/gtest.h>

// The built VST3's editor opened by a Windows host on the desktop, and read
// back from the screen: the panel a user sees, drawn by the plug-in's own
// copy of the framework in its own window.
namespace
{
struct Probe
{
    const char* element;
    int x, y;
    juce::uint32 rgb; // as the Linux build draws it (vorn-render --screenshot)
};

// Points in the plain parts of the panel at its default settings (Skimming
// 0 %, Output 0 dB, slot A): text is left out, since Windows draws it through
// GDI and places its edges slightly differently.
const Probe probes[] {
    { "Skimming's knob body", 100, 160, 0x252525 },
    { "Skimming's one lit tick, at 0 %", 80, 231, 0x48b98d },
    { "Output's knob body", 300, 160, 0x222222 },
    { "Output's top tick, lit at 0 dB", 319, 120, 0x48aa84 },
    { "Skimming's read-out plate", 95, 262, 0x0d0c0b },
    { "Output's read-out plate", 300, 262, 0x0d0c0b },
    { "button A, lit", 183, 34, 0x225f48 },
    { "button B, dark", 223, 34, 0x161412 },
    { "the panel between the knobs", 215, 150, 0x1a1c1e },
};

bool closeTo (juce::Colour colour, juce::uint32 rgb)
{
    const auto expected = juce::Colour (0xff000000 | rgb);
    return std::abs (colour.getRed() - expected.getRed()) <= 6 && std::abs (colour.getGreen() - expected.getGreen()) <= 6
        && std::abs (colour.getBlue() - expected.getBlue()) <= 6;
}

/** Bright green pixels in the area: where text in the value colour is drawn
    (its edges blend into the plate, so few pixels carry the exact colour). */
int valueTextPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    auto count = 0;
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
        {
            const auto colour = image.getPixelAt (x, y);
            count += colour.getGreen() > 0x80 && colour.getGreen() > colour.getRed() + 0x30 ? 1 : 0;
        }
    return count;
}

TEST (WindowsHostedEditor, ShowsVornsPanelOnTheScreen)
{
    auto hosted = HostedPlugin::loadVst3();
    ASSERT_NE (hosted.instance, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 430);
    EXPECT_EQ (editor->getHeight(), 300);

    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    editor->toFront (false);
    windows_screen::runMessages (1500);

    auto* window = static_cast<HWND> (editor->getWindowHandle());
    ASSERT_NE (window, nullptr);
    const auto screen = windows_screen::captureClientArea (window);
    ASSERT_EQ (screen.getWidth(), 430);
    ASSERT_EQ (screen.getHeight(), 300);

    windows_screen::keepForLooking (screen, "hosted-editor.png");

    for (const auto& probe : probes)
        EXPECT_TRUE (closeTo (screen.getPixelAt (probe.x, probe.y), probe.rgb))
            << probe.element << " at " << probe.x << ", " << probe.y << " is " << screen.getPixelAt (probe.x, probe.y).toDisplayString (false);

    // The read-outs show their values ("0 %", "0.0 dB").
    EXPECT_GT (valueTextPixels (screen, vorn::gui::skimmingReadoutBounds), 8) << "Skimming's read-out text";
    EXPECT_GT (valueTextPixels (screen, vorn::gui::outputReadoutBounds), 8) << "Output's read-out text";

    editor.reset();
}
} // namespace
