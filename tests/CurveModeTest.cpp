/*
 * Checks how the curve mode is saved, restored and switched. savedXml and restoreXml round-trip a
 * processor's state through JUCE's binary XML, so a test can read or edit the "curve" attribute
 * and feed it back. The state tests require three things: Analog is written as an attribute and
 * heard at once after a restore, Classic leaves the state exactly as a fresh processor writes it,
 * and the mode stays outside the parameters and slots. The switch tests render the same material
 * in each mode alone and switched at a block boundary. The switched output must follow the
 * outgoing curve untouched, then fade into the incoming one without a click.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

using namespace vorn;

using namespace processor_test;

namespace
{
// Reads the state bytes getStateInformation writes and parses them back, giving the element a host
// would store.
std::unique_ptr<juce::XmlElement> savedXml (VornAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

// Packs the element into the binary form getXmlFromBinary reads and hands it to
// setStateInformation, as a host restoring a session would.
void restoreXml (VornAudioProcessor& processor, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

TEST (CurveModeState, AnalogIsSavedWithTheStateAndHeardAtOnceWhenAHostRestoresIt)
{
    VornAudioProcessor saved;
    saved.setCurveMode (CurveMode::analog);
    const auto xml = savedXml (saved);
    EXPECT_EQ (xml->getStringAttribute ("curve"), "analog");

    VornAudioProcessor restored;
    restoreXml (restored, *xml);
    EXPECT_EQ (restored.getCurveMode(), CurveMode::analog);

    // The restore came before any preparation, so the first prepare already plays Analog with no
    // passage from Classic.
    restored.prepareToPlay (48000.0, 512);
    EXPECT_EQ (restored.getCurve().getHeardMode(), CurveMode::analog);
    EXPECT_FALSE (restored.getCurve().isSwitching());
}

TEST (CurveModeState, AStateRestoredAfterPreparationButBeforeAudioIsHeardAtOnce)
{
    // Some hosts prepare a plug-in, then restore the session, then play:
    // there is no audio yet to pass smoothly from.
    VornAudioProcessor saved;
    saved.setCurveMode (CurveMode::analog);

    VornAudioProcessor restored;
    // Prepared first, restored second: with no audio processed yet, the first block must already
    // be Analog and nothing may be switching.
    restored.prepareToPlay (48000.0, 512);
    restoreXml (restored, *savedXml (saved));

    auto block = noise (2, 512, 5);
    process (restored, block);
    EXPECT_EQ (restored.getCurve().getHeardMode(), CurveMode::analog);
    EXPECT_FALSE (restored.getCurve().isSwitching());
}

TEST (CurveModeState, ClassicLeavesTheStateAsItWasBeforeThereWereModes)
{
    VornAudioProcessor fresh;
    VornAudioProcessor processor;
    processor.setCurveMode (CurveMode::analog);
    processor.setCurveMode (CurveMode::classic);

    // Going back to Classic removes the attribute; isEquivalentTo with false also requires the
    // attributes in the same order as a fresh processor's.
    EXPECT_FALSE (savedXml (processor)->hasAttribute ("curve"));
    EXPECT_TRUE (savedXml (processor)->isEquivalentTo (savedXml (fresh).get(), false));
}

struct LoadedModeCase
{
    const char* name;
    const char* stored; // nullptr: no attribute, as in states from before the modes
    CurveMode expected;
};

std::ostream& operator<< (std::ostream& os, const LoadedModeCase& c) { return os << c.name; }

class CurveModeLoadTest : public testing::TestWithParam<LoadedModeCase>
{};

TEST_P (CurveModeLoadTest, AStateSetsTheModeWhateverTheModeBefore)
{
    const auto& c = GetParam();
    // Each stored value is loaded over both prior modes, so a state without the attribute must
    // turn Analog back into Classic rather than leave it.
    for (const auto before : { CurveMode::classic, CurveMode::analog })
    {
        VornAudioProcessor source;
        // The output is set to -6 dB so the test can tell the rest of the state was read along
        // with the mode.
        setOutputDb (source, -6.0f);
        auto xml = savedXml (source);
        if (c.stored != nullptr)
            xml->setAttribute ("curve", c.stored);

        VornAudioProcessor processor;
        processor.setCurveMode (before);
        restoreXml (processor, *xml);

        EXPECT_EQ (processor.getCurveMode(), c.expected);
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("MasterGainParam")->load(), -6.0f) << "the rest of the state loads";
    }
}

// old_state carries no attribute and must load as Classic.
INSTANTIATE_TEST_SUITE_P (States, CurveModeLoadTest, testing::Values (LoadedModeCase { "old_state", nullptr, CurveMode::classic }, LoadedModeCase { "classic", "classic", CurveMode::classic }, LoadedModeCase { "analog", "analog", CurveMode::analog }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (CurveModeState, IsNeitherAParameterNorPartOfASlot)
{
    VornAudioProcessor processor;
    // Exactly two parameters: a mode exposed as a parameter would raise this count.
    EXPECT_EQ (processor.getParameters().size(), 2);

    processor.setCurveMode (CurveMode::analog);
    // The mode set before a slot switch survives it, in both directions.
    processor.switchToSlot (1);
    EXPECT_EQ (processor.getCurveMode(), CurveMode::analog);
    processor.setCurveMode (CurveMode::classic);
    processor.switchToSlot (0);
    EXPECT_EQ (processor.getCurveMode(), CurveMode::classic);
}

//==============================================================================
struct SwitchCase
{
    const char* name;
    CurveMode from;
    std::function<float (int sample)> material;
};

std::ostream& operator<< (std::ostream& os, const SwitchCase& c) { return os << c.name; }

// switchLength is 282 × 256 = 72192 samples, about 1.5 s at 48 kHz; switchAt is 94 blocks of 256,
// so the switch lands at the start of a block.
constexpr double switchRate = 48000.0;
constexpr int switchBlock = 256;
constexpr int switchLength = 282 * 256;
constexpr int switchAt = 24064; // a block boundary, half a second in

/** The material through a processor at Skimming 100 %, in the given mode
    throughout, or switched to the other one at switchAt. */
