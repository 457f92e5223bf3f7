/*
 * Loads a CLAP binary with JUCE's DynamicLibrary, checks and initialises its clap_entry, fetches
 * the plug-in factory, and hosts instances of the factory's first plug-in on one thread that plays
 * both the main and the audio thread's parts. Each Instance builds a clap_host whose host_data
 * points back at it, so the static callbacks reach it through from() and record what the plug-in
 * asks for: restarts, callbacks, rescans, resizes, timers and file descriptors. process() cuts
 * planar audio into blocks, turns ParameterChanges into events and passes each block to
 * processBlock, which wraps buffers and events in a clap_process. The thread-local inProcessCall
 * flag is what the plug-in's thread check sees.
 */
#include "ClapHost.h"

#if ! JUCE_WINDOWS
 #include <poll.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Whether the host's one thread is in a process call: the thread check the
// plug-in may ask for.
thread_local bool inProcessCall = false;

// Adapts a vector of param-value events to clap_input_events: ctx points at an EventList, and size
// and get read the vector through it, so the vector must live until the process or flush call that
// receives it returns.
struct EventList
{
    // Not owned: it points at the caller's vector.
    const std::vector<clap_event_param_value>* events;

    static uint32_t size (const clap_input_events* list)
    {
        return static_cast<uint32_t> (static_cast<const EventList*> (list->ctx)->events->size());
    }

    static const clap_event_header* get (const clap_input_events* list, uint32_t index)
    {
        // Returns the address of the element's header, its first member, so the plug-in can read
        // the whole clap_event_param_value from it once it has checked the type.
        return &(*static_cast<const EventList*> (list->ctx)->events)[index].header;
    }
};

// Events the plug-in pushes out are dropped but reported as accepted, so the plug-in never sees a
// failed push.
bool discardEvent (const clap_output_events*, const clap_event_header*) { return true; }

const clap_output_events noOutputEvents { nullptr, &discardEvent };

// The memory behind both clap_ostream and clap_istream: write appends at the end, and read
// consumes from position, which only grows.
struct ByteStream
{
    std::vector<uint8_t> bytes;
    size_t position = 0;

    // Always takes all size bytes and reports every one of them written, so a plug-in never sees a
    // short write.
    static int64_t write (const clap_ostream* stream, const void* buffer, uint64_t size)
    {
        auto& self = *static_cast<ByteStream*> (stream->ctx);
        const auto* first = static_cast<const uint8_t*> (buffer);
        self.bytes.insert (self.bytes.end(), first, first + size);
        return static_cast<int64_t> (size);
    }

    static int64_t read (const clap_istream* stream, void* buffer, uint64_t size)
    {
        auto& self = *static_cast<ByteStream*> (stream->ctx);
        // Reads at most what is left: with 10 bytes held, position 8 and a request for 4, count is
        // 2; once at the end it is 0, which a CLAP stream reader takes as end of stream.
        const auto count = static_cast<size_t> (std::min<uint64_t> (size, self.bytes.size() - self.position));
        if (count > 0)
            std::memcpy (buffer, self.bytes.data() + self.position, count);
        self.position += count;
        return static_cast<int64_t> (count);
    }
};
} // namespace

// Time 0 puts the change at the start of the block; -1 in note_id, port_index, channel and key is
// CLAP's wildcard, so the change applies to the whole parameter and not to one note.
clap_event_param_value parameterEvent (clap_id id, double value, void* cookie)
{
    clap_event_param_value event {};
    event.header = { sizeof (clap_event_param_value), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.cookie = cookie;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return event;
}

//==============================================================================
std::string ClapHost::binary()
{
    // The environment variable, when set, overrides the path built in at compile time.
    if (const auto* hosted = std::getenv ("VORN_HOSTED_CLAP"))
        return hosted;
    return VORN_CLAP_BINARY;
}

// Each failure stores a message in error and leaves factory null, so isLoaded() is false and
// loadError() says why.
ClapHost::ClapHost (const std::string& path)
{
    if (! library.open (path))
    {
        error = "cannot load " + path;
        return;
    }

    entry = static_cast<const clap_plugin_entry*> (library.getFunction ("clap_entry"));
    // The version is checked before init, and init runs only for a compatible entry.
    if (entry == nullptr || ! clap_version_is_compatible (entry->clap_version) || ! entry->init (path.c_str()))
    {
        error = "no compatible clap_entry, or its init failed";
        // Cleared so the destructor does not call deinit for an entry whose init failed or never
        // ran.
        entry = nullptr;
        return;
    }

    factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr)
        error = "no plug-in factory";
}

ClapHost::~ClapHost()
{
    // deinit runs only after a successful init; instances made from the factory are to be
    // destroyed before this.
    if (entry != nullptr)
        entry->deinit();
}

