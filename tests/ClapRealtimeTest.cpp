#include "ClapHost.h"
#include "RealtimeWatch.h"

#include <gtest/gtest.h>

#include <random>

// Counts the heap allocations and mutex locks in the built CLAP's process
// calls, parameter events included: what the audio thread of a CLAP host
// runs. A parameter event reaches the processor as the framework's own
// wrappers deliver automation: the parameter's listeners are told on the
// audio thread, under the framework's listener-list locks (the parameter's
// and the value tree state's), which the message thread takes only to add or
// remove a listener. Those two per changed parameter are all there may be.
namespace
{
struct ClapBlockCase
{
    double rate;
    uint32_t blockSize;
    bool withEvents;
};

std::ostream& operator<< (std::ostream& os, const ClapBlockCase& c)
{
    return os << c.rate << " Hz, " << c.blockSize << (c.withEvents ? ", events" : "");
}

class ClapRealtimeTest : public testing::TestWithParam<ClapBlockCase> {};

TEST_P (ClapRealtimeTest, ProcessCallAllocatesAndLocksNothingAfterWarmUp)
{
    const auto& c = GetParam();
    ClapHost host;
    ASSERT_TRUE (host.isLoaded()) << host.loadError();
    auto vorn = host.createInstance();
    ASSERT_NE (vorn, nullptr);
    ASSERT_TRUE (vorn->activate (c.rate, c.blockSize));

    const auto ids = vorn->parameterIds();
    std::vector<std::vector<float>> in (2, std::vector<float> (c.blockSize)), out = in;
    std::vector<float*> inputs { in[0].data(), in[1].data() }, outputs { out[0].data(), out[1].data() };
    std::vector<clap_event_param_value> events;
    events.reserve (2);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::uniform_real_distribution<double> anyValue (0.0, 1.0);

    const auto processBlock = [&]
    {
        for (auto& channel : in)
            for (auto& sample : channel)
                sample = noise (random);
        events.clear();
        if (c.withEvents)
        {
            events.push_back (vorn->event (ids.at ("Skimming"), anyValue (random)));
            events.push_back (vorn->event (ids.at ("Output"), anyValue (random)));
        }
        return RealtimeWatch::count ([&] { vorn->processBlock (inputs, outputs, c.blockSize, events); });
    };

    for (auto block = 0; block < 4; ++block)
        processBlock();

    for (auto block = 0; block < 16; ++block)
    {
        const auto counts = processBlock();
        EXPECT_EQ (counts.allocations, 0) << "block " << block;
        EXPECT_LE (counts.mutexLocks, 2 * static_cast<int> (events.size())) << "block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P (Blocks, ClapRealtimeTest, testing::Values (
    ClapBlockCase { 44100.0, 64, false },
    ClapBlockCase { 48000.0, 256, true },
    ClapBlockCase { 96000.0, 4096, true }));
} // namespace