std::vector<float> render (const SwitchCase& c, CurveMode mode, bool switched)
{
    // Mono layout, so the one channel of samples is the whole signal.
    VornAudioProcessor processor;
    useLayout (processor, juce::AudioChannelSet::mono());
    setSkimming (processor, 1.0f);
    processor.setCurveMode (mode);
    processor.prepareToPlay (switchRate, switchBlock);

    // The input is filled in full before processing, so each of a test's renders starts from the
    // same material.
    std::vector<float> samples (switchLength);
    for (auto i = 0; i < switchLength; ++i)
        samples[static_cast<size_t> (i)] = c.material (i);

    for (auto start = 0; start < switchLength; start += switchBlock)
    {
        // The change is requested just before the block that starts at switchAt, flipping to
        // whichever mode the render did not start in.
        if (switched && start == switchAt)
            processor.setCurveMode (mode == CurveMode::analog ? CurveMode::classic : CurveMode::analog);

        // The AudioBuffer refers to samples rather than copying them, so processing overwrites the
        // input in place and render returns the processed signal.
        float* channels[] { samples.data() + start };
        juce::AudioBuffer<float> block (channels, 1, switchBlock);
        process (processor, block);
    }
    return samples;
}

float peakOf (const std::vector<float>& samples, int from, int to)
{
    float peak = 0.0f;
    for (auto i = from; i < to; ++i)
        peak = std::max (peak, std::abs (samples[static_cast<size_t> (i)]));
    return peak;
}

class CurveModeSwitchTest : public testing::TestWithParam<SwitchCase>
{};

