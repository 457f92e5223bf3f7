#include <juce_graphics/juce_graphics.h>

#include "WindowsScreen.h"

#include <gtest/gtest.h>

#include <string>

// Starts the built Standalone app as a user would, finds its window, reads
// its panel off the screen and closes it as the window's close button does.
namespace
{
struct WindowSearch
{
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK findVisibleWindowNamedVorn (HWND window, LPARAM searchPointer)
{
    auto& search = *reinterpret_cast<WindowSearch*> (searchPointer);
    DWORD owner = 0;
    GetWindowThreadProcessId (window, &owner);
    wchar_t title[16] {};
    GetWindowTextW (window, title, 16);
    if (owner == search.processId && IsWindowVisible (window) && std::wstring (title) == L"Vorn")
    {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

class RunningStandalone
{
public:
    RunningStandalone()
    {
        std::wstring commandLine = (juce::String ("\"") + VORN_STANDALONE_APP + "\"").toWideCharPointer();
        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        started = CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    }

    ~RunningStandalone()
    {
        if (started)
        {
            if (WaitForSingleObject (process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess (process.hProcess, 1);
            CloseHandle (process.hThread);
            CloseHandle (process.hProcess);
        }
    }

    /** Its main window once it shows, or nullptr after 30 s. */
    HWND waitForWindow() const
    {
        for (auto i = 0; i < 300; ++i)
        {
            WindowSearch search { process.dwProcessId };
            EnumWindows (findVisibleWindowNamedVorn, reinterpret_cast<LPARAM> (&search));
            if (search.found != nullptr)
                return search.found;
            Sleep (100);
        }
        return nullptr;
    }

    /** Its exit code once it has ended, or -1 when it still runs after 20 s. */
    long waitForExit() const
    {
        if (WaitForSingleObject (process.hProcess, 20000) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess (process.hProcess, &code);
        return static_cast<long> (code);
    }

    bool started = false;
    PROCESS_INFORMATION process {};
};

TEST (WindowsStandaloneApp, ShowsThePanelAndQuitsWhenItsWindowIsClosed)
{
    RunningStandalone app;
    ASSERT_TRUE (app.started) << "could not start " << VORN_STANDALONE_APP;
    auto* window = app.waitForWindow();
    ASSERT_NE (window, nullptr) << "no window appeared";

    RECT client {};
    GetClientRect (window, &client);
    EXPECT_GE (client.right - client.left, 430);
    EXPECT_GE (client.bottom - client.top, 300);

    // Time to open its audio device and draw.
    Sleep (2000);
    ASSERT_EQ (WaitForSingleObject (app.process.hProcess, 0), static_cast<DWORD> (WAIT_TIMEOUT)) << "the app ended by itself";

    // The panel sits at the bottom of the window, under the app's own bar;
    // its knob bodies and read-out plates are the panel's dark greys, and
    // lit ticks and read-out texts are green.
    const auto screen = windows_screen::captureClientArea (window);
    ASSERT_FALSE (screen.isNull());
    windows_screen::keepForLooking (screen, "standalone.png");
    const auto panel = screen.getClippedImage ({ 0, screen.getHeight() - 300, 430, 300 });
    auto greenPixels = 0, darkGreyPixels = 0;
    for (auto y = 0; y < panel.getHeight(); ++y)
        for (auto x = 0; x < panel.getWidth(); ++x)
        {
            const auto c = panel.getPixelAt (x, y);
            greenPixels += c.getGreen() > 0x80 && c.getGreen() > c.getRed() + 0x30 ? 1 : 0;
            darkGreyPixels += c.getRed() == c.getGreen() && c.getGreen() == c.getBlue() && c.getRed() >= 0x1e && c.getRed() <= 0x26 ? 1 : 0;
        }
    EXPECT_GT (greenPixels, 300) << "the ticks, button A and the read-outs";
    EXPECT_GT (darkGreyPixels, 5000) << "the knobs";

    // What the close button in the title bar sends.
    PostMessageW (window, WM_CLOSE, 0, 0);
    EXPECT_EQ (app.waitForExit(), 0);
}
} // namespace
