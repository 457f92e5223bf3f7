/*
 * Checks that the section pipeline kernel, on every path this architecture offers, gives exactly
 * what JUCE's IIR filters give. A Cascade holds the same sections three ways: as framework
 * filters, as a written-out scalar reference whose states can be read, and as one kernel for each
 * way of grouping the banks. It runs each block through all of them and compares outputs and
 * states bit for bit. The table test crosses curve and random banks with five signals, one or two
 * channels and many block sizes. A second test feeds NaN and infinity, with and without denormals
 * flushed.
 */
#include "CurveTestHelpers.h"
#include "curve/PortableCoefficients.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vorn;

// The section bank's kernel against the framework's own filters: five banks
// of eight sections (forty per channel) in series, every output sample and
// every state after every block compared bit for bit.
namespace
{
using curve_test::pathsOfThisArchitecture;

/** The framework's arithmetic for one section, written out as its filter
    runs it, with the states in view: the reference for the kernel's states.
    Its outputs are checked against the framework's filter as well. */
struct ScalarSection
{
    // Transposed direct form: c[0] to c[2] scale the input and c[3], c[4] the output. With c = {1,
    // 0, 0, 0, 0} the output equals the input and both states stay zero.
    void process (float* samples, int numSamples)
    {
        // The states live in locals during the loop and are snapped to zero only once, after the
        // whole block. Snapping at any other point would change the bits that the state comparison
        // sees.
        auto lv1 = s1, lv2 = s2;
        for (auto i = 0; i < numSamples; ++i)
        {
            const auto input = samples[i];
            const auto output = (input * c[0]) + lv1;
            samples[i] = output;
            lv1 = (input * c[1]) - (output * c[3]) + lv2;
            lv2 = (input * c[2]) - (output * c[4]);
        }
        juce::dsp::util::snapToZero (lv1);
        juce::dsp::util::snapToZero (lv2);
        s1 = lv1;
        s2 = lv2;
    }

