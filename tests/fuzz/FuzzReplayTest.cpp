// Replays every input kept for each target linked into this program: the
// reproducers of faults that fuzzing found (tests/fuzz/reproducers/TARGET),
// and a slice of each corpus with its seeds (tests/fuzz/corpus/TARGET).
#include "FuzzTarget.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vorn::fuzz
{
void reportBroken (const char* condition, const char* file, int line)
{
    throw std::runtime_error (juce::String (file).fromLastOccurrenceOf ("/", false, false).toStdString() + ":" + std::to_string (line)
                              + ": " + condition);
}
} // namespace vorn::fuzz

namespace
{
juce::Array<juce::File> keptInputs (const char* target)
{
    juce::Array<juce::File> inputs;
    const juce::File root (VORN_FUZZ_DATA_DIR);
    for (const auto* folder : { "reproducers", "corpus" })
        inputs.addArray (root.getChildFile (folder).getChildFile (target).findChildFiles (juce::File::findFiles, false));
    inputs.sort();
    return inputs;
}

std::vector<std::string> targetNames()
{
    std::vector<std::string> names;
    for (const auto& target : vorn::fuzz::targets())
        names.push_back (target.name);
    return names;
}

class FuzzReplayTest : public testing::TestWithParam<std::string> {};

TEST_P (FuzzReplayTest, EveryKeptInputKeepsWhatMustHold)
{
    const auto& target = *std::find_if (vorn::fuzz::targets().begin(), vorn::fuzz::targets().end(),
                                        [&] (const auto& t) { return GetParam() == t.name; });
    const auto inputs = keptInputs (target.name);
    ASSERT_FALSE (inputs.isEmpty()) << "no corpus for " << target.name;

    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes)) << input.getFullPathName();
        try
        {
            target.run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        }
        catch (const std::exception& broken)
        {
            ADD_FAILURE() << input.getParentDirectory().getFileName() << "/" << input.getFileName() << ": " << broken.what();
        }
    }
}

// The seeds are made from the code of today: a change to a saved layout
// or a format's framing shows here first.
TEST_P (FuzzReplayTest, TodaysSeedsKeepWhatMustHold)
{
    const auto& target = *std::find_if (vorn::fuzz::targets().begin(), vorn::fuzz::targets().end(),
                                        [&] (const auto& t) { return GetParam() == t.name; });
    for (const auto& seed : target.seeds())
    {
        try
        {
            target.run (static_cast<const std::uint8_t*> (seed.bytes.getData()), seed.bytes.getSize());
        }
        catch (const std::exception& broken)
        {
            ADD_FAILURE() << seed.name << ": " << broken.what();
        }
    }
}

/** Unloads the targets' plug-ins after the last test, while the framework
    is still up. */
struct ReleaseTargets : testing::Environment
{
    void TearDown() override
    {
        for (const auto& target : vorn::fuzz::targets())
            if (target.release != nullptr)
                target.release();
    }
};

[[maybe_unused]] auto* const releaseTargets = testing::AddGlobalTestEnvironment (new ReleaseTargets());

INSTANTIATE_TEST_SUITE_P (Targets, FuzzReplayTest, testing::ValuesIn (targetNames()),
                          [] (const auto& info) { return info.param; });
} // namespace
