#include "RunningApp.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

// Starts the built Standalone app on the test script's virtual display, as a
// user would, and ends it the two ways a desktop does: its close button and
// SIGTERM.
namespace
{
TEST (StandaloneApp, ShowsThePanelAndQuitsFromItsCloseButton)
{
    RunningApp app;
    const auto window = app.waitForWindow();
    ASSERT_FALSE (window.empty()) << "no window appeared";

    const auto geometry = RunningApp::geometryOf (window);
    ASSERT_TRUE (geometry.has_value());
    EXPECT_GE (geometry->width, 430);
    EXPECT_GE (geometry->height, 300);

    std::this_thread::sleep_for (std::chrono::seconds (2));
    ASSERT_TRUE (app.isRunning()) << "the app ended by itself";

    RunningApp::clickCloseButton (*geometry);

    const auto status = app.waitForExit();
    ASSERT_TRUE (status.has_value()) << "still running after its close button was clicked";
    EXPECT_TRUE (WIFEXITED (*status));
    EXPECT_EQ (WEXITSTATUS (*status), 0);
}

// A settings file damaged on disk (bytes that are not text) once hung the app
// as it started: now it is set aside, and the app opens with its defaults.
TEST (StandaloneApp, StartsWithItsDefaultsBesideADamagedSettingsFile)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vorn-standalone-" + juce::String (getpid()));
    const auto settings = home.getChildFile (".config/Vorn.settings");
    settings.getParentDirectory().createDirectory();
    // Found by fuzzing: an instruction of bytes that are not UTF-8 in a cut file.
    const char damaged[] = "<?x+8\x22?>\x0d<PROPERTIES>\x0d\x0a  HoQ<?\xd1\xd1\xd1\xd1\xd1\xd1\xd1\xd1\xd1\xd1?>\x0d\x0a\x0d\x0a<PR\x15\x45 VlterSt.a";
    settings.replaceWithData (damaged, sizeof damaged - 1);

    {
        RunningApp app ({ { "HOME", home.getFullPathName().toStdString() } });
        EXPECT_FALSE (app.waitForWindow().empty()) << "no window appeared";
    }

    EXPECT_TRUE (settings.getSiblingFile ("Vorn.settings.damaged").existsAsFile()) << "the damaged file is kept for the user";
    home.deleteRecursively();
}

TEST (StandaloneApp, EndsOnSigtermWithoutCrashing)
{
    RunningApp app;
    ASSERT_FALSE (app.waitForWindow().empty()) << "no window appeared";
    std::this_thread::sleep_for (std::chrono::seconds (2));

    kill (app.pid, SIGTERM);
    const auto status = app.waitForExit();
    ASSERT_TRUE (status.has_value()) << "still running after SIGTERM";

    // Ended by the signal itself or by a clean exit, never by a fault.
    const auto endedBySigterm = WIFSIGNALED (*status) && WTERMSIG (*status) == SIGTERM;
    const auto exitedCleanly = WIFEXITED (*status) && WEXITSTATUS (*status) == 0;
    EXPECT_TRUE (endedBySigterm || exitedCleanly) << "wait status " << *status;
}
} // namespace