std::unique_ptr<ClapHost::Instance> ClapHost::createInstance()
{
    auto instance = std::make_unique<Instance> (*factory);
    // A plug-in without plugin_data is treated as not created and yields null; other creation
    // failures abort inside Instance.
    return instance->plugin().plugin_data != nullptr ? std::move (instance) : nullptr;
}

//==============================================================================
ClapHost::Instance::Instance (const clap_plugin_factory& factory)
{
    // host_data is this, which is how from() recovers the Instance in every callback;
    // request_restart and request_callback only count, and request_process is ignored.
    host = { CLAP_VERSION_INIT, this, "Vorn's test host", "OKU Laboratories", "", "1.0",
             &getExtension,
             [] (const clap_host* h) { ++from (h).restartRequests; },
             [] (const clap_host*) {},
             [] (const clap_host* h) { ++from (h).callbackRequests; } };

    // Always the descriptor at index 0, whatever the factory's count.
    const auto* descriptor = factory.get_plugin_descriptor (&factory, 0);
    instance = factory.create_plugin (&factory, &host, descriptor->id);
    if (instance == nullptr)
        std::abort();
    // Marks the span of the plug-in's own init, so getExtension can record whether the plug-in
    // answers for its extensions while init is still running.
    initialising = true;
    if (! instance->init (instance))
        std::abort();
    initialising = false;
}

ClapHost::Instance::~Instance()
{
    deactivate();
    instance->destroy (instance);
}

const void* ClapHost::Instance::getExtension (const clap_host* h, const char* id)
{
    // A host may ask the plug-in for its extensions while it initialises.
    if (auto& self = from (h); self.initialising)
    {
        // |= keeps a true answer once seen, across every extension query the plug-in makes during
        // init.
        self.stateAnsweredDuringInit |= self.instance->get_extension (self.instance, CLAP_EXT_STATE) != nullptr;
        self.paramsAnsweredDuringInit |= self.instance->get_extension (self.instance, CLAP_EXT_PARAMS) != nullptr;
    }

    // With one thread for both roles, a call counts as the audio thread's only inside a process
    // call and as the main thread's everywhere else.
    static const clap_host_thread_check threadCheck {
        [] (const clap_host*) { return ! inProcessCall; },
        [] (const clap_host*) { return inProcessCall; }
    };
    // Timer ids start at 1 and rise; the period is stored but runMainThreadTasks fires every timer
    // on each of its calls.
    static const clap_host_timer_support timerSupport {
        [] (const clap_host* h, uint32_t periodMs, clap_id* timerId)
        {
            auto& self = from (h);
            *timerId = self.nextTimerId++;
            self.timers.push_back ({ *timerId, periodMs });
            return true;
        },
        [] (const clap_host* h, clap_id timerId)
        {
            auto& timers = from (h).timers;
            // Removes every timer with that id and reports success even for an unknown id.
            timers.erase (std::remove_if (timers.begin(), timers.end(), [timerId] (const Timer& t) { return t.id == timerId; }), timers.end());
            return true;
        }
    };
    // The flags are dropped: runMainThreadTasks polls each fd only for reading, and unregistering
    // removes every copy of the fd.
    static const clap_host_posix_fd_support fdSupport {
        [] (const clap_host* h, int fd, clap_posix_fd_flags_t) { from (h).fds.push_back (fd); return true; },
        [] (const clap_host*, int, clap_posix_fd_flags_t) { return true; },
        [] (const clap_host* h, int fd)
        {
            auto& fds = from (h).fds;
            fds.erase (std::remove (fds.begin(), fds.end(), fd), fds.end());
            return true;
        }
    };
    // A resize request is counted and its last size kept; the other requests are answered yes or
    // ignored.
    static const clap_host_gui gui {
        [] (const clap_host*) {},
        [] (const clap_host* h, uint32_t width, uint32_t height)
        {
            auto& self = from (h);
            ++self.resizeRequests;
            self.requestedWidth = width;
            self.requestedHeight = height;
            return true;
        },
        [] (const clap_host*) { return true; },
        [] (const clap_host*) { return true; },
        [] (const clap_host*, bool) {}
    };
    // Each rescan's flags are appended for the tests to inspect; clear and request_flush do
    // nothing.
    static const clap_host_params params {
        [] (const clap_host* h, clap_param_rescan_flags flags) { from (h).rescanRequests.push_back (flags); },
        [] (const clap_host*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host*) {}
    };
    static const clap_host_latency latency { [] (const clap_host*) {} };
    static const clap_host_state state { [] (const clap_host*) {} };

    // Ids are compared exactly; any other id gets null, which a plug-in takes as the extension
    // being unsupported.
    if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0) return &threadCheck;
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0) return &timerSupport;
    if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &fdSupport;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0) return &gui;
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0) return &params;
    if (std::strcmp (id, CLAP_EXT_LATENCY) == 0) return &latency;
    if (std::strcmp (id, CLAP_EXT_STATE) == 0) return &state;
    return nullptr;
}

