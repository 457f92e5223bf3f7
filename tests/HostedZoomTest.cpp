#include "HostedPlugin.h"
#include "PendingMessages.h"
#include "TestDesktop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "ZoomPicture.h"

// The built VST3 and LV2 plug-ins' editors in JUCE's hosts, in a host window
// that takes the size the editor asks for, on an X server of the test's own:
// a session state that brings another zoom must leave the whole window
// painted at the new size, as read off the screen.
namespace
{
/** A host's window around a plug-in's editor: it grows and shrinks with the
    editor, as a DAW's plug-in window does. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editorToHold)
        : editor (editorToHold)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }
    void resized() override { editor.setTopLeftPosition (0, 0); }
    void childBoundsChanged (juce::Component* child) override
    {
        if (child == &editor)
            setSize (editor.getWidth(), editor.getHeight());
    }

private:
    juce::AudioProcessorEditor& editor;
};

/** The message loop's work for a while: this process draws the window. */
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    do
    {
        deliverPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    } while (juce::Time::getMillisecondCounterHiRes() < end);
}

using Loader = HostedPlugin (*)();

struct HostedFormat
{
    const char* name;
    Loader load;
};

std::ostream& operator<< (std::ostream& os, const HostedFormat& c) { return os << c.name; }

class HostedZoomTest : public testing::TestWithParam<HostedFormat>
{};

TEST_P (HostedZoomTest, EveryZoomASessionStateBringsRepaintsTheWholeWindow)
{
    // The server comes first: the framework connects to the display that
    // DISPLAY names when it first shows a window, and keeps that connection.
    ASSERT_TRUE (VirtualDisplay::forThisProcess().isRunning()) << "no Xvfb";
    ZoomPicture references;

    auto hosted = GetParam().load();
    ASSERT_NE (hosted.instance, nullptr);
    auto& plugin = *hosted.instance;
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);

    test_desktop::ignoreXErrors();
#if JUCE_MAJOR_VERSION >= 9
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorAndMakeActive());
#else
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
#endif
    ASSERT_NE (editor, nullptr);

    {
        HostWindow host (*editor);
        host.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        host.setVisible (true);
        const auto window = std::to_string (reinterpret_cast<std::uintptr_t> (host.getWindowHandle()));

        const auto opened = references.waitForWindowAt (window, 100, runMessageLoop);
        ASSERT_TRUE (opened.matched) << "at the start: " << opened.describe();

        // Two rounds of four steps that grow the window.
        for (auto round = 0; round < 2; ++round)
            for (const auto percent : { 125, 150, 175, 200, 100 })
            {
                const auto state = HostedPlugin::hostStateWithRootAttribute (GetParam().name, saved, "zoom", juce::String (percent).toRawUTF8());
                ASSERT_FALSE (state.isEmpty());
                plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                const auto outcome = references.waitForWindowAt (window, percent, runMessageLoop);
                ASSERT_TRUE (outcome.matched) << "round " << round << ", " << percent << " %: " << outcome.describe();
            }
    }
    editor.reset();
}

const HostedFormat hostedFormats[] {
    { "VST3", HostedPlugin::loadVst3 },
#ifdef VORN_LV2_BINARY
    { "LV2", HostedPlugin::loadLv2 },
#endif
};

INSTANTIATE_TEST_SUITE_P (Formats, HostedZoomTest, testing::ValuesIn (hostedFormats),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
