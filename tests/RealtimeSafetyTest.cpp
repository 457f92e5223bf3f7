/*
 * Runs processBlock under RealtimeWatch and expects no heap allocation and no mutex lock on the
 * calling thread. It covers mono and stereo at three rates, block sizes from 0 up to the prepared
 * size, moving parameters, curve-mode switches and rests on silence. A first test shows that the
 * counters do see one allocation and one lock, and the last test allows allocation only on the
 * first block longer than the prepared size.
 */
#include "ProcessorTestHelpers.h"

#include "RealtimeWatch.h"

#include <gtest/gtest.h>

using namespace vorn;

using namespace processor_test;

namespace
{
RealtimeWatch::Counts processWatched (VornAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    // The MIDI buffer is made outside the counted lambda, so only processBlock is counted.
    return RealtimeWatch::count ([&] { processor.processBlock (buffer, midi); });
}

TEST (RealtimeSafetyCheck, TheCountersSeeAllocationsAndLocks)
{
    juce::CriticalSection lock;
    juce::HeapBlock<float> block;
    const auto counts = RealtimeWatch::count ([&]
    {
        block.malloc (16);
        const juce::ScopedLock sl (lock);
    });

    EXPECT_EQ (counts.allocations, 1);
    EXPECT_EQ (counts.mutexLocks, 1);
}

struct RealtimeCase
{
    int channels;
    double rate;
};

class RealtimeSafetyTest : public testing::TestWithParam<RealtimeCase> {};

TEST_P (RealtimeSafetyTest, ProcessBlockNeitherAllocatesNorLocks)
{
    const auto& c = GetParam();
    constexpr int prepared = 1024;

    VornAudioProcessor processor;
    useLayout (processor, c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    processor.prepareToPlay (c.rate, prepared);

    auto block = 0;
    // Every size is at most the prepared 1024, including 0, 1 and sizes that are not powers of
    // two.
    for (auto size : { 1, 17, 32, 64, 256, 512, 1000, prepared, 0 })
    {
        // Parameter moves between blocks keep the glide and the gain changing.
        setSkimming (processor, (block % 3) * 0.5f);
        setOutputDb (processor, -3.0f * static_cast<float> (block % 4));
        ++block;

        // Seeded by its size and at level 1.5, so samples reach past ±1.
        auto buffer = noise (c.channels, size, size, 1.5f);
        const auto counts = processWatched (processor, buffer);
        EXPECT_EQ (counts.allocations, 0) << size << " samples";
        EXPECT_EQ (counts.mutexLocks, 0) << size << " samples";
    }
}

INSTANTIATE_TEST_SUITE_P (Layouts, RealtimeSafetyTest, testing::Values (
    RealtimeCase { 1, 44100.0 }, RealtimeCase { 2, 44100.0 },
    RealtimeCase { 1, 48000.0 }, RealtimeCase { 2, 48000.0 },
    RealtimeCase { 1, 96000.0 }, RealtimeCase { 2, 96000.0 }));

TEST (RealtimeSafety, SwitchingTheCurveModeNeitherAllocatesNorLocks)
{
    VornAudioProcessor processor;
    setSkimming (processor, 0.5f);
    processor.prepareToPlay (48000.0, 512);

    // Requests now and then, some during a passage, through blocks of every size.
    auto block = 0;
    // Twelve sizes times eight repeats make 96 blocks. A request comes every eleventh block:
    // analog at blocks 0, 22, 44, 66 and 88, classic at 11, 33, 55 and 77.
    for (auto size : { 512, 1, 300, 512, 17, 512, 64, 512, 512, 511, 2, 512 })
    {
        for (auto repeat = 0; repeat < 8; ++repeat, ++block)
        {
            if (block % 11 == 0)
                processor.setCurveMode (block % 22 == 0 ? CurveMode::analog : CurveMode::classic);

            auto buffer = noise (2, size, block);
            const auto counts = processWatched (processor, buffer);
            EXPECT_EQ (counts.allocations, 0) << "block " << block;
            EXPECT_EQ (counts.mutexLocks, 0) << "block " << block;
        }
    }
}

TEST (RealtimeSafety, RestingOnSilenceNeitherAllocatesNorLocks)
{
    VornAudioProcessor processor;
    setSkimming (processor, 0.5f);
    processor.prepareToPlay (48000.0, 512);

    // Sound, silence long enough to rest, one channel silent, a glide during
    // silence and a host's mark: every way into and out of the rest.
    auto resting = 0;
    for (auto block = 0; block < 400; ++block)
    {
        // Five blocks in each hundred carry noise and the rest zero-level noise; block 50 of each
        // hundred gets noise on channel 0 only.
        auto buffer = block % 100 < 5 ? noise (2, 512, block) : noise (2, 512, block, 0.0f);
        if (block % 100 == 50)
            buffer.copyFrom (0, 0, noise (1, 512, block), 0, 0, 512);
        if (block == 250)
            setSkimming (processor, 1.0f);
        if (block > 300)
            processor.setHostSilentInputs (0b11);

        const auto counts = processWatched (processor, buffer);
        EXPECT_EQ (counts.allocations, 0) << "block " << block;
        EXPECT_EQ (counts.mutexLocks, 0) << "block " << block;
        resting += processor.isResting() ? 1 : 0;
    }
    // More than 100 of the 400 blocks must have been resting.
    EXPECT_GT (resting, 100);
}

TEST (RealtimeSafety, LongerBlockAllocatesOnceThenNeverAgain)
{
    VornAudioProcessor processor;
    setSkimming (processor, 0.5f);
    processor.prepareToPlay (48000.0, 256);

    auto longer = noise (2, 2048, 1);
    // Prepared for 256 frames, the first block of 2048 may allocate; no later block up to 2048
    // may.
    EXPECT_GE (processWatched (processor, longer).allocations, 1);

    for (auto size : { 2048, 2048, 256, 1500, 2048 })
    {
        auto buffer = noise (2, size, size);
        EXPECT_EQ (processWatched (processor, buffer).allocations, 0) << size << " samples";
    }
}
} // namespace
