// The state a CLAP host hands the built plug-in (the input is the stream its
// state load reads), and text typed into a CLAP host's parameter field (the
// input up to its first zero byte).
#include "ClapHost.h"
#include "FuzzTarget.h"

#include <cmath>
#include <cstring>

namespace
{
using namespace vorn::fuzz;

/** The host and its instance, made once; a replay ends them before the
    framework shuts down, a fuzzer keeps them to the end. */
struct Loaded
{
    std::unique_ptr<ClapHost> host;
    std::unique_ptr<ClapHost::Instance> instance;
};

// The holder is allocated once and never deleted, so no static destructor touches the plug-in at
// exit; unload empties it instead.
Loaded& loaded()
{
    static auto* const held = new Loaded();
    return *held;
}

// On the first call this creates the host and instance, aborting with the host's load error if
// loading fails, and activates the instance at 48 kHz with 64-frame blocks. Later calls return the
// same instance.
ClapHost::Instance& plugin()
{
    auto& held = loaded();
    if (held.instance == nullptr)
    {
        held.host = std::make_unique<ClapHost>();
        if (! held.host->isLoaded())
        {
            std::fprintf (stderr, "%s\n", held.host->loadError().c_str());
            std::abort();
        }
        held.instance = held.host->createInstance();
        held.instance->activate (48000.0, 64);
    }
    return *held.instance;
}

// The instance is reset before the host that created it.
void unload()
{
    loaded().instance.reset();
    loaded().host.reset();
}

// Any index whose get_info fails is skipped.
std::vector<clap_param_info> parameters (const ClapHost::Instance& instance)
{
    std::vector<clap_param_info> infos;
    const auto* params = instance.extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    for (uint32_t i = 0; i < params->count (&instance.plugin()); ++i)
    {
        clap_param_info info {};
        if (params->get_info (&instance.plugin(), i, &info))
            infos.push_back (info);
    }
    return infos;
}

// NaN and infinities fail the check, and both bounds are inclusive.
bool isWithin (double value, const clap_param_info& info) { return std::isfinite (value) && value >= info.min_value && value <= info.max_value; }

// Every input starts from the same settings: each parameter at its default except Skimming, which
// is set to 37 % of its range (for a range of 0 to 100, that is 37).
void setKnownSettings (ClapHost::Instance& instance)
{
    std::vector<std::pair<clap_id, double>> changes;
    for (const auto& info : parameters (instance))
        changes.emplace_back (info.id, std::string (info.name) == "Skimming" ? info.min_value + 0.37 * (info.max_value - info.min_value)
                                                                              : info.default_value);
    instance.flush (changes);
}

// Searches the raw bytes for the text, without its terminating zero.
bool contains (const std::vector<uint8_t>& bytes, const char* text)
{
    const auto* end = reinterpret_cast<const uint8_t*> (text) + std::strlen (text);
    return std::search (bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*> (text), end) != bytes.end();
}

// After any load, every value must lie in range, a save, load and save again must give identical
// bytes, and two channels of constant 0.5 must process to finite samples.
void expectSoundAfterLoad (ClapHost::Instance& instance)
{
    for (const auto& info : parameters (instance))
        VORN_FUZZ_EXPECT (isWithin (instance.value (info.id), info));

    const auto first = instance.saveState();
    VORN_FUZZ_EXPECT (instance.loadState (first));
    VORN_FUZZ_EXPECT (instance.saveState() == first);

    const std::vector<std::vector<float>> noise (2, std::vector<float> (64, 0.5f));
    for (const auto& channel : instance.process (noise, 48000.0, 64))
        for (const auto sample : channel)
            VORN_FUZZ_EXPECT (std::isfinite (sample));
}

// Only texts the plug-in accepts are range-checked; a refused parse passes.
void expectTextParsedInRange (ClapHost::Instance& instance, const std::string& text)
{
    for (const auto& info : parameters (instance))
    {
        double value = 0;
        if (instance.parse (info.id, text, value))
            VORN_FUZZ_EXPECT (isWithin (value, info));
    }
}

void run (const std::uint8_t* data, std::size_t size)
{
    auto& instance = plugin();
    setKnownSettings (instance);
    const auto before = instance.saveState();

    const std::vector<uint8_t> stream (data, data + size);
    // The result is checked only when the marker is absent; with the marker present, a load may
    // either succeed or fail.
    const auto loaded = instance.loadState (stream);

    // What holds no Vorn tree is refused, and changes nothing.
    if (! contains (stream, "OKUVORNSETTINGS"))
    {
        VORN_FUZZ_EXPECT (! loaded);
        VORN_FUZZ_EXPECT (instance.saveState() == before);
    }
    expectSoundAfterLoad (instance);
    // The same bytes are used again as parameter text, cut at the first zero byte; strnlen never
    // reads past size.
    expectTextParsedInRange (instance, std::string (reinterpret_cast<const char*> (data), strnlen (reinterpret_cast<const char*> (data), size)));
}

// Each seed is a real saved state with every parameter at its minimum except Skimming, which sits
// at the given fraction of its range.
Seed stateAfter (const char* name, double skimmingFraction)
{
    auto& instance = plugin();
    std::vector<std::pair<clap_id, double>> changes;
    for (const auto& info : parameters (instance))
        changes.emplace_back (info.id, std::string (info.name) == "Skimming" ? info.min_value + skimmingFraction * (info.max_value - info.min_value)
                                                                              : info.min_value);
    instance.flush (changes);
    const auto bytes = instance.saveState();
    return { name, juce::MemoryBlock (bytes.data(), bytes.size()) };
}

std::vector<Seed> seeds()
{
    return { stateAfter ("settings", 0.37), stateAfter ("extremes", 0.0),
             { "text-percent", juce::MemoryBlock ("37 %", 4) }, { "text-decibels", juce::MemoryBlock ("-6.5 dB", 7) } };
}

// prepare loads the plug-in before the first input, so its allocations are not counted against any
// input; unload serves as release.
[[maybe_unused]] const bool registered = addTarget ({ "clap_state", run, seeds, [] { plugin(); }, unload });
} // namespace
