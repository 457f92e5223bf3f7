#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

/** An X server of the test's own (Xvfb, 24-bit colour), so that what a test
    reads off the screen holds only the windows it made, whatever other tests
    show on the shared display meanwhile. While it lives, DISPLAY names it for
    this process and the programs it starts. */
class VirtualDisplay
{
public:
    explicit VirtualDisplay (int width = 1600, int height = 1200)
    {
        int pipeEnds[2];
        if (pipe (pipeEnds) != 0)
            return;

        server = fork();
        if (server == 0)
        {
            // The server ends with the test, even a test that crashed, and
            // keeps nothing of the test's output open.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (const auto quiet = open ("/dev/null", O_WRONLY); quiet >= 0)
            {
                dup2 (quiet, STDOUT_FILENO);
                dup2 (quiet, STDERR_FILENO);
            }
            close (pipeEnds[0]);
            const auto fd = std::to_string (pipeEnds[1]);
            const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
            // -noreset: the server would otherwise start anew when its last
            // client leaves, and refuse the next test's windows meanwhile.
            execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
                    static_cast<char*> (nullptr));
            _exit (127);
        }

        close (pipeEnds[1]);
        // Xvfb writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (read (pipeEnds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close (pipeEnds[0]);

        if (number.empty())
            return;

        if (const auto* previous = std::getenv ("DISPLAY"))
            previousDisplay = previous;
        name = ":" + number;
        setenv ("DISPLAY", name.c_str(), 1);
    }

    ~VirtualDisplay()
    {
        if (previousDisplay.empty())
            unsetenv ("DISPLAY");
        else
            setenv ("DISPLAY", previousDisplay.c_str(), 1);

        if (server > 0)
        {
            kill (server, SIGTERM);
            waitpid (server, nullptr, 0);
        }
    }

    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

    bool isRunning() const { return ! name.empty(); }

    /** One server for the rest of the process, for a test whose own windows
        go on it: the framework keeps its connection to the first display it
        used as long as the process runs. */
    static VirtualDisplay& forThisProcess()
    {
        static VirtualDisplay display;
        return display;
    }

    std::string name;

private:
    pid_t server = -1;
    std::string previousDisplay;
};
