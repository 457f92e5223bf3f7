#include <juce_audio_processors/juce_audio_processors.h>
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

/** A window of the app's with this title, once it shows. */
std::optional<Place> windowTitled (const RunningApp& app, const std::string& title)
{
    for (auto i = 0; i < 200; ++i)
    {
        const auto listed = ShellCommand::run ("xdotool search --all --onlyvisible --pid " + std::to_string (app.pid) + " --name '^" + title + "$' 2>/dev/null").output;
        if (const auto line = listed.substr (0, listed.find ('\n')); ! line.empty())
            if (auto place = placeOf (line); place && place->width > 100)
                return place;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return std::nullopt;
}

bool windowGone (const RunningApp& app, const std::string& title)
{
    for (auto i = 0; i < 200; ++i)
    {
        if (ShellCommand::run ("xdotool search --all --onlyvisible --pid " + std::to_string (app.pid) + " --name '^" + title + "$' 2>/dev/null").output.empty())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return false;
}

/** Saves or loads the app's state through its Options menu and the file
    dialog, as a user does, typing the file's name (the dialog opens in the
    home folder, where the file is; a typed path would only open its folder). The pointer then goes
    away from every window of the app, so that no event of the pointer's
    reaches the app once the state has loaded. */
bool useStateFile (const RunningApp& app, const std::string& window, bool load, const juce::File& file)
{
    const auto place = placeOf (window);
    if (! place)
        return false;

    // The Options button at the title bar's left end; the menu below it is
    // not zoomed: "Save current state..." and "Load a saved state..." are
    // centred 44 and 67 pixels below its top.
    click (place->x + 38, place->y + 14, 1);
    const auto menu = menuOf (app, window);
    if (! menu)
        return false;
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    click (menu->x + 60, menu->y + (load ? 67 : 44), 1);

    const std::string title = load ? "Load a saved state" : "Save current state";
    const auto dialog = windowTitled (app, title);
    if (! dialog)
        return false;

    // The file name box along the dialog's foot, once the dialog has drawn.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    click (dialog->x + dialog->width / 2, dialog->y + dialog->height - 63, 1);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    ShellCommand::run ("xdotool key ctrl+a type '" + file.getFileName().toStdString() + "'");
    // Keys go where the pointer is: it leaves at once after the Return,
    // long before the panel's next tick takes the loaded zoom.
    ShellCommand::run ("xdotool key Return mousemove 0 0");
    return windowGone (app, title);
}

/** The state file with the zoom put in, the rest as saved. */
bool writeZoom (const juce::File& saved, const juce::File& target, int percent)
{
    juce::MemoryBlock bytes;
    if (! saved.loadFileAsData (bytes))
        return false;
    auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), static_cast<int> (bytes.getSize()));
    if (xml == nullptr)
        return false;
    xml->setAttribute ("zoom", percent);
    juce::MemoryBlock zoomed;
    juce::AudioProcessor::copyXmlToBinary (*xml, zoomed);
    return target.replaceWithData (zoomed.getData(), zoomed.getSize());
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

// A state loaded from a file through the Options menu brings its zoom: the
// panel follows it at its next tick, and the window must be whole again.
TEST (StandaloneZoom, EveryZoomALoadedStateBringsRepaintsTheWholeWindow)
{
    VirtualDisplay display;
    ASSERT_TRUE (display.isRunning()) << "no Xvfb";

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn-zoom-state-" + juce::String (getpid()));
    home.createDirectory();
    // In the home folder, where the app's file dialog opens.
    const auto saved = home.getChildFile ("saved.state");
    const auto zoomed = home.getChildFile ("zoomed.state");
    ZoomPicture references;

    {
        RunningApp app ({ { "HOME", home.getFullPathName().toStdString() } });
        const auto window = app.waitForWindow();
        ASSERT_FALSE (window.empty()) << "no window appeared";
        ASSERT_TRUE (references.waitForWindowAt (window, 100).matched);
        ASSERT_TRUE (useStateFile (app, window, false, saved)) << "the state could not be saved";
        ASSERT_TRUE (saved.existsAsFile());

        // Two rounds of four steps that grow the window.
        for (auto round = 0; round < 2; ++round)
            for (const auto percent : { 125, 150, 175, 200, 100 })
            {
                ASSERT_TRUE (writeZoom (saved, zoomed, percent));
                ASSERT_TRUE (useStateFile (app, window, true, zoomed)) << "the state could not be loaded at round " << round << ", " << percent << " %";
                const auto outcome = references.waitForWindowAt (window, percent);
                ASSERT_TRUE (outcome.matched) << "round " << round << ", " << percent << " %: " << outcome.describe();
            }
    }

    home.deleteRecursively();
}
} // namespace