bool ClapHost::Instance::activate (double sampleRate, uint32_t maxFrames)
{
    // Deactivates first, so a second activate at another rate or block size stops processing and
    // starts afresh.
    deactivate();
    active = instance->activate (instance, sampleRate, 1, maxFrames);
    // Kept so process() can tell when the sample rate or the block size needs a new activation.
    activeRate = sampleRate;
    activeMaxFrames = maxFrames;
    return active;
}

void ClapHost::Instance::deactivate()
{
    // stop_processing belongs to the audio thread, so it runs under the flag.
    if (processing)
    {
        // The audio thread's last call.
        inProcessCall = true;
        instance->stop_processing (instance);
        inProcessCall = false;
    }
    processing = false;
    if (active)
        instance->deactivate (instance);
    active = false;
}

clap_process_status ClapHost::Instance::processBlock (std::vector<float*>& inputs, std::vector<float*>& outputs, uint32_t frames,
                                                      const std::vector<clap_event_param_value>& events)
{
    inProcessCall = true;
    // start_processing runs lazily on the first block after activation, already inside the
    // audio-thread flag.
    if (! processing)
        processing = instance->start_processing (instance);

    uint64_t constantInputs = 0;
    // Bit c is set when every sample of channel c equals its first: a stereo pair with a silent
    // right channel gives 0b10. Only 64 channels fit the mask.
    for (size_t c = 0; marksConstantInputs && c < inputs.size(); ++c)
        if (std::all_of (inputs[c], inputs[c] + frames, [first = inputs[c][0]] (float sample) { return sample == first; }))
            constantInputs |= uint64_t { 1 } << c;

    const clap_audio_buffer input { inputs.data(), nullptr, static_cast<uint32_t> (inputs.size()), 0, constantInputs };
    // The output mask starts at 0, so any bit in it after the call was set by the plug-in.
    clap_audio_buffer output { outputs.data(), nullptr, static_cast<uint32_t> (outputs.size()), 0, 0 };
    EventList list { &events };
    const clap_input_events inEvents { &list, &EventList::size, &EventList::get };

    clap_process process {};
    // -1 tells the plug-in no steady sample clock is available.
    process.steady_time = -1;
    process.frames_count = frames;
    process.audio_inputs = &input;
    process.audio_outputs = &output;
    // One port each way, its channel count the number of pointers given.
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = &inEvents;
    process.out_events = &noOutputEvents;

    const auto status = instance->process (instance, &process);
    inProcessCall = false;
    // Read back after the call, since the plug-in writes the output's constant_mask during
    // process.
    lastOutputConstantMask = output.constant_mask;
    return status;
}

std::vector<std::vector<float>> ClapHost::Instance::process (const std::vector<std::vector<float>>& input, double sampleRate,
                                                            uint32_t blockSize, const std::vector<ParameterChange>& changes)
{
    // Reactivates when the plug-in is inactive, the rate differs, or the block is larger than the
    // activated maximum.
    if (! active || activeRate != sampleRate || activeMaxFrames < blockSize)
        activate (sampleRate, blockSize);

    const auto channels = input.size();
    // The first channel's length stands for all channels, so every channel must be as long as the
    // first.
    const auto length = input.front().size();
    std::vector<std::vector<float>> output (channels, std::vector<float> (length));
    // Both scratch blocks hold a full blockSize and their pointers are taken once; a short last
    // block simply passes fewer frames.
    std::vector<std::vector<float>> inBlock (channels, std::vector<float> (blockSize)), outBlock = inBlock;
    std::vector<float*> inputs, outputs;
    for (size_t c = 0; c < channels; ++c)
    {
        inputs.push_back (inBlock[c].data());
        outputs.push_back (outBlock[c].data());
    }

    uint32_t block = 0;
    for (size_t start = 0; start < length; start += blockSize, ++block)
    {
        // With 1000 samples and blocks of 512, block 0 passes 512 frames and block 1 passes 488.
        const auto frames = static_cast<uint32_t> (std::min<size_t> (blockSize, length - start));
        for (size_t c = 0; c < channels; ++c)
            std::copy_n (input[c].begin() + static_cast<std::ptrdiff_t> (start), frames, inBlock[c].begin());

        std::vector<clap_event_param_value> events;
        for (const auto& change : changes)
            if (change.block == block)
                events.push_back (event (change.id, change.value));

        const auto silent = std::all_of (inputs.begin(), inputs.end(), [frames] (const float* samples) {
            return std::all_of (samples, samples + frames, [] (float sample) { return sample == 0.0f; });
        });

        // The plug-in is skipped only when all four hold; the host then writes silence itself and
        // adds no status or mask for that block.
        if (honoursSleep && asleep && silent && events.empty())
        {
            for (auto* samples : outputs)
                std::fill_n (samples, frames, 0.0f);
            ++blocksSlept;
        }
        else
        {
            const auto status = processBlock (inputs, outputs, frames, events);
            // Only a real call updates asleep, so any status other than sleep wakes the plug-in
            // for the next block.
            asleep = status == CLAP_PROCESS_SLEEP;
            statuses.push_back (status);
            outputConstantMasks.push_back (lastOutputConstantMask);
        }

        for (size_t c = 0; c < channels; ++c)
            std::copy_n (outBlock[c].begin(), frames, output[c].begin() + static_cast<std::ptrdiff_t> (start));
    }
    return output;
}