TEST_P (CurveModeSwitchTest, PassesFromOneCurveToTheOtherWithoutAClickOrABurst)
{
    const auto& c = GetParam();
    const auto to = c.from == CurveMode::analog ? CurveMode::classic : CurveMode::analog;
    const auto outgoing = render (c, c.from, false);
    const auto incoming = render (c, to, false);
    // switched starts in c.from, like outgoing, and differs from it only from switchAt on.
    const auto switched = render (c, c.from, true);

    // Both bounds follow SwitchingCurve's own warm-up and fade lengths, so changing those
    // constants moves the checks with them.
    const auto warmUpEnd = switchAt + static_cast<int> (SwitchingCurve::warmUpSeconds * switchRate);
    const auto fadeEnd = warmUpEnd + static_cast<int> (SwitchingCurve::fadeSeconds * switchRate);
    // The peak is taken from switchAt on over both unswitched renders, and every tolerance is 1 %
    // of it, so the bounds scale with the 0.02-level 15 kHz sine as with the 0.5-level 100 Hz one.
    const auto peak = std::max (peakOf (outgoing, switchAt, switchLength), peakOf (incoming, switchAt, switchLength));

    // The outgoing curve is heard, untouched, until the incoming one has warmed up.
    for (auto i = 0; i < warmUpEnd; ++i)
        ASSERT_EQ (switched[static_cast<size_t> (i)], outgoing[static_cast<size_t> (i)]) << "sample " << i;

    // During the crossfade the output stays between the two curves' own, and
    // from its end on it is the incoming curve's, up to what is left of the
    // incoming curve's start from silence.
    auto largestStep = 0.0f, largestOwnStep = 0.0f;
    for (auto i = warmUpEnd; i < switchLength; ++i)
    {
        const auto n = static_cast<size_t> (i);
        const auto low = std::min (outgoing[n], incoming[n]), high = std::max (outgoing[n], incoming[n]);
        EXPECT_GE (switched[n], low - 0.01f * peak) << "sample " << i;
        EXPECT_LE (switched[n], high + 0.01f * peak) << "sample " << i;

        if (i >= fadeEnd)
        {
            EXPECT_NEAR (switched[n], incoming[n], 0.01f * peak) << "sample " << i;
        }

        // i starts at warmUpEnd, which is past switchAt, so n - 1 always indexes inside the
        // vector; the switched step is later compared with the largest step either curve makes on
        // its own over the same span.
        largestStep = std::max (largestStep, std::abs (switched[n] - switched[n - 1]));
        largestOwnStep = std::max ({ largestOwnStep, std::abs (outgoing[n] - outgoing[n - 1]), std::abs (incoming[n] - incoming[n - 1]) });
    }

    // No click: no step from one sample to the next larger than the curves' own.
    EXPECT_LE (largestStep, largestOwnStep * 1.02f + 0.002f * peak);
}

float sine (int i, double frequency, float level)
{
    return level * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / switchRate));
}

// Each sample seeds its own generator from its index, so its value depends on i alone and is the
// same in every render, in the range ±0.3.
float noiseSample (int i)
{
    // A fixed, repeatable white noise.
    juce::Random random (static_cast<juce::int64> (i) * 7919 + 1);
    return 0.3f * (random.nextFloat() * 2.0f - 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Materials, CurveModeSwitchTest, testing::Values (SwitchCase { "classic_to_analog_100Hz", CurveMode::classic, [] (int i) { return sine (i, 100.0, 0.5f); } }, SwitchCase { "analog_to_classic_100Hz", CurveMode::analog, [] (int i) { return sine (i, 100.0, 0.5f); } }, SwitchCase { "classic_to_analog_15kHz", CurveMode::classic, [] (int i) { return sine (i, 15000.0, 0.02f); } }, SwitchCase { "analog_to_classic_15kHz", CurveMode::analog, [] (int i) { return sine (i, 15000.0, 0.02f); } }, SwitchCase { "classic_to_analog_noise", CurveMode::classic, noiseSample }, SwitchCase { "analog_to_classic_noise", CurveMode::analog, noiseSample }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (CurveModeSwitch, ARequestDuringAPassageWaitsForItsEnd)
{
    VornAudioProcessor processor;
    setSkimming (processor, 1.0f);
    processor.prepareToPlay (switchRate, switchBlock);

    // The first block gives the curve audio to pass from, so the request before the second block
    // starts a passage instead of switching at once as in the restore tests.
    auto block = noise (2, switchBlock, 3);
    process (processor, block);
    processor.setCurveMode (CurveMode::analog);
    process (processor, block);
    ASSERT_TRUE (processor.getCurve().isSwitching());

    // Back to Classic before the passage to Analog has ended.
    processor.setCurveMode (CurveMode::classic);
    auto blocks = 0;
    // The Classic request must not cut the passage short: the heard mode first has to reach
    // Analog, within 100 blocks.
    while (processor.getCurve().getHeardMode() != CurveMode::analog && blocks++ < 100)
        process (processor, block);
    EXPECT_EQ (processor.getCurve().getHeardMode(), CurveMode::analog);

    // blocks carries over from the first loop, so this one gets up to about 100 more blocks to
    // pass back to Classic, after which nothing may still be switching.
    while (processor.getCurve().getHeardMode() != CurveMode::classic && blocks++ < 200)
        process (processor, block);
    EXPECT_EQ (processor.getCurve().getHeardMode(), CurveMode::classic);
    EXPECT_FALSE (processor.getCurve().isSwitching());
}
} // namespace
