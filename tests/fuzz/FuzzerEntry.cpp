// The libFuzzer program of one target (VORN_FUZZ_TARGET_NAME): the fuzzer
// calls LLVMFuzzerTestOneInput with each input it makes. With the
// environment's VORN_FUZZ_WRITE_SEEDS naming a folder, the program writes
// the target's seeds there and ends instead.
#include "FuzzTarget.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace vorn::fuzz
{
void reportBroken (const char* condition, const char* file, int line)
{
    std::fprintf (stderr, "\n%s:%d: broken after this input: %s\n", file, line, condition);
    std::abort();
}
} // namespace vorn::fuzz

namespace
{
const vorn::fuzz::Target& thisTarget()
{
    for (const auto& target : vorn::fuzz::targets())
        if (juce::String (target.name) == VORN_FUZZ_TARGET_NAME)
            return target;

    std::fprintf (stderr, "no fuzz target %s in this program\n", VORN_FUZZ_TARGET_NAME);
    std::abort();
}

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    for (const auto& seed : thisTarget().seeds())
        if (! folder.getChildFile (seed.name).replaceWithData (seed.bytes.getData(), seed.bytes.getSize()))
            std::_Exit (1);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter trees, the plug-in hosts and the editor's fonts want the
    // framework set up, on the thread that then runs every input. It stays
    // up until the process ends: the targets keep their plug-ins and
    // processors for all inputs, and the framework's own statics are gone
    // by the time a static initialiser's destructor would shut it down.
    static const auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);

    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("VORN_FUZZ_WRITE_SEEDS", {}); folder.isNotEmpty())
    {
        writeSeeds (juce::File (folder));
        std::_Exit (0);
    }

    if (thisTarget().prepare != nullptr)
        thisTarget().prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    thisTarget().run (data, size);
    return 0;
}
