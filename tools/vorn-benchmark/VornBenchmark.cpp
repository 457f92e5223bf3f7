// Times processBlock on every section-kernel path this processor runs against
// the framework's filter cascade of the same 41 sections per channel, in the
// Analog curve mode against Classic, on silence after a loud burst, on
// silence at rest and without its scan, and on a file that is mostly silent,
// then prints the ratios that matter.
#include "curve/BandStage.h"
#include "curve/BlueStage.h"
#include "curve/PortableCoefficients.h"
#include "curve/RedStage.h"
#include "curve/kernel/SectionPipeline.h"
#include "processor/VornAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>

using namespace vorn;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
const int blockSizes[] { 32, 64, 256, 512, 1024, 4096 };
const int fileBlockSizes[] { 32, 512 };

juce::AudioBuffer<float> makeNoise (int numSamples, float level)
{
    juce::Random random (42);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (auto c = 0; c < numChannels; ++c)
        for (auto i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, level * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

using Path = SectionPipeline::Path;

std::unique_ptr<VornAudioProcessor> makeProcessor (int blockSize, Path path, CurveMode mode = CurveMode::classic, bool rests = true)
{
    auto processor = std::make_unique<VornAudioProcessor>();
    processor->setRestOnSilence (rests);
    processor->parameters.getParameter ("DryWetParam")->setValueNotifyingHost (0.5f);
    processor->setCurveMode (mode);
    processor->prepareToPlay (sampleRate, blockSize);
    processor->useKernelPath (path);
    return processor;
}

/** Times rounds of blocks through a processor on the kernel path: before
    each block, fill (buffer, index of the block in the round) sets its input. */
template <typename Fill>
void timeRounds (benchmark::State& state, Path path, int blocksInRound, Fill fill, CurveMode mode = CurveMode::classic, bool rests = true)
{
    const auto blockSize = static_cast<int> (state.range (0));
    auto processor = makeProcessor (blockSize, path, mode, rests);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (auto b = 0; b < blocksInRound; ++b)
        {
            fill (buffer, b);
            processor->processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize * blocksInRound);
}

void processBlockAtHalfSkimming (benchmark::State& state, Path path)
{
    const auto input = makeNoise (static_cast<int> (state.range (0)), 0.25f);
    timeRounds (state, path, 1, [&input] (juce::AudioBuffer<float>& buffer, int) { buffer.makeCopyOf (input, true); });
}

/** The same with the rest on silence turned off: the cost of its scan on a loud block. */
void processBlockWithoutRest (benchmark::State& state, Path path)
{
    const auto input = makeNoise (static_cast<int> (state.range (0)), 0.25f);
    timeRounds (
        state, path, 1, [&input] (juce::AudioBuffer<float>& buffer, int) { buffer.makeCopyOf (input, true); }, CurveMode::classic, false);
}

/** Silent blocks once the processor rests on them. */
void silenceAtRest (benchmark::State& state, Path path)
{
    const auto blockSize = static_cast<int> (state.range (0));
    auto processor = makeProcessor (blockSize, path);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (auto block = 0; block < 100000 && ! processor->isResting(); ++block)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
    }
    if (! processor->isResting())
        state.SkipWithError ("the processor did not come to rest");

    for (auto _ : state)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

/** The same in the Analog curve mode: the same kernel, other coefficients. */
void processBlockAnalog (benchmark::State& state, Path path)
{
    const auto input = makeNoise (static_cast<int> (state.range (0)), 0.25f);
    timeRounds (
        state, path, 1, [&input] (juce::AudioBuffer<float>& buffer, int) { buffer.makeCopyOf (input, true); }, CurveMode::analog);
}

/** The Vorn curve's forty sections and its high-pass, per channel, each a
    framework filter run over the block before the next one: the structure
    the processor ran before its section kernel. */
std::vector<juce::dsp::IIR::Coefficients<float>::Ptr> curveCoefficients()
{
    VornCurve curve;
    curve.prepare (sampleRate, 512);

    std::vector<juce::dsp::IIR::Coefficients<float>::Ptr> coefficients;
    for (const auto* bank : curve.banks())
        for (const auto& section : bank->coefficients)
            coefficients.push_back (new juce::dsp::IIR::Coefficients<float> (*section));
    coefficients.push_back (new juce::dsp::IIR::Coefficients<float> (curve.getHighPassCoefficients()));
    return coefficients;
}

/** The framework's filters for the 41 sections of each channel, as a plain
    equaliser of the same sections runs them; the host's denormal guard on. */
struct FrameworkCascade
{
    explicit FrameworkCascade (int blockSize)
    {
        for (auto c = 0; c < numChannels; ++c)
            for (const auto& section : curveCoefficients())
                filters.emplace_back (section);
        for (auto& filter : filters)
            filter.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 1 });
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::dsp::AudioBlock<float> block (buffer);

        for (size_t c = 0; c < numChannels; ++c)
        {
            auto channel = block.getSingleChannelBlock (c);
            const juce::dsp::ProcessContextReplacing<float> context (channel);
            for (size_t f = 0; f < 41; ++f)
                filters[c * 41 + f].process (context);
        }
    }

    std::vector<juce::dsp::IIR::Filter<float>> filters;
};

