#include "ProcessorTestHelpers.h"
#include "render/ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <complex>
#include <map>

using namespace vorn;

using namespace processor_test;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

const double standardRates[] { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
const float blendedSkimmings[] { 0.25f, 0.5f, 0.75f };

/** The curve's peaks as the stages place them: frequency, Q and gain. */
AnalogDesign::Peaks curvePeaks()
{
    VornCurve curve;
    curve.prepare (48000.0, 512);
    return curve.peaks();
}

/** The analog curve the sections define, in the s-domain, in double: every
    peak (numerator Q over, denominator Q times the square root of its gain),
    then the 120 Hz Butterworth high-pass. */
std::complex<double> analogResponse (double frequency)
{
    static const auto peaks = curvePeaks();
    const std::complex<double> s (0.0, 2.0 * pi * frequency);
    std::complex<double> response (1.0);

    for (const auto& peak : peaks)
    {
        const auto root = std::pow (10.0, peak.gainDb / 40.0);
        const auto w = 2.0 * pi * peak.frequency;
        response *= (s * s + s * (root / peak.q) * w + w * w) / (s * s + s * w / (root * peak.q) + w * w);
    }

    const auto w = 2.0 * pi * 120.0;
    return response * s * s / (s * s + s * w * std::sqrt (2.0) + w * w);
}

/** What the output at a Skimming should be: dry and the analog wet path. */
double analogBlendDb (double frequency, float skimming)
{
    const auto blend = (1.0 - skimming) + static_cast<double> (skimming) * analogResponse (frequency);
    return 20.0 * std::log10 (std::abs (blend));
}

/** Whole-hertz tones, log-spaced from 20 Hz to the top given: over one
    second each completes whole periods at any whole-hertz rate, so every
    rate measures at the same frequencies without leakage. */
std::vector<int> toneFrequencies (double top, int count = 96)
{
    std::vector<int> tones;
    for (auto k = 0; k < count; ++k)
    {
        const auto frequency = static_cast<int> (std::lround (20.0 * std::pow (top / 20.0, k / static_cast<double> (count - 1))));
        if (tones.empty() || frequency > tones.back())
            tones.push_back (frequency);
    }
    return tones;
}

/** The processor's measured gain in dB at each tone: all tones at once, in
    random phases, for half a second to settle, then one second measured.
    Rounding in the filters spreads as noise over the spectrum instead of
    falling on any one tone, as with music. */
std::vector<double> measuredDb (double rate, float skimming, CurveMode mode, const std::vector<int>& tones)
{
    const auto settle = static_cast<size_t> (rate / 2.0);
    const auto length = settle + static_cast<size_t> (rate);

    std::vector<float> input (length);
    {
        juce::Random random (7);
        std::vector<double> phases;
        for (size_t k = 0; k < tones.size(); ++k)
            phases.push_back (2.0 * pi * random.nextDouble());

        for (size_t i = 0; i < length; ++i)
        {
            double sample = 0.0;
            for (size_t k = 0; k < tones.size(); ++k)
                sample += std::cos (2.0 * pi * tones[k] * static_cast<double> (i) / rate + phases[k]);
            input[i] = static_cast<float> (sample * 0.02);
        }
    }

    VornAudioProcessor processor;
    useLayout (processor, juce::AudioChannelSet::mono());
    setSkimming (processor, skimming);
    processor.setCurveMode (mode);
    processor.prepareToPlay (rate, 512);

    auto output = input;
    for (size_t start = 0; start < length; start += 512)
    {
        float* channels[] { output.data() + start };
        juce::AudioBuffer<float> block (channels, 1, static_cast<int> (std::min<size_t> (512, length - start)));
        process (processor, block);
    }

    const std::vector<double> frequencies (tones.begin(), tones.end());
    const auto in = render::ResponseMeasurement::spectrumAt (input, settle, rate, frequencies);
    const auto out = render::ResponseMeasurement::spectrumAt (output, settle, rate, frequencies);
    std::vector<double> gains;
    for (size_t k = 0; k < tones.size(); ++k)
        gains.push_back (20.0 * std::log10 (std::abs (out[k] / in[k])));
    return gains;
}

struct Deviation
{
    double db = 0.0;
    int frequency = 0;
};

Deviation largestDeviationFromAnalog (double rate, float skimming, CurveMode mode, const std::vector<int>& tones)
{
    const auto measured = measuredDb (rate, skimming, mode, tones);
    Deviation largest;
    for (size_t k = 0; k < tones.size(); ++k)
    {
        const auto deviation = measured[k] - analogBlendDb (tones[k], skimming);
        if (std::abs (deviation) > std::abs (largest.db))
            largest = { deviation, tones[k] };
    }
    return largest;
}

//==============================================================================
class AnalogCurveAtStandardRate : public testing::TestWithParam<double>
{};

TEST_P (AnalogCurveAtStandardRate, FollowsTheAnalogCurveAndItsBlendWithTheDrySignal)
{
    const auto rate = GetParam();
    const auto tones = toneFrequencies (20000.0);

    const auto wet = largestDeviationFromAnalog (rate, 1.0f, CurveMode::analog, tones);
    EXPECT_LE (std::abs (wet.db), 0.5) << wet.db << " dB at " << wet.frequency << " Hz";
    std::cout << "[ figures  ] " << rate << " Hz, Skimming 100 %: " << wet.db << " dB at " << wet.frequency << " Hz\n";

    for (const auto skimming : blendedSkimmings)
    {
        const auto blend = largestDeviationFromAnalog (rate, skimming, CurveMode::analog, tones);
        EXPECT_LE (std::abs (blend.db), 1.0) << "Skimming " << skimming << ": " << blend.db << " dB at " << blend.frequency << " Hz";
        std::cout << "[ figures  ] " << rate << " Hz, Skimming " << skimming * 100.0f << " %: " << blend.db << " dB at " << blend.frequency << " Hz\n";
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, AnalogCurveAtStandardRate, testing::ValuesIn (standardRates),
                          [] (const auto& info) { return std::to_string (static_cast<int> (info.param)) + "Hz"; });

TEST (AnalogCurve, AnyTwoStandardRatesSoundAlikeAtEverySkimming)
{
    const auto tones = toneFrequencies (20000.0, 48);

    for (const auto skimming : { 1.0f, 0.25f, 0.5f, 0.75f })
    {
        std::map<double, std::vector<double>> byRate;
        for (const auto rate : standardRates)
            byRate[rate] = measuredDb (rate, skimming, CurveMode::analog, tones);

        for (size_t k = 0; k < tones.size(); ++k)
        {
            auto lowest = byRate.begin(), highest = byRate.begin();
            for (auto it = byRate.begin(); it != byRate.end(); ++it)
            {
                lowest = it->second[k] < lowest->second[k] ? it : lowest;
                highest = it->second[k] > highest->second[k] ? it : highest;
            }
            EXPECT_LE (highest->second[k] - lowest->second[k], 1.0)
                << "Skimming " << skimming << " at " << tones[k] << " Hz: " << highest->first << " Hz against " << lowest->first << " Hz";
        }
    }
}

TEST (AnalogCurve, ClassicIsStillFarFromTheAnalogCurveAtTheCommonRates)
{
    // Guards the comparison above: the measurement does tell the modes apart.
    const auto tones = toneFrequencies (20000.0, 48);
    EXPECT_GT (std::abs (largestDeviationFromAnalog (44100.0, 1.0f, CurveMode::classic, tones).db), 10.0);
    EXPECT_GT (std::abs (largestDeviationFromAnalog (48000.0, 1.0f, CurveMode::classic, tones).db), 10.0);
}

/** The Analog curve's sections in the order they run, as the coefficients
    they hold: b0, b1, b2, a1, a2. */
std::vector<AnalogDesign::Section> sectionsOf (const VornCurve& curve)
{
    std::vector<AnalogDesign::Section> sections;
    const auto add = [&] (const float* c) { sections.push_back ({ c[0], c[1], c[2], c[3], c[4] }); };
    for (const auto* bank : curve.banks())
        for (const auto& section : bank->coefficients)
            add (section->getRawCoefficients());
    add (curve.getHighPassCoefficients().getRawCoefficients());
    return sections;
}

double sectionGainDb (const AnalogDesign::Section& c, double frequency, double rate)
{
    const auto z = std::polar (1.0, -2.0 * pi * frequency / rate);
    const auto gain = (double (c[0]) + double (c[1]) * z + double (c[2]) * z * z) / (1.0 + double (c[3]) * z + double (c[4]) * z * z);
    return 20.0 * std::log10 (std::abs (gain));
}

TEST (AnalogCurve, NothingRisesAboveTheBandOrInsideTheChain)
{
    // Above 20 kHz the sections are free of the analog curve, but a rise
    // there would ring with every rounding of the filters; and a resonance in
    // one section whose zeros sit in a later one would raise the signal, and
    // the rounding with it, between them. The analog curve peaks at 34.9 dB.
    for (const auto rate : standardRates)
    {
        VornCurve curve (CurveMode::analog);
        curve.prepare (rate, 512);
        const auto sections = sectionsOf (curve);

        for (auto frequency = 20.0; frequency < 0.9995 * rate / 2.0; frequency *= 1.0005)
        {
            auto runningDb = 0.0, largestDb = 0.0;
            for (const auto& section : sections)
            {
                runningDb += sectionGainDb (section, frequency, rate);
                largestDb = std::max (largestDb, runningDb);
            }
            if (frequency > 20000.0)
            {
                ASSERT_LE (runningDb, 41.0) << rate << " Hz, at " << frequency << " Hz";
            }
            ASSERT_LE (largestDb, 60.0) << rate << " Hz, inside the chain at " << frequency << " Hz";
        }
    }
}

//==============================================================================
class AnalogCurveAtOtherRate : public testing::TestWithParam<double>
{};

TEST_P (AnalogCurveAtOtherRate, IsStableAndNeverFurtherFromTheAnalogCurveThanClassic)
{
    const auto rate = GetParam();

    VornCurve curve (CurveMode::analog);
    curve.prepare (rate, 512);
    for (const auto* bank : curve.banks())
        for (const auto& section : bank->coefficients)
        {
            // Both poles inside the unit circle: the stability triangle.
            const auto* c = section->getRawCoefficients();
            EXPECT_LT (std::abs (c[4]), 1.0f);
            EXPECT_LT (std::abs (c[3]), 1.0f + c[4]);
        }

    const auto tones = toneFrequencies (std::min (20000.0, 0.45 * rate));
    const auto analog = largestDeviationFromAnalog (rate, 1.0f, CurveMode::analog, tones);
    const auto classic = largestDeviationFromAnalog (rate, 1.0f, CurveMode::classic, tones);

    EXPECT_TRUE (std::isfinite (analog.db));
    EXPECT_LE (std::abs (analog.db), std::abs (classic.db) + 0.05)
        << "Analog " << analog.db << " dB at " << analog.frequency << " Hz, Classic " << classic.db << " dB at " << classic.frequency << " Hz";

    // The figures the README quotes for rates without fitted sections.
    std::cout << "[ figures  ] " << rate << " Hz, up to " << tones.back() << " Hz: Analog " << analog.db << " dB at "
              << analog.frequency << " Hz, Classic " << classic.db << " dB at " << classic.frequency << " Hz\n";
}

INSTANTIATE_TEST_SUITE_P (Rates, AnalogCurveAtOtherRate, testing::Values (22050.0, 32000.0, 50000.0, 64000.0, 768000.0),
                          [] (const auto& info) { return std::to_string (static_cast<int> (info.param)) + "Hz"; });

//==============================================================================
TEST (AnalogCurve, TheCommonRatesUseTheFittedSectionsAndOthersTheMatchedOnes)
{
    for (const auto rate : { 44100.0, 48000.0, 88200.0 })
        EXPECT_NE (AnalogDesign::fitted (rate), nullptr) << rate;

    for (const auto rate : { 22050.0, 44100.5, 50000.0, 96000.0, 192000.0, 384000.0, 768000.0 })
        EXPECT_EQ (AnalogDesign::fitted (rate), nullptr) << rate;

    // The curve runs the fitted sections as given, in order, the last one
    // where the high-pass runs in Classic.
    VornCurve curve (CurveMode::analog);
    curve.prepare (48000.0, 512);
    const auto& fitted = *AnalogDesign::fitted (48000.0);
    const auto sections = sectionsOf (curve);
    ASSERT_EQ (sections.size(), fitted.size());
    for (size_t i = 0; i < sections.size(); ++i)
        EXPECT_EQ (sections[i], fitted[i]) << i;
}
} // namespace
