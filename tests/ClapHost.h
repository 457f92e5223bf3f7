#pragma once

#include <clap/clap.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

/** A small CLAP host of the suite's own, written against the CLAP headers:
    it loads a built .clap as a host does (the dynamic loader, clap_entry,
    the plug-in factory) and runs instances of its plug-in, from one thread that plays
    both the main and the audio thread's parts. It offers the plug-in the
    host extensions a Linux host has for its editor (timers and file
    descriptors, which run the plug-in's event loop) and records what the
    plug-in asks of it. */
class ClapHost
{
public:
    /** The CLAP under test: this build's, or the one VORN_HOSTED_CLAP names. */
    static std::string binary();

    explicit ClapHost (const std::string& path = binary());
    ~ClapHost();

    ClapHost (const ClapHost&) = delete;
    ClapHost& operator= (const ClapHost&) = delete;

    bool isLoaded() const { return factory != nullptr; }
    const std::string& loadError() const { return error; }
    const clap_plugin_factory& pluginFactory() const { return *factory; }

    struct ParameterChange
    {
        uint32_t block;
        clap_id id;
        double value;
    };

    class Instance;
    /** An initialised instance of the factory's first plug-in. */
    std::unique_ptr<Instance> createInstance();

private:
    juce::DynamicLibrary library;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
    std::string error;
};

class ClapHost::Instance
{
public:
    explicit Instance (const clap_plugin_factory& factory);
    ~Instance();

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    const clap_plugin& plugin() const { return *instance; }

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (instance->get_extension (instance, id));
    }

    bool activate (double sampleRate, uint32_t maxFrames);
    void deactivate();

    /** Runs planar audio through the plug-in in blocks of the given size,
        with the parameter changes sent as events at the start of their
        blocks; the plug-in is activated for it when it is not. */
    std::vector<std::vector<float>> process (const std::vector<std::vector<float>>& input, double sampleRate,
                                             uint32_t blockSize, const std::vector<ParameterChange>& changes = {});

    /** One process call on buffers the caller owns (for the allocation
        watch); returns the plug-in's status. */
    clap_process_status processBlock (std::vector<float*>& inputs, std::vector<float*>& outputs, uint32_t frames,
                                      const std::vector<clap_event_param_value>& events);

    /** The parameters' ids, in the plug-in's order, and their names. */
    std::map<std::string, clap_id> parameterIds() const;
    clap_event_param_value event (clap_id id, double value) const;
    double value (clap_id id) const;
    std::string text (clap_id id, double value) const;
    bool parse (clap_id id, const std::string& text, double& value) const;
    /** Sends the changes through params.flush, as a host does while no
        audio runs. */
    void flush (const std::vector<std::pair<clap_id, double>>& changes);

    std::vector<uint8_t> saveState() const;
    bool loadState (const std::vector<uint8_t>& bytes);

    /** What a host's main thread does between callbacks: the plug-in's
        requested callback, its timers and (on Linux) its file descriptors. */
    void runMainThreadTasks();

    /** As a host that lets a plug-in sleep: after a process call returns
        CLAP_PROCESS_SLEEP, process() stops calling it while the input is
        silent and no events come, and writes silence itself. */
    bool honoursSleep = false;

    /** As a host that marks an input channel whose samples are all the same
        in its constant_mask. */
    bool marksConstantInputs = false;

    /** process(): each call's status and the output's constant_mask after
        it; the blocks a sleeping plug-in was not called for. */
    std::vector<clap_process_status> statuses;
    std::vector<uint64_t> outputConstantMasks;
    int blocksSlept = 0;

    /** The output's constant_mask after the last process call. */
    uint64_t lastOutputConstantMask = 0;

    int restartRequests = 0, callbackRequests = 0, resizeRequests = 0;
    uint32_t requestedWidth = 0, requestedHeight = 0;
    /** The flags of each params.rescan the plug-in asked for. */
    std::vector<clap_param_rescan_flags> rescanRequests;
    /** Whether the plug-in answered for its state and params extensions
        when the host was asked for an extension during the plug-in's init. */
    bool stateAnsweredDuringInit = false, paramsAnsweredDuringInit = false;

private:
    static const void* getExtension (const clap_host* host, const char* id);
    static Instance& from (const clap_host* host) { return *static_cast<Instance*> (host->host_data); }

    struct Timer
    {
        clap_id id;
        uint32_t periodMs;
    };

    clap_host host;
    const clap_plugin* instance = nullptr;
    bool initialising = false, active = false, processing = false, asleep = false;
    double activeRate = 0;
    uint32_t activeMaxFrames = 0;
    std::vector<Timer> timers;
    std::vector<int> fds;
    clap_id nextTimerId = 1;
};

/** A param-value event for a process call or a flush, at the block's start;
    the cookie is the one the plug-in's parameter info gave. */
clap_event_param_value parameterEvent (clap_id id, double value, void* cookie);
