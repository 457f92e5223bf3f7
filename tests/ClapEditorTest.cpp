#include "ClapHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "ZoomPicture.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <thread>

// The built CLAP's editor as a Linux host shows it: embedded in the host's
// X11 window (on the virtual display), driven by the host's timers and file
// descriptors, zoomed through the host's resize request, hidden and closed,
// all while an audio thread runs the plug-in.
namespace
{
// X errors, which Xlib's default handler answers by ending the process: a
// host's toolkit installs a handler of its own, and the framework inside a
// plug-in relies on it.
std::atomic<int> xErrors { 0 };

int countXError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

struct HostWindow
{
    XErrorHandler previousHandler = XSetErrorHandler (&countXError);
    Display* display = XOpenDisplay (nullptr);
    Window window = display != nullptr ? XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 800, 0, 0, 0) : 0;

    HostWindow()
    {
        if (display != nullptr)
        {
            XMapWindow (display, window);
            XFlush (display);
        }
    }

    ~HostWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
        XSetErrorHandler (previousHandler);
    }

    /** The size of the window the plug-in placed in this one, or 0 x 0. */
    std::pair<unsigned, unsigned> childSize() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::pair<unsigned, unsigned> size { 0, 0 };
        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && count > 0)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, children[0], &attributes) != 0)
                size = { static_cast<unsigned> (attributes.width), static_cast<unsigned> (attributes.height) };
        }
        if (children != nullptr)
            XFree (children);
        return size;
    }
};

/** Runs the plug-in's audio in blocks of 256 until stopped. */
class AudioThread
{
public:
    explicit AudioThread (ClapHost::Instance& vorn)
        : thread ([this, &vorn]
                  {
                      std::vector<std::vector<float>> in (2, std::vector<float> (256, 0.25f)), out = in;
                      std::vector<float*> inputs { in[0].data(), in[1].data() }, outputs { out[0].data(), out[1].data() };
                      while (! stop)
                      {
                          vorn.processBlock (inputs, outputs, 256, {});
                          ++blocks;
                          std::this_thread::sleep_for (std::chrono::milliseconds (1));
                      }
                  })
    {
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    std::atomic<int> blocks { 0 };

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** The host's main thread for a while: the plug-in's callbacks, timers and
    file descriptors, until the condition holds or a second has passed. */
template <typename Condition>
bool runMainThreadUntil (ClapHost::Instance& vorn, Condition condition)
{
    for (auto i = 0; i < 100; ++i)
    {
        vorn.runMainThreadTasks();
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return condition();
}

/** The built CLAP, active, with its editor extension, beside the host's
    window on an X server of the test's own (the host window would catch
    other tests' clicks on a shared one). */
class ClapEditor : public testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE (ownDisplay) << "no Xvfb";
        ASSERT_NE (host.display, nullptr);
        ASSERT_TRUE (module.isLoaded()) << module.loadError();
        vorn = module.createInstance();
        ASSERT_NE (vorn, nullptr);
        ASSERT_TRUE (vorn->activate (48000.0, 256));
        gui = vorn->extension<clap_plugin_gui> (CLAP_EXT_GUI);
        ASSERT_NE (gui, nullptr);
        plugin = &vorn->plugin();
    }

    // The server first: the host's window opens on it.
    const bool ownDisplay = VirtualDisplay::forThisProcess().isRunning();
    HostWindow host;
    ClapHost module;
    std::unique_ptr<ClapHost::Instance> vorn;
    const clap_plugin_gui* gui = nullptr;
    const clap_plugin* plugin = nullptr;
};

TEST_F (ClapEditor, EmbedsInTheHostsWindowZoomsThroughTheHostAndClosesWhileAudioRuns)
{
    AudioThread audio (*vorn);

    ASSERT_TRUE (gui->is_api_supported (plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    gui->set_scale (plugin, 1.0);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    EXPECT_EQ (std::make_pair (width, height), std::make_pair (430u, 300u));

    // No free resizing: the zoom steps reach the host as resize requests.
    EXPECT_FALSE (gui->can_resize (plugin));
    clap_gui_resize_hints hints {};
    hints.can_resize_horizontally = hints.can_resize_vertically = true;
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    EXPECT_FALSE (hints.can_resize_horizontally);
    EXPECT_FALSE (hints.can_resize_vertically);
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    EXPECT_EQ (std::make_pair (hints.aspect_ratio_width, hints.aspect_ratio_height), std::make_pair (430u, 300u));

    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = host.window;
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    ASSERT_TRUE (gui->show (plugin));
    EXPECT_TRUE (runMainThreadUntil (*vorn, [&] { return host.childSize() == std::make_pair (430u, 300u); }))
        << host.childSize().first << " x " << host.childSize().second;

    // A session's state that holds another zoom: the editor follows it and
    // asks the host for the room.
    const auto state = vorn->saveState();
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.data(), static_cast<int> (state.size()));
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("zoom", 150);
    juce::MemoryBlock zoomed;
    juce::AudioProcessor::copyXmlToBinary (*xml, zoomed);
    const auto* bytes = static_cast<const uint8_t*> (zoomed.getData());
    EXPECT_TRUE (vorn->loadState ({ bytes, bytes + zoomed.getSize() }));

    EXPECT_TRUE (runMainThreadUntil (*vorn, [&] { return vorn->requestedWidth == 645u; }));
    EXPECT_EQ (std::make_pair (vorn->requestedWidth, vorn->requestedHeight), std::make_pair (645u, 450u));
    EXPECT_TRUE (gui->get_size (plugin, &width, &height));
    EXPECT_EQ (std::make_pair (width, height), std::make_pair (645u, 450u));
    EXPECT_TRUE (runMainThreadUntil (*vorn, [&] { return host.childSize() == std::make_pair (645u, 450u); }))
        << host.childSize().first << " x " << host.childSize().second;

    // The wrapper leaves hiding an embedded editor to the host, which hides
    // its own window (gui.hide answers false); shown again, the editor is
    // back, at its size.
    XUnmapWindow (host.display, host.window);
    gui->hide (plugin);
    runMainThreadUntil (*vorn, [] { return false; });
    XMapWindow (host.display, host.window);
    EXPECT_TRUE (gui->show (plugin));
    EXPECT_TRUE (runMainThreadUntil (*vorn, [&] { return host.childSize() == std::make_pair (645u, 450u); }));

    gui->destroy (plugin);
    runMainThreadUntil (*vorn, [&] { return host.childSize().first == 0; });
    EXPECT_EQ (host.childSize(), std::make_pair (0u, 0u));

    EXPECT_GT (audio.blocks.load(), 100);
    RecordProperty ("xErrors", xErrors.load());
}

/** A session state of the plug-in's with its root's zoom set as given. */
std::vector<uint8_t> stateWithZoom (const std::vector<uint8_t>& saved, int percent)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.data(), static_cast<int> (saved.size()));
    if (xml == nullptr)
        return {};
    xml->setAttribute ("zoom", percent);
    juce::MemoryBlock zoomed;
    juce::AudioProcessor::copyXmlToBinary (*xml, zoomed);
    const auto* bytes = static_cast<const uint8_t*> (zoomed.getData());
    return { bytes, bytes + zoomed.getSize() };
}