void frameworkCascade (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    FrameworkCascade cascade (blockSize);
    const auto input = makeNoise (blockSize, 0.25f);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        cascade.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

/** A minute of stereo at 48 kHz, silent for three quarters of it: a second of
    noise, then three of digital silence, fifteen times. */
const juce::AudioBuffer<float>& mostlySilentFile()
{
    static const auto file = [] {
        const auto second = static_cast<int> (sampleRate);
        auto buffer = makeNoise (60 * second, 0.25f);
        for (auto start = 0; start < buffer.getNumSamples(); start += 4 * second)
            buffer.clear (start + second, 3 * second);
        return buffer;
    }();
    return file;
}

/** Runs a file through a block processor, a block at a time, as a host does. */
template <typename ProcessBlock>
void timeFile (benchmark::State& state, const juce::AudioBuffer<float>& file, ProcessBlock processBlock)
{
    const auto blockSize = static_cast<int> (state.range (0));
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (auto _ : state)
    {
        for (auto start = 0; start + blockSize <= file.getNumSamples(); start += blockSize)
        {
            for (auto c = 0; c < numChannels; ++c)
                buffer.copyFrom (c, 0, file, c, start, blockSize);
            processBlock (buffer);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * (file.getNumSamples() / blockSize) * blockSize);
}

void mostlySilentFileThroughVorn (benchmark::State& state, Path path)
{
    auto processor = makeProcessor (static_cast<int> (state.range (0)), path);
    juce::MidiBuffer midi;
    timeFile (state, mostlySilentFile(), [&] (juce::AudioBuffer<float>& buffer) { processor->processBlock (buffer, midi); });
}

void mostlySilentFileThroughFramework (benchmark::State& state)
{
    FrameworkCascade cascade (static_cast<int> (state.range (0)));
    timeFile (state, mostlySilentFile(), [&] (juce::AudioBuffer<float>& buffer) { cascade.process (buffer); });
}

constexpr int blocksPerRound = 8;
constexpr int repetitions = 5;

/** One loud block, then seven of silence while the filters ring out. */
void silenceAfterBurst (benchmark::State& state, Path path)
{
    const auto burst = makeNoise (static_cast<int> (state.range (0)), 1.0f);
    timeRounds (state, path, blocksPerRound, [&burst] (juce::AudioBuffer<float>& buffer, int block) {
        if (block == 0)
            buffer.makeCopyOf (burst, true);
        else
            buffer.clear();
    });
}

/** The same rounds as above with noise in every block, for comparison. */
void noiseRounds (benchmark::State& state, Path path)
{
    const auto noise = makeNoise (static_cast<int> (state.range (0)), 1.0f);
    timeRounds (state, path, blocksPerRound, [&noise] (juce::AudioBuffer<float>& buffer, int) { buffer.makeCopyOf (noise, true); });
}

/** The paths this processor runs, widest first. */
std::vector<Path> runnablePaths()
{
    std::vector<Path> paths;
    for (auto path : { Path::avx512, Path::avx2, Path::sse2, Path::neon, Path::scalar })
        if (SectionPipeline::canRun (path))
            paths.push_back (path);
    return paths;
}

std::string nameFor (const char* benchmark, Path path) { return std::string (benchmark) + ":" + SectionPipeline::nameOf (path); }

/** Keeps each benchmark's best time per sample frame over its repetitions,
    keyed by name and block size. */
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            if (run.run_type == Run::RT_Aggregate)
                continue;

            const auto name = run.run_name.function_name;
            const auto blockSize = std::stoi (run.run_name.args);
            const auto ns = 1.0e9 / run.counters.at ("items_per_second");
            auto& best = nanosecondsPerFrame[name][blockSize];
            best = best == 0.0 ? ns : std::min (best, ns);
        }
    }

    std::map<std::string, std::map<int, double>> nanosecondsPerFrame;
};

