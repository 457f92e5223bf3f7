#include "RunningApp.h"
#include "processor/VornAudioProcessor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>

using namespace vorn;

// The Standalone app in a JACK graph, end to end: a private JACK server on
// its dummy driver, the app set to JACK through the settings file it keeps,
// a fixed stereo file played into its inputs and its outputs recorded, bit
// for bit what vorn-render makes of the same file.
namespace
{
constexpr auto sampleRate = 48000;
constexpr auto period = 256;

juce::File scratchFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("vorn-jack-test-" + juce::String (getpid()));
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

/** jackd on its dummy driver under a name of its own, in sync mode (each
    cycle waits for the whole graph), so the test neither meets nor disturbs
    another server. */
class JackServer
{
public:
    JackServer (const std::string& serverName, const juce::File& log) : name (serverName)
    {
        pid = fork();
        if (pid == 0)
        {
            const auto fd = open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2 (fd, STDOUT_FILENO);
            dup2 (fd, STDERR_FILENO);
            const auto rate = std::to_string (sampleRate), frames = std::to_string (period);
            execlp ("jackd", "jackd", "-n", name.c_str(), "-S", "--no-realtime",
                    "-d", "dummy", "-r", rate.c_str(), "-p", frames.c_str(), static_cast<char*> (nullptr));
            _exit (127);
        }
    }

    ~JackServer()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    /** A client of this server, once it accepts one (within 10 s), or null. */
    jack_client_t* connect (const char* clientName) const
    {
        for (auto i = 0; i < 100; ++i)
        {
            jack_status_t status {};
            if (auto* client = jack_client_open (clientName, static_cast<jack_options_t> (JackNoStartServer | JackServerName), &status, name.c_str()))
                return client;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        return nullptr;
    }

    const std::string name;

private:
    pid_t pid = -1;
};

/** Vorn's processor state with Skimming at 100 % and Output at -6 dB, as the
    app would have saved it. */
juce::String savedStateAtFullSkimmingAndMinusSixDecibels()
{
    VornAudioProcessor processor;
    processor.parameters.getParameter ("DryWetParam")->setValueNotifyingHost (1.0f);
    auto* output = processor.parameters.getParameter ("MasterGainParam");
    output->setValueNotifyingHost (output->convertTo0to1 (-6.0f));
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state.toBase64Encoding();
}

/** The settings file the app reads when it starts (~/.config/Vorn.settings):
    JACK at the server's rate and period, both channels in and out of the
    dummy driver's "system" ports, the input not muted, and the state above. */
void writeAppSettings (const juce::File& home)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vorn";
    options.filenameSuffix = ".settings";
    options.folderName = home.getChildFile (".config").getFullPathName();
    juce::PropertiesFile settings (options);