std::map<std::string, clap_id> ClapHost::Instance::parameterIds() const
{
    std::map<std::string, clap_id> ids;
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    // Keyed by name, so the map iterates alphabetically; an entry whose get_info fails is skipped,
    // and a repeated name keeps the last id.
    for (uint32_t i = 0; i < params->count (instance); ++i)
    {
        clap_param_info info {};
        if (params->get_info (instance, i, &info))
            ids[info.name] = info.id;
    }
    return ids;
}

clap_event_param_value ClapHost::Instance::event (clap_id id, double value) const
{
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    // A linear scan finds the cookie the plug-in gave for this id; an unknown id gets a null
    // cookie.
    for (uint32_t i = 0; i < params->count (instance); ++i)
    {
        clap_param_info info {};
        if (params->get_info (instance, i, &info) && info.id == id)
            return parameterEvent (id, value, info.cookie);
    }
    return parameterEvent (id, value, nullptr);
}

double ClapHost::Instance::value (clap_id id) const
{
    // -1 stays when get_value writes nothing; its return value is not checked.
    double result = -1;
    extension<clap_plugin_params> (CLAP_EXT_PARAMS)->get_value (instance, id, &result);
    return result;
}

std::string ClapHost::Instance::text (clap_id id, double value) const
{
    char buffer[256] {};
    if (! extension<clap_plugin_params> (CLAP_EXT_PARAMS)->value_to_text (instance, id, value, buffer, sizeof (buffer)))
        return "(no text)";
    return buffer;
}

bool ClapHost::Instance::parse (clap_id id, const std::string& text, double& value) const
{
    return extension<clap_plugin_params> (CLAP_EXT_PARAMS)->text_to_value (instance, id, text.c_str(), &value);
}

void ClapHost::Instance::flush (const std::vector<std::pair<clap_id, double>>& changes)
{
    std::vector<clap_event_param_value> events;
    for (const auto& [id, value] : changes)
        events.push_back (event (id, value));
    EventList list { &events };
    const clap_input_events inEvents { &list, &EventList::size, &EventList::get };
    // An active plug-in is flushed from the audio thread, between process calls.
    inProcessCall = active;
    extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (instance, &inEvents, &noOutputEvents);
    inProcessCall = false;
}

std::vector<uint8_t> ClapHost::Instance::saveState() const
{
    ByteStream bytes;
    const clap_ostream stream { &bytes, &ByteStream::write };
    if (! extension<clap_plugin_state> (CLAP_EXT_STATE)->save (instance, &stream))
        return {};
    return bytes.bytes;
}

bool ClapHost::Instance::loadState (const std::vector<uint8_t>& state)
{
    // Copies the state into the stream's buffer, read from position 0.
    ByteStream bytes { state };
    const clap_istream stream { &bytes, &ByteStream::read };
    return extension<clap_plugin_state> (CLAP_EXT_STATE)->load (instance, &stream);
}

void ClapHost::Instance::runMainThreadTasks()
{
    if (callbackRequests > 0)
    {
        // Reset before on_main_thread, so a request made during that call is kept for the next
        // run.
        callbackRequests = 0;
        instance->on_main_thread (instance);
    }

    if (const auto* timerExtension = extension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT))
        for (const auto timer : std::vector<Timer> (timers))
            timerExtension->on_timer (instance, timer.id);

#if ! JUCE_WINDOWS
    if (const auto* fdExtension = extension<clap_plugin_posix_fd_support> (CLAP_EXT_POSIX_FD_SUPPORT))
        for (const auto fd : std::vector<int> (fds))
        {
            // A zero timeout makes the poll a non-blocking check; only readability is reported to
            // the plug-in.
            pollfd poll { fd, POLLIN, 0 };
            if (::poll (&poll, 1, 0) > 0)
                fdExtension->on_fd (instance, fd, CLAP_POSIX_FD_READ);
        }
#endif
}
