#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include "RunningApp.h"
#include "VirtualDisplay.h"
#include "ZoomPicture.h"

// The built Standalone app on an X server of the test's own, zoomed from the
// panel's menu as a user zooms it: after each step the whole window, read
// off the screen, must show the panel at its new size.
namespace
{
struct Place
{
    int x = 0, y = 0, width = 0, height = 0;
};

std::optional<Place> placeOf (const std::string& window)
{
    if (const auto g = RunningApp::geometryOf (window))
        return Place { g->x, g->y, g->width, g->height };
    return std::nullopt;
}

/** The app's window other than its main one: the menu, once it shows at
    its size. */
std::optional<Place> menuOf (const RunningApp& app, const std::string& mainWindow)
{
    for (auto i = 0; i < 100; ++i)
    {
        const auto listed = ShellCommand::run ("xdotool search --onlyvisible --pid " + std::to_string (app.pid) + " --name '' 2>/dev/null").output;
        for (const auto& line : juce::StringArray::fromLines (listed))
            if (line.isNotEmpty() && line.toStdString() != mainWindow)
                if (auto place = placeOf (line.toStdString()); place && place->height > 100 && place->width < 400)
                    return place; // made at 1 x 1, then sized to its items (the search also lists the root)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return std::nullopt;
}

void click (int x, int y, int button)
{
    ShellCommand::run ("xdotool mousemove " + std::to_string (x) + " " + std::to_string (y) + " click " + std::to_string (button));
}

/** Chooses a zoom step from the panel's menu with the pointer: a right-click
    on the plain panel by the window's lower left corner, then a click on the
    step's item. The pointer stays there, as a user's hand does: a move would
    send the app an event, which (as any input) can hide a repaint that is
    owed. The menu opens below the click, so the pointer rests over the
    panel's plain left edge, or outside the window. */
bool chooseZoom (const RunningApp& app, const std::string& window, int fromPercent, int percent)
{
    const auto place = placeOf (window);
    if (! place)
        return false;

    click (place->x + 6, place->y + place->height - 6, 3);
    const auto menu = menuOf (app, window);
    if (! menu)
        return false;

    // A menu takes no click in its first quarter of a second.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));

    // The menu is drawn at the panel's zoom: at 100 % its items are 22 pixels
    // high, the first one centred 16 pixels below its top (100, 125, 150,
    // 175, 200 %).
    const auto item = (percent - 100) / 25;
    click (menu->x + 30 * fromPercent / 100, menu->y + (16 + 22 * item) * fromPercent / 100, 1);
    return true;
}

TEST (StandaloneZoom, EveryStepFromTheMenuRepaintsTheWholeWindow)
{
    VirtualDisplay display;
    ASSERT_TRUE (display.isRunning()) << "no Xvfb";

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn-zoom-" + juce::String (getpid()));
    home.createDirectory();
    ZoomPicture references;

    {
        RunningApp app ({ { "HOME", home.getFullPathName().toStdString() } });
        const auto window = app.waitForWindow();
        ASSERT_FALSE (window.empty()) << "no window appeared";
        const auto opened = references.waitForWindowAt (window, 100);
        ASSERT_TRUE (opened.matched) << "at the start: " << opened.describe();

        auto slowest = 0.0;

        // Three rounds: a fault that shows two times in three is all but
        // certain to show at one of the twelve steps that grow the window.
        auto current = 100;
        for (auto round = 0; round < 3; ++round)
            for (const auto percent : { 125, 150, 175, 200, 100 })
            {
                ASSERT_TRUE (chooseZoom (app, window, current, percent)) << "no menu at round " << round << ", " << percent << " %";
                const auto outcome = references.waitForWindowAt (window, percent);
                ASSERT_TRUE (outcome.matched) << "round " << round << ", " << percent << " %: " << outcome.describe();
                slowest = std::max (slowest, outcome.millisecondsAfterResize);
                current = percent;
            }
        RecordProperty ("slowestRepaintMs", static_cast<int> (slowest));
    }

    home.deleteRecursively();
}
} // namespace
