// The Standalone app's settings file (~/.config/Vorn.settings): the input is
// the file, checked as the app checks it and then read by the framework's
// own Standalone holder as the app reads it when it starts (its audio device
// setup and its saved plug-in state).
// The app writes the file again as it quits; starting from that file gives
// the same plug-in state.
#include "FuzzTarget.h"
#include "ProcessorChecks.h"
#include "formats/StandaloneSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cstdlib>
#include <dlfcn.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

using namespace vorn;

namespace
{
using namespace vorn::fuzz;
using namespace vorn::fuzz::processor_checks;

juce::File settingsFile()
{
    // Kept to the end, when it is deleted.
    static const auto& file = [] () -> const juce::File& {
        const auto* temporary = new juce::File (juce::File::createTempFile (".settings"));
        std::atexit ([] { settingsFile().deleteFile(); });
        return *temporary;
    }();
    return file;
}

juce::PropertiesFile::Options settingsOptions() { return StandaloneSettings::options(); }

/** What the app's plug-in holds after starting with the settings file. */
juce::MemoryBlock startAndQuit (bool check)
{
    // The device setup in the file is read and tried, on a system without
    // sound devices: ALSA without its configuration, and no JACK server
    // started, so each start takes milliseconds and says nothing.
    static const bool quiet = [] {
        setenv ("ALSA_CONFIG_PATH", "/dev/null", 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
        setenv ("JACK_DEFAULT_SERVER", "vorn-fuzz-no-server", 1);

        // The JACK library, which the framework opens, reports the missing
        // server on every start; its messages go nowhere here.
        using MessageFunction = void (*) (const char*);
        if (auto* jack = dlopen ("libjack.so.0", RTLD_LAZY))
            for (const auto* setter : { "jack_set_error_function", "jack_set_info_function" })
                if (auto* set = reinterpret_cast<void (*) (MessageFunction)> (dlsym (jack, setter)))
                    set ([] (const char*) {});
        return true;
    }();
    juce::ignoreUnused (quiet);

    juce::StandalonePluginHolder holder (new juce::PropertiesFile (settingsFile(), settingsOptions()), true);
    auto* vorn = dynamic_cast<VornAudioProcessor*> (holder.processor.get());
    VORN_FUZZ_EXPECT (vorn != nullptr);

    if (check)
    {
        expectSettingsInRange (*vorn);
        expectFiniteOutput (*vorn, 2);
    }
    holder.savePluginState();
    return saved (*vorn);
}

juce::MemoryBlock freshState()
{
    VornAudioProcessor fresh;
    return saved (fresh);
}

/** Whether the file carries a plug-in state the plug-in takes, decoded as
    the holder decodes it. */
bool carriesLoadableState()
{
    const juce::PropertiesFile settings (settingsFile(), settingsOptions());
    juce::MemoryBlock carried;
    return carried.fromBase64Encoding (settings.getValue ("filterState")) && carried.getSize() > 0
        && VornAudioProcessor::isLoadableState (carried.getData(), static_cast<int> (carried.getSize()));
}

void run (const std::uint8_t* data, std::size_t size)
{
    settingsFile().replaceWithData (data, size);

    // As the app starts: a file it cannot read safely is set aside first.
    StandaloneSettings::setAsideIfDamaged (settingsFile());
    settingsFile().getSiblingFile (settingsFile().getFileName() + ".damaged").deleteFile();
    const auto loadable = carriesLoadableState();

    const auto first = startAndQuit (true);
    if (! loadable)
        VORN_FUZZ_EXPECT (first == freshState()); // a refused state leaves a fresh start's settings

    VORN_FUZZ_EXPECT (startAndQuit (false) == first);
}

Seed settingsWith (const char* name, const std::function<void (VornAudioProcessor&)>& change, const char* audioSetup)
{
    VornAudioProcessor vorn;
    change (vorn);
    juce::PropertiesFile settings (juce::File::createTempFile (".settings"), settingsOptions());
    settings.setValue ("filterState", saved (vorn).toBase64Encoding());
    if (audioSetup != nullptr)
        settings.setValue ("audioSetup", juce::XmlDocument::parse (audioSetup).get());
    settings.setValue ("shouldMuteInput", true);
    settings.saveIfNeeded();
    juce::MemoryBlock bytes;
    settings.getFile().loadFileAsData (bytes);
    settings.getFile().deleteFile();
    return { name, bytes };
}

std::vector<Seed> seeds()
{
    return {
        settingsWith ("fresh", [] (VornAudioProcessor&) {}, nullptr),
        settingsWith ("settings-and-alsa", [] (VornAudioProcessor& v) { setKnownSettings (v); },
                      "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"default\" audioInputDeviceName=\"default\" "
                      "audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"256\" audioDeviceInChans=\"11\" audioDeviceOutChans=\"11\"/>"),
        settingsWith ("jack", [] (VornAudioProcessor& v) { v.switchToSlot (1); },
                      "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\"/>"),
    };
}

[[maybe_unused]] const bool registered = addTarget ({ "standalone_settings", run, seeds });
} // namespace