void printSummary (const CollectingReporter& reporter)
{
    const auto& ns = reporter.nanosecondsPerFrame;
    std::printf ("\nVorn at 48 kHz stereo, ns per sample frame, best of %d repetitions (core %% = share of one core in real time).\n"
                 "This processor's kernel: %s\n",
                 repetitions, SectionPipeline::describe (SectionPipeline::chosenPath()));
    std::printf ("%-7s %6s %12s %12s %8s %10s %14s %15s %11s %10s\n", "path", "block", "processBlock", "framework", "ratio", "core %",
                 "silence/noise", "analog/classic", "rest/noise", "scan cost");

    // A row needs all four of its figures (--benchmark_filter may leave some out).
    const auto find = [&ns] (const std::string& name, int size)
    {
        const auto byName = ns.find (name);
        if (byName == ns.end() || byName->second.count (size) == 0)
            return std::optional<double>();
        return std::optional<double> (byName->second.at (size));
    };

    for (auto path : runnablePaths())
        for (auto size : blockSizes)
        {
            const auto process = find (nameFor ("processBlock", path), size);
            const auto framework = find ("frameworkCascade", size);
            const auto silence = find (nameFor ("silenceAfterBurst", path), size);
            const auto noise = find (nameFor ("noiseRounds", path), size);
            const auto analog = find (nameFor ("processBlockAnalog", path), size);
            const auto rest = find (nameFor ("silenceAtRest", path), size);
            const auto withoutRest = find (nameFor ("processBlockWithoutRest", path), size);
            if (! (process && framework && silence && noise && analog && rest && withoutRest))
                continue;

            std::printf ("%-7s %6d %12.2f %12.2f %8.3f %10.3f %14.3f %15.3f %11.3f %+9.1f%%\n", SectionPipeline::nameOf (path),
                         size, *process, *framework, *process / *framework, *process * sampleRate * 1.0e-7, *silence / *noise,
                         *analog / *process, *rest / *process, 100.0 * (*process / *withoutRest - 1.0));
        }

    std::printf ("\nA minute that is 75 %% silent, in bursts, against continuous noise: Vorn's time as a share of the framework cascade's.\n"
                 "%-7s %6s %16s %16s\n",
                 "path", "block", "mostly silent", "noise");
    for (auto path : runnablePaths())
        for (auto size : fileBlockSizes)
        {
            const auto vorn = find (nameFor ("mostlySilentFileThroughVorn", path), size);
            const auto framework = find ("mostlySilentFileThroughFramework", size);
            const auto vornOnNoise = find (nameFor ("processBlock", path), size);
            const auto frameworkOnNoise = find ("frameworkCascade", size);
            if (vorn && framework && vornOnNoise && frameworkOnNoise)
                std::printf ("%-7s %6d %16.3f %16.3f\n", SectionPipeline::nameOf (path), size, *vorn / *framework, *vornOnNoise / *frameworkOnNoise);
        }
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    // Block size by block size, so that every path's figures and the
    // framework's for one size are taken close together in time.
    for (auto size : blockSizes)
    {
        benchmark::RegisterBenchmark ("frameworkCascade", frameworkCascade)->Arg (size)->Repetitions (repetitions);
        for (auto path : runnablePaths())
        {
            benchmark::RegisterBenchmark (nameFor ("processBlock", path).c_str(), processBlockAtHalfSkimming, path)->Arg (size)->Repetitions (repetitions);
            benchmark::RegisterBenchmark (nameFor ("processBlockAnalog", path).c_str(), processBlockAnalog, path)->Arg (size)->Repetitions (repetitions);
            benchmark::RegisterBenchmark (nameFor ("silenceAfterBurst", path).c_str(), silenceAfterBurst, path)->Arg (size)->Repetitions (repetitions);
            benchmark::RegisterBenchmark (nameFor ("noiseRounds", path).c_str(), noiseRounds, path)->Arg (size)->Repetitions (repetitions);
            benchmark::RegisterBenchmark (nameFor ("silenceAtRest", path).c_str(), silenceAtRest, path)->Arg (size)->Repetitions (repetitions);
            benchmark::RegisterBenchmark (nameFor ("processBlockWithoutRest", path).c_str(), processBlockWithoutRest, path)
                ->Arg (size)
                ->Repetitions (repetitions);
        }
    }

    // A minute of audio per round: three rounds each.
    for (auto size : fileBlockSizes)
    {
        for (auto path : runnablePaths())
            benchmark::RegisterBenchmark (nameFor ("mostlySilentFileThroughVorn", path).c_str(), mostlySilentFileThroughVorn, path)
                ->Arg (size)
                ->Repetitions (3)
                ->Iterations (1);
        benchmark::RegisterBenchmark ("mostlySilentFileThroughFramework", mostlySilentFileThroughFramework)->Arg (size)->Repetitions (3)->Iterations (1);
    }

    benchmark::Initialize (&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printSummary (reporter);
    benchmark::Shutdown();
    return 0;
}