    // Not owned: it points into the raw coefficients of a Coefficients object that the matching
    // framework filter also holds through its Ptr.
    const float* c;
    float s1 = 0.0f, s2 = 0.0f;
};

using Path = SectionPipeline::Path;

/** How the kernel is given the banks and the high-pass after them. */
enum class Grouping
{
    bankByBank,      // each bank on its own, as its stage runs it, then the high-pass alone
    oneChain,        // all five banks and the high-pass in one chain, as the processor runs them
    chainThenTail    // the five banks in one chain, then the high-pass alone
};

// Cascade builds one KernelUnderTest for each entry here, in this order.
constexpr std::array<Grouping, 3> groupings { Grouping::bankByBank, Grouping::oneChain, Grouping::chainThenTail };

const char* describe (Grouping g)
{
    switch (g)
    {
        case Grouping::bankByBank:    return "bank by bank";
        case Grouping::oneChain:      return "one chain";
        case Grouping::chainThenTail: return "chain, then the tail";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

/** The five banks and a 120 Hz high-pass on one kernel path, run one way. */
class KernelUnderTest
{
public:
    // The banks are taken by value, so each grouping's kernel keeps states that evolve apart from
    // the other kernels' states.
    KernelUnderTest (std::vector<FilterSectionBank> banksToUse, const float* highPassCoefficients, Path path, Grouping g)
        : banks (std::move (banksToUse)), grouping (g), kernelPath (path)
    {
        for (auto& bank : banks)
            bank.setPath (path);
        // The five values of a second-order section are copied into the tail, so later changes to
        // the source array do not reach it.
        std::copy_n (highPassCoefficients, 5, tail.coefficients.begin());
    }

    void reset()
    {
        for (auto& bank : banks)
            bank.reset();
        tailS1 = {};
        tailS2 = {};
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        SectionPipeline::Chain chain;
        chain.numChannels = buffer.getNumChannels();
        chain.numSamples = buffer.getNumSamples();
        for (auto c = 0; c < chain.numChannels; ++c)
            chain.samples[static_cast<size_t> (c)] = buffer.getWritePointer (c);

        // Set on every call rather than once, because each kernel is moved when underTest's vector
        // grows, and pointers taken in the constructor would then point at the old place.
        tail.s1 = { &tailS1[0], &tailS1[1] };
        tail.s2 = { &tailS2[0], &tailS2[1] };

        std::vector<SectionPipeline::Group> groups;
        for (auto& bank : banks)
            groups.push_back (bank.pipelineGroup());

        // Bank by bank: each bank filters the buffer itself, and the high-pass then runs in the
        // second pipeline call below.
        if (grouping == Grouping::bankByBank)
            for (auto& bank : banks)
                bank.process (buffer);

        if (grouping != Grouping::bankByBank)
        {
            chain.groups = groups.data();
            chain.numGroups = static_cast<int> (groups.size());
            // One chain puts the high-pass at the end of the single call. Chain then tail leaves
            // it out here and runs it in the next block.
            chain.tail = grouping == Grouping::oneChain ? &tail : nullptr;
            SectionPipeline::process (kernelPath, chain);
        }

        if (grouping != Grouping::oneChain)
        {
            // The same chain is reused with no groups, so only the high-pass runs, over samples
            // that the banks have already filtered.
            chain.numGroups = 0;
            chain.tail = &tail;
            SectionPipeline::process (kernelPath, chain);
        }
    }

    std::vector<FilterSectionBank> banks;
    Grouping grouping;
    Path kernelPath;
    SectionPipeline::Tail tail;
    std::array<float, 2> tailS1 {}, tailS2 {};
};

/** Five banks and the high-pass, run every way on one kernel path, against
    the same forty-one sections per channel as framework filters and as the
    written-out reference. */
class Cascade
{
public:
    // Reference sections are added per channel in the kernel's order, every bank's sections and
    // then the high-pass, because compareStates walks them in that same order. The filters and
    // scalar arrays hold two entries, so at most two channels fit.
    Cascade (const std::vector<FilterSectionBank>& banks, double rate, int channelsToUse, Path path)
        : channels (channelsToUse)
    {
        // The Ptr owns the new object, and the kernels copy its raw values, so it outlives nothing
        // it needs.
        highPass = new juce::dsp::IIR::Coefficients<float>();
        *highPass = PortableCoefficients::highPass (rate, VornCurve::highPassFrequency);

        for (auto g : groupings)
            underTest.emplace_back (banks, highPass->getRawCoefficients(), path, g);

        for (auto c = 0; c < channels; ++c)
        {
            for (const auto& bank : banks)
                for (const auto& coefficients : bank.coefficients)
                    addReferenceSection (c, coefficients);
            addReferenceSection (c, highPass);
        }
    }

    // All three forms are cleared together; if one kept state that the others dropped, every later
    // comparison would differ.
    void reset()
    {
        for (auto& kernel : underTest)
            kernel.reset();
        for (auto c = 0; c < channels; ++c)
        {
            for (auto& filter : filters[static_cast<size_t> (c)])
                filter.reset();
            for (auto& section : scalar[static_cast<size_t> (c)])
                section.s1 = section.s2 = 0.0f;
        }
    }

    /** Runs one block through all of them and checks that they agree. */
    void processAndCompare (const juce::AudioBuffer<float>& input, const std::string& where)
    {
        // The framework filters and the written-out reference each work on their own copy of the
        // block.
        auto framework = input, written = input;

        for (auto c = 0; c < channels; ++c)
        {
            // Each channel goes through its own chain of mono filters, one after another in
            // series.
            auto block = juce::dsp::AudioBlock<float> (framework).getSingleChannelBlock (static_cast<size_t> (c));
            for (auto& filter : filters[static_cast<size_t> (c)])
                filter.process (juce::dsp::ProcessContextReplacing<float> (block));

            for (auto& section : scalar[static_cast<size_t> (c)])
                section.process (written.getWritePointer (c), written.getNumSamples());
        }

        for (auto c = 0; c < input.getNumChannels(); ++c)
        {
            const auto bytes = sizeof (float) * static_cast<size_t> (input.getNumSamples());
            // The reference must match the framework before the kernels are judged against it, so
            // a failure here points at the reference itself.
            EXPECT_EQ (std::memcmp (written.getReadPointer (c), framework.getReadPointer (c), bytes), 0) << where << ": reference";
        }

        for (auto& kernel : underTest)
        {
            // Every kernel starts from a fresh copy of the input, while its states carry over from
            // the blocks before.
            auto output = input;
            kernel.process (output);

            const auto how = where + ", " + describe (kernel.grouping);
            for (auto c = 0; c < input.getNumChannels(); ++c)
                EXPECT_TRUE (sameSamples (output, framework, c)) << how << ", channel " << c << ": kernel against the framework";

            compareStates (kernel, how);
        }
    }

private:
    void addReferenceSection (int channel, const juce::dsp::IIR::Coefficients<float>::Ptr& coefficients)
    {
        auto& channelFilters = filters[static_cast<size_t> (channel)];
        channelFilters.emplace_back (coefficients);
        // Each filter is prepared for one channel, since it only ever sees a single channel's
        // block.
        channelFilters.back().prepare ({ 48000.0, 4096, 1 });
        scalar[static_cast<size_t> (channel)].push_back ({ coefficients->getRawCoefficients() });
    }

    /** Bit for bit; a NaN sample must meet a NaN (see the non-finite test). */
    static bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
    {
        for (auto i = 0; i < a.getNumSamples(); ++i)
        {
            const auto x = a.getSample (channel, i), y = b.getSample (channel, i);
            if (std::memcmp (&x, &y, sizeof x) != 0 && ! (std::isnan (x) && std::isnan (y)))
                return false;
        }
        return true;
    }

    // Unlike sameSamples, this makes no exception for NaN: states must match exactly.
    static bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

    // After the bank loops, section points at the last reference section, the high-pass, which is
    // checked against the tail states.
    void compareStates (const KernelUnderTest& kernel, const std::string& where) const
    {
        for (auto c = 0; c < channels; ++c)
        {
            const auto& reference = scalar[static_cast<size_t> (c)];
            auto section = reference.begin();
            for (size_t b = 0; b < kernel.banks.size(); ++b)
                for (auto s = 0; s < FilterSectionBank::numSections; ++s, ++section)
                {
                    const auto state = kernel.banks[b].getState (c, s);
                    EXPECT_TRUE (sameBits (state.s1, section->s1)) << where << ": s1 of bank " << b << " section " << s << ", channel " << c;
                    EXPECT_TRUE (sameBits (state.s2, section->s2)) << where << ": s2 of bank " << b << " section " << s << ", channel " << c;
                }

            EXPECT_TRUE (sameBits (kernel.tailS1[static_cast<size_t> (c)], section->s1)) << where << ": s1 of the high-pass, channel " << c;
            EXPECT_TRUE (sameBits (kernel.tailS2[static_cast<size_t> (c)], section->s2)) << where << ": s2 of the high-pass, channel " << c;
        }
    }

    int channels;
    juce::dsp::IIR::Coefficients<float>::Ptr highPass;
    std::vector<KernelUnderTest> underTest;
    std::array<std::vector<juce::dsp::IIR::Filter<float>>, 2> filters;
    std::array<std::vector<ScalarSection>, 2> scalar;
};

// The banks are copied out so they stay usable after the local curve is destroyed.
std::vector<FilterSectionBank> vornCurveBanks (double rate)
{
    VornCurve curve;
    curve.prepare (rate, 4096);
    std::vector<FilterSectionBank> banks;
    for (const auto* bank : curve.banks())
        banks.push_back (*bank);
    return banks;
}

/** Five banks of random but stable peak sections. */
std::vector<FilterSectionBank> randomBanks (int seed)
{
    // A fixed seed gives the same banks on every call, so each Cascade built from the same case
    // sees identical sections.
    juce::Random random (seed);
    std::vector<FilterSectionBank> banks (5);
    for (auto& bank : banks)
    {
        bank.sampleRate = 48000.0f;
        for (size_t s = 0; s < FilterSectionBank::numSections; ++s)
        {
            // Frequency is log-spaced from 20 Hz to 20 kHz; a draw of 0.5 gives 20 × 1000^0.5 ≈
            // 632 Hz. Q spans 0.3 to 10 and gain spans −24 to +24 dB.
            bank.sectionFrequency[s] = 20.0f * std::pow (1000.0f, random.nextFloat());
            bank.sectionQ[s] = 0.3f + 9.7f * random.nextFloat();
            bank.sectionGainDb[s] = -24.0f + 48.0f * random.nextFloat();
        }
        bank.prepareSections (48000.0, 4096);
        bank.refreshCoefficients();
    }
    return banks;
}

enum class Signal { noise, sweep, impulse, denormalRange, silenceAfterLoud };

juce::AudioBuffer<float> makeSignal (Signal signal, int channels, int numSamples, int blockIndex)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    // Seeded by block index, so the same block of the same signal is identical in every Cascade.
    // Channel 1 draws on after channel 0, so its noise differs.
    juce::Random random (blockIndex + 11);

    for (auto c = 0; c < channels; ++c)
        for (auto i = 0; i < numSamples; ++i)
        {
            // The time index advances as if every block held 4096 samples: block 2, sample 5 gives
            // n = 8197.
            const auto n = static_cast<float> (blockIndex * 4096 + i);
            auto value = 0.0f;
            switch (signal)
            {
                case Signal::noise:            value = random.nextFloat() * 2.0f - 1.0f; break;
                // The phase grows with n², so the sweep's frequency rises over time.
                case Signal::sweep:            value = 0.7f * std::sin (n * (0.001f + n * 1.0e-7f)); break;
                case Signal::impulse:          value = blockIndex == 0 && i == 0 ? 1.0f : 0.0f; break;
                // Values lie within ±5e-39, below the smallest normal float, so the input is
                // denormal.
                case Signal::denormalRange:    value = (random.nextFloat() - 0.5f) * 1.0e-38f; break;
                // A loud first block followed by silence lets the states decay through the
                // denormal range, where snapping to zero takes effect.
                case Signal::silenceAfterLoud: value = blockIndex == 0 ? 4.0f * (random.nextFloat() - 0.5f) : 0.0f; break;
            }
            // Channel 1 is scaled by −0.75, so a kernel that mixed up the channels would show a
            // difference.
            buffer.setSample (c, i, value * (c == 0 ? 1.0f : -0.75f));
        }

    return buffer;
}

struct IdentityCase
{
    Path path;
    std::string source;
    double rate;
    // A factory rather than a value, so every Cascade in a test gets fresh banks.
    std::function<std::vector<FilterSectionBank>()> banks;
    Signal signal;
    const char* signalName;
    int channels;
};

// Builds the test name. It uses underscores because googletest names allow only letters, digits
// and underscores.
std::ostream& operator<< (std::ostream& os, const IdentityCase& c)
{
    return os << SectionPipeline::nameOf (c.path) << '_' << c.source << '_' << c.signalName << '_' << c.channels;
}

void skipUnlessRunnable (Path path)
{
    if (! SectionPipeline::canRun (path))
        GTEST_SKIP() << "This processor cannot run the " << SectionPipeline::nameOf (path) << " path";
}

class SectionPipelineIdentityTest : public testing::TestWithParam<IdentityCase> {};

TEST_P (SectionPipelineIdentityTest, EveryBlockSizeAndAMixedSequenceMatchTheFramework)
{
    const auto& c = GetParam();
    skipUnlessRunnable (c.path);

    // Around every place where a path changes how it works: the baseline's
    // lag of 7, the AVX2 passes' 15, 16 and 17, the whole chain's 39 and 40.
    const int blockSizes[] { 0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 39, 40, 41, 64, 511, 512, 513, 1500 };

    // Each size on its own, three blocks in a row so the state carries over.
    for (auto size : blockSizes)
    {
        // A new Cascade for each size, so every size starts from zero state.
        Cascade cascade (c.banks(), c.rate, c.channels, c.path);
        for (auto block = 0; block < 3; ++block)
            cascade.processAndCompare (makeSignal (c.signal, c.channels, size, block), "blocks of " + std::to_string (size) + ", block " + std::to_string (block));
    }

    // Mixed sizes, with a reset in the middle.
    Cascade cascade (c.banks(), c.rate, c.channels, c.path);
    // The reset lands before block 6, the one of 1500 samples. The zero-length blocks must leave
    // all states untouched.
    const int mixed[] { 1, 7, 33, 0, 512, 3, 1500, 31, 2, 40, 513, 64 };
    auto block = 0;
    for (auto size : mixed)
    {
        if (block == 6)
            cascade.reset();
        cascade.processAndCompare (makeSignal (c.signal, c.channels, size, block), "mixed block " + std::to_string (block) + " of " + std::to_string (size));
        ++block;
    }
}

// Five sources times five signals times two channel counts give fifty cases for each path.
std::vector<IdentityCase> identityCases()
{
    std::vector<IdentityCase> cases;
    const std::pair<Signal, const char*> signals[] { { Signal::noise, "noise" }, { Signal::sweep, "sweep" }, { Signal::impulse, "impulse" },
                                                     { Signal::denormalRange, "denormal_range" }, { Signal::silenceAfterLoud, "silence_after_loud" } };

    struct Source
    {
        std::string name;
        double rate;
        std::function<std::vector<FilterSectionBank>()> banks;
    };

    std::vector<Source> sources;
    for (auto rate : { 44100, 48000, 96000 })
        sources.push_back ({ "curve_" + std::to_string (rate), static_cast<double> (rate), [rate] { return vornCurveBanks (rate); } });
    for (auto seed : { 1, 2 })
        sources.push_back ({ "random_" + std::to_string (seed), 48000.0, [seed] { return randomBanks (seed); } });

    for (auto path : pathsOfThisArchitecture())
        for (const auto& source : sources)
            for (const auto& [signal, signalName] : signals)
                for (auto channels : { 1, 2 })
                    cases.push_back ({ path, source.name, source.rate, source.banks, signal, signalName, channels });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Table, SectionPipelineIdentityTest, testing::ValuesIn (identityCases()),
                          [] (const auto& info)
                          {
                              std::ostringstream name;
                              name << info.param;
                              return name.str();
                          });

class SectionPipelineNonFiniteTest : public testing::TestWithParam<Path> {};

TEST_P (SectionPipelineNonFiniteTest, AgreesAfterANonFiniteBlockAndWithDenormalsFlushed)
{
    skipUnlessRunnable (GetParam());

    for (auto flush : { false, true })
    {
        // The null pointer leaves denormals as they are. In the second pass the guard lives until
        // the end of the pass, so the Cascade is built and run under the same flushing mode.
        const std::unique_ptr<juce::ScopedNoDenormals> noDenormals (flush ? new juce::ScopedNoDenormals() : nullptr);
        Cascade cascade (vornCurveBanks (48000.0), 48000.0, 2, GetParam());

        auto poisoned = makeSignal (Signal::noise, 2, 100, 0);
        // NaN goes into channel 0 and infinity into channel 1. The denormal blocks after it show
        // whether the states that carry over still agree.
        poisoned.setSample (0, 40, std::numeric_limits<float>::quiet_NaN());
        poisoned.setSample (1, 10, std::numeric_limits<float>::infinity());
        cascade.processAndCompare (poisoned, "non-finite block");

        for (auto block = 1; block < 4; ++block)
            cascade.processAndCompare (makeSignal (Signal::denormalRange, 2, 300, block), "after it, block " + std::to_string (block));
    }
}

INSTANTIATE_TEST_SUITE_P (Paths, SectionPipelineNonFiniteTest, testing::ValuesIn (pathsOfThisArchitecture()),
                          [] (const auto& info) { return std::string (SectionPipeline::nameOf (info.param)); });
} // namespace