    juce::XmlElement audioSetup ("DEVICESETUP");
    audioSetup.setAttribute ("deviceType", "JACK");
    audioSetup.setAttribute ("audioOutputDeviceName", "system");
    audioSetup.setAttribute ("audioInputDeviceName", "system");
    audioSetup.setAttribute ("audioDeviceRate", sampleRate);
    audioSetup.setAttribute ("audioDeviceBufferSize", period);
    audioSetup.setAttribute ("audioDeviceInChans", "11");
    audioSetup.setAttribute ("audioDeviceOutChans", "11");
    settings.setValue ("audioSetup", &audioSetup);
    settings.setValue ("shouldMuteInput", false);
    settings.setValue ("filterState", savedStateAtFullSkimmingAndMinusSixDecibels());
    ASSERT_TRUE (settings.save());
}

/** A second and a half of noise over a low sine, louder at the start: not a
    whole number of periods long, and with no silent first sample. */
juce::AudioBuffer<float> fixedStereoInput()
{
    juce::Random random (2026);
    juce::AudioBuffer<float> input (2, sampleRate * 3 / 2);
    for (auto c = 0; c < 2; ++c)
        for (auto i = 0; i < input.getNumSamples(); ++i)
        {
            const auto sine = 0.4f * std::sin (juce::MathConstants<float>::twoPi * 90.0f * static_cast<float> (i + 17 * c) / sampleRate);
            input.setSample (c, i, sine + 0.25f * (random.nextFloat() * 2.0f - 1.0f));
        }
    return input;
}

void writeWav (const juce::AudioBuffer<float>& audio, const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** Two JACK clients around the app: one plays the input into Vorn's inputs,
    the other records Vorn's outputs from before the first played sample.
    Each notes the graph's frame time of its cycles, which lines the
    recording up with what was played. */
class PlayerAndRecorder
{
public:
    PlayerAndRecorder (const JackServer& server, const juce::AudioBuffer<float>& inputToPlay)
        : input (inputToPlay), recording (2, inputToPlay.getNumSamples() + 256 * period)
    {
        recording.clear();
        player = server.connect ("vorn-test-player");
        recorder = server.connect ("vorn-test-recorder");
        if (player == nullptr || recorder == nullptr)
            return;

        for (auto c = 0; c < 2; ++c)
        {
            const auto name = std::to_string (c + 1);
            playerPorts[c] = jack_port_register (player, ("out_" + name).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            recorderPorts[c] = jack_port_register (recorder, ("in_" + name).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        jack_set_process_callback (player, [] (jack_nframes_t n, void* self) { return static_cast<PlayerAndRecorder*> (self)->play (n); }, this);
        jack_set_process_callback (recorder, [] (jack_nframes_t n, void* self) { return static_cast<PlayerAndRecorder*> (self)->record (n); }, this);
        jack_set_xrun_callback (recorder, [] (void* self) { ++static_cast<PlayerAndRecorder*> (self)->xruns; return 0; }, this);
        activated = jack_activate (player) == 0 && jack_activate (recorder) == 0;
    }

    ~PlayerAndRecorder()
    {
        for (auto* client : { player, recorder })
            if (client != nullptr)
                jack_client_close (client);
    }

    bool isReady() const { return activated; }

    /** Connects the players' outputs to the app's inputs, instead of the
        dummy driver's capture ports, and the app's outputs to the recorder. */
    bool wireUpTo (const std::string& app)
    {
        auto ok = true;
        for (auto c = 0; c < 2; ++c)
        {
            const auto channel = std::to_string (c + 1);
            jack_disconnect (player, ("system:capture_" + channel).c_str(), (app + ":in_" + channel).c_str());
            ok = ok && jack_connect (player, jack_port_name (playerPorts[c]), (app + ":in_" + channel).c_str()) == 0;
            ok = ok && jack_connect (recorder, (app + ":out_" + channel).c_str(), jack_port_name (recorderPorts[c])) == 0;
        }
        return ok;
    }

    /** Records, then plays the input once, and returns when the recording is full (or after 20 s). */
    bool playAndRecord()
    {
        recordingStarted = true;
        for (auto i = 0; i < 200 && ! recordingFull; ++i)
        {
            if (recordedFrames > 8 * period)
                playing = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        return recordingFull;
    }

    /** The recording from the cycle the first sample was played in, moved on by the given latency. */
    juce::AudioBuffer<float> recordedFromFirstPlayedSample (int latency) const
    {
        const auto start = static_cast<int> (firstPlayedFrame - firstRecordedFrame) + latency;
        juce::AudioBuffer<float> aligned (2, input.getNumSamples());
        for (auto c = 0; c < 2; ++c)
            aligned.copyFrom (c, 0, recording, c, start, aligned.getNumSamples());
        return aligned;
    }

    /** The largest latency JACK reports from the app's outputs to the recorder. */
    int reportedLatency() const
    {
        jack_latency_range_t range {};
        auto latency = 0;
        for (auto* port : recorderPorts)
        {
            jack_port_get_latency_range (port, JackCaptureLatency, &range);
            latency = std::max (latency, static_cast<int> (range.max));
        }
        return latency;
    }

    std::atomic<int> xruns { 0 };

private:
    int play (jack_nframes_t frames)
    {
        float* out[2] { static_cast<float*> (jack_port_get_buffer (playerPorts[0], frames)),
                        static_cast<float*> (jack_port_get_buffer (playerPorts[1], frames)) };
        for (auto* channel : out)
            std::fill (channel, channel + frames, 0.0f);

        if (! playing)
            return 0;
        if (playedFrames == 0)
            firstPlayedFrame = jack_last_frame_time (player);

        const auto count = std::min (static_cast<int> (frames), input.getNumSamples() - playedFrames);
        for (auto c = 0; c < 2 && count > 0; ++c)
            std::memcpy (out[c], input.getReadPointer (c, playedFrames), sizeof (float) * static_cast<size_t> (count));
        playedFrames += std::max (count, 0);
        return 0;
    }

    int record (jack_nframes_t frames)
    {
        if (! recordingStarted || recordingFull)
            return 0;
        if (recordedFrames == 0)
            firstRecordedFrame = jack_last_frame_time (recorder);

        const auto count = std::min (static_cast<int> (frames), recording.getNumSamples() - recordedFrames);
        for (auto c = 0; c < 2; ++c)
            std::memcpy (recording.getWritePointer (c, recordedFrames), jack_port_get_buffer (recorderPorts[c], frames), sizeof (float) * static_cast<size_t> (count));
        recordedFrames += count;
        recordingFull = recordedFrames == recording.getNumSamples();
        return 0;
    }

    const juce::AudioBuffer<float>& input;
    juce::AudioBuffer<float> recording;
    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* playerPorts[2] {};
    jack_port_t* recorderPorts[2] {};
    bool activated = false;

    std::atomic<bool> recordingStarted { false }, playing { false }, recordingFull { false };
    std::atomic<int> recordedFrames { 0 };
    int playedFrames = 0;
    std::atomic<jack_nframes_t> firstRecordedFrame { 0 }, firstPlayedFrame { 0 };
};

bool appHasPorts (jack_client_t* client, const std::string& app)
{
    for (auto i = 0; i < 200; ++i)
    {
        if (jack_port_by_name (client, (app + ":in_2").c_str()) != nullptr && jack_port_by_name (client, (app + ":out_2").c_str()) != nullptr)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return false;
}

bool appPortsAreGone (jack_client_t* client, const std::string& app)
{
    const auto** ports = jack_get_ports (client, (app + ":").c_str(), nullptr, 0);
    const auto gone = ports == nullptr || ports[0] == nullptr;
    jack_free (ports);
    return gone;
}

/** The first frame at which two stereo buffers differ, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (auto i = 0; i < a.getNumSamples(); ++i)
        for (auto c = 0; c < 2; ++c)
            if (std::memcmp (a.getReadPointer (c, i), b.getReadPointer (c, i), sizeof (float)) != 0)
                return i;
    return -1;
}

TEST (StandaloneJack, PlaysAFileThroughJackBitForBitAsVornRenderDoes)
{
    const auto folder = scratchFolder();
    const auto home = folder.getChildFile ("home");
    writeAppSettings (home);

    const auto input = fixedStereoInput();
    writeWav (input, folder.getChildFile ("in.wav"));
    juce::ChildProcess render;
    ASSERT_TRUE (render.start (juce::StringArray { VORN_RENDER_PATH, folder.getChildFile ("in.wav").getFullPathName(), folder.getChildFile ("rendered.wav").getFullPathName(),
                                                   "--skimming", "100", "--output", "-6", "--block", juce::String (period), "--bits", "32" }));
    ASSERT_TRUE (render.waitForProcessToFinish (60000));
    const auto rendered = readWav (folder.getChildFile ("rendered.wav"));
    ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());

    const JackServer server ("vorn-test-" + std::to_string (getpid()), folder.getChildFile ("jackd.log"));
    auto* watcher = server.connect ("vorn-test-watcher");
    ASSERT_NE (watcher, nullptr) << "jackd did not start: " << folder.getChildFile ("jackd.log").loadFileAsString();
    ASSERT_EQ (jack_get_sample_rate (watcher), static_cast<jack_nframes_t> (sampleRate));
    ASSERT_EQ (jack_get_buffer_size (watcher), static_cast<jack_nframes_t> (period));

    {
        RunningApp app ({ { "HOME", home.getFullPathName().toStdString() }, { "JACK_DEFAULT_SERVER", server.name } });
        const auto window = app.waitForWindow();
        ASSERT_FALSE (window.empty()) << "no window appeared";
        ASSERT_TRUE (appHasPorts (watcher, "Vorn")) << "the app opened no JACK ports";

        PlayerAndRecorder clients (server, input);
        ASSERT_TRUE (clients.isReady());
        ASSERT_TRUE (clients.wireUpTo ("Vorn"));
        ASSERT_TRUE (clients.playAndRecord()) << "the recording did not fill";

        const auto latency = clients.reportedLatency();
        std::printf ("JACK period %d frames at %d Hz; latency reported from the app's outputs to the recorder: %d frames; xruns: %d\n",
                     period, sampleRate, latency, clients.xruns.load());
        const auto recorded = clients.recordedFromFirstPlayedSample (latency);
        const auto difference = firstDifference (recorded, rendered);
        EXPECT_EQ (difference, -1) << "the recording parts from vorn-render's file at frame " << difference
                                   << " (xruns: " << clients.xruns.load() << ")";

        const auto geometry = RunningApp::geometryOf (window);
        ASSERT_TRUE (geometry.has_value());
        RunningApp::clickCloseButton (*geometry);
        const auto status = app.waitForExit();
        ASSERT_TRUE (status.has_value()) << "still running after its close button was clicked";
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << "wait status " << *status;
        EXPECT_TRUE (appPortsAreGone (watcher, "Vorn")) << "the app left its ports behind";
    }

    jack_client_close (watcher);
    folder.deleteRecursively();
}
} // namespace
