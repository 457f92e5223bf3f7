#pragma once

#include "ShellCommand.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

/** The built Standalone app, started on the test script's virtual display as
    a user would start it, with the given variables added to its environment. */
class RunningApp
{
public:
    explicit RunningApp (const std::map<std::string, std::string>& environment = {})
    {
        pid = fork();
        if (pid == 0)
        {
            for (const auto& [name, value] : environment)
                setenv (name.c_str(), value.c_str(), 1);
            execl (VORN_STANDALONE_APP, VORN_STANDALONE_APP, static_cast<char*> (nullptr));
            _exit (127);
        }
    }

    ~RunningApp()
    {
        if (pid > 0 && ! exitStatus.has_value())
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    RunningApp (const RunningApp&) = delete;
    RunningApp& operator= (const RunningApp&) = delete;

    /** The app's window id once it shows, or an empty string after 20 s.
        Searches are repeated rather than left to xdotool's --sync: while the
        app starts, windows come and go, and a search that meets one vanishing
        between listing and querying ends with X's BadWindow error. */
    std::string waitForWindow() const
    {
        const auto search = "xdotool search --onlyvisible --pid " + std::to_string (pid) + " --name '^Vorn$' 2>/dev/null | head -n 1";
        for (auto i = 0; i < 200; ++i)
        {
            const auto id = ShellCommand::run (search).output;
            if (const auto line = id.substr (0, id.find ('\n')); ! line.empty())
                return line;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        return {};
    }

    struct Geometry
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    /** The window's place and size on the display, or nothing if it has gone. */
    static std::optional<Geometry> geometryOf (const std::string& window)
    {
        const auto shell = ShellCommand::run ("xdotool getwindowgeometry --shell " + window).output;
        Geometry g;
        if (std::sscanf (shell.c_str(), "WINDOW=%*d\nX=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &g.x, &g.y, &g.width, &g.height) != 4)
            return std::nullopt;
        return g;
    }

    /** Clicks the close button at the right end of the window's title bar. */
    static void clickCloseButton (const Geometry& window)
    {
        ShellCommand::run ("xdotool mousemove " + std::to_string (window.x + window.width - 16) + " "
                           + std::to_string (window.y + 14) + " click 1");
    }

    /** The wait status once the app has ended, or nothing after 20 s. */
    std::optional<int> waitForExit()
    {
        for (auto i = 0; i < 200 && isRunning(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        return exitStatus;
    }

    bool isRunning()
    {
        if (int status = 0; ! exitStatus.has_value() && waitpid (pid, &status, WNOHANG) == pid)
            exitStatus = status;
        return ! exitStatus.has_value();
    }

    pid_t pid = -1;

private:
    std::optional<int> exitStatus;
};