// Each zoom a session state brings reaches the host as a resize request;
// the host sizes its window to it, and the window, read off the screen, must
// show the panel whole at the new size.
TEST_F (ClapEditor, EveryZoomASessionStateBringsRepaintsTheWholeHostWindow)
{
    ZoomPicture references;
    XResizeWindow (host.display, host.window, 430, 300);
    XFlush (host.display);
    const auto saved = vorn->saveState();

    ASSERT_TRUE (gui->create (plugin, CLAP_WINDOW_API_X11, false));
    gui->set_scale (plugin, 1.0);
    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = host.window;
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    ASSERT_TRUE (gui->show (plugin));

    const auto mainThread = [this] (int milliseconds) {
        vorn->runMainThreadTasks();
        std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
    };
    const auto hostWindow = std::to_string (host.window);
    const auto opened = references.waitForWindowAt (hostWindow, 100, mainThread);
    ASSERT_TRUE (opened.matched) << "at the start: " << opened.describe();

    // Two rounds of four steps that grow the window.
    for (auto round = 0; round < 2; ++round)
        for (const auto percent : { 125, 150, 175, 200, 100 })
        {
            const auto width = static_cast<uint32_t> (ZoomPicture::panelWidth (percent));
            const auto height = static_cast<uint32_t> (ZoomPicture::panelHeight (percent));
            ASSERT_TRUE (vorn->loadState (stateWithZoom (saved, percent)));
            ASSERT_TRUE (runMainThreadUntil (*vorn, [&] { return vorn->requestedWidth == width; })) << "no resize request at " << percent << " %";
            ASSERT_EQ (vorn->requestedHeight, height);

            // The host's answer: its window at the size asked for (the editor
            // is not resizable by the host, so it is not told the size).
            XResizeWindow (host.display, host.window, width, height);
            XFlush (host.display);

            const auto outcome = references.waitForWindowAt (hostWindow, percent, mainThread);
            ASSERT_TRUE (outcome.matched) << "round " << round << ", " << percent << " %: " << outcome.describe();
        }

    gui->destroy (plugin);
}
} // namespace
