/*
 * Measures the processor's magnitude response by sending many tones at once through a real
 * processor and comparing input and output spectra at each tone. measure builds a log-spaced grid
 * of frequencies on half hertz and calls gainsDb once for the wet path and, below 100 % Skimming,
 * once more for the blend. gainsDb makes the tones, runs them in place through processBlock after
 * setUpProcessor, and reads both signals with spectrumAt from the end of the settling time. The
 * gain at each tone is the magnitude of the output-to-input ratio, in decibels.
 */
#include "ResponseMeasurement.h"

#include "ProcessorSetup.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace vorn::render
{
namespace
{
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

// Half a second for the filters to settle, then two seconds read: every
// tone on the half-hertz grid completes whole periods in it.
constexpr double settleSeconds = 0.5;
constexpr double readSeconds = 2.0;

// Sums one unit cosine per frequency, each advanced by multiplying a complex phasor once per
// sample instead of calling cos for every sample.
std::vector<float> tones (double rate, const std::vector<double>& frequencies, size_t length)
{
    // Fixed random phases keep the sum's peaks low and every run the same.
    juce::Random random (7);
    std::vector<double> phases;
    for (size_t k = 0; k < frequencies.size(); ++k)
        phases.push_back (twoPi * random.nextDouble());

    std::vector<double> sum (length);
    for (size_t k = 0; k < frequencies.size(); ++k)
    {
        // One sample's turn of the phasor: 1000 Hz at 48 kHz turns it by 2π/48 per sample.
        const auto step = std::polar (1.0, twoPi * frequencies[k] / rate);
        auto phasor = std::polar (1.0, phases[k]);
        for (auto& sample : sum)
        {
            sample += phasor.real();
            phasor *= step;
        }
    }

    // Scales each tone by 0.5/√N so the sum's power stays the same whatever the tone count. N unit
    // cosines carry N/2, times 0.25/N gives 0.125; with 100 tones each tone is 0.05.
    const auto level = 0.5 / std::sqrt (static_cast<double> (frequencies.size()));
    std::vector<float> signal (length);
    std::transform (sum.begin(), sum.end(), signal.begin(), [level] (double sample) { return static_cast<float> (sample * level); });
    return signal;
}
} // namespace

// Correlates the samples from start to the end with e^(-jωi), counting phase from start. Over 2 s
// at 48 kHz (96000 samples) a 1000.5 Hz tone makes 2001 whole periods, so the other tones on the
// grid sum to zero.
std::vector<std::complex<double>> ResponseMeasurement::spectrumAt (const std::vector<float>& signal, size_t start, double rate,
                                                                   const std::vector<double>& frequencies)
{
    std::vector<std::complex<double>> spectrum;
    for (const auto frequency : frequencies)
    {
        const auto step = std::polar (1.0, -twoPi * frequency / rate);
        std::complex<double> phasor (1.0), sum;
        for (auto i = start; i < signal.size(); ++i)
        {
            sum += static_cast<double> (signal[i]) * phasor;
            phasor *= step;
        }
        spectrum.push_back (sum);
    }
    return spectrum;
}

std::vector<double> ResponseMeasurement::gainsDb (double sampleRate, float skimmingPercent, CurveMode curveMode,
                                                  const std::vector<double>& frequencies)
{
    constexpr int blockSize = 512;
    // At 48 kHz: 24000 settling samples and 120000 in all.
    const auto settle = static_cast<size_t> (std::lround (settleSeconds * sampleRate));
    const auto length = settle + static_cast<size_t> (std::lround (readSeconds * sampleRate));

    const auto input = tones (sampleRate, frequencies, length);

    VornAudioProcessor processor;
    setUpProcessor (processor, 1, sampleRate, blockSize, skimmingPercent, 0.0f, curveMode);

    // The output starts as a copy of the input and is processed in place. Both vectors then have
    // the same length, so spectrumAt reads the same span of each.
    auto output = input;
    juce::MidiBuffer midi;
    // Full 512-sample blocks, then a shorter last one: 120000 samples give 234 blocks and one of
    // 192.
    for (size_t start = 0; start < length; start += blockSize)
    {
        float* channels[] { output.data() + start };
        juce::AudioBuffer<float> block (channels, 1, static_cast<int> (std::min<size_t> (blockSize, length - start)));
        processor.processBlock (block, midi);
    }

    // Both spectra start at the same sample, so each tone's own amplitude and phase cancel in
    // out/in.
    const auto in = spectrumAt (input, settle, sampleRate, frequencies);
    const auto out = spectrumAt (output, settle, sampleRate, frequencies);

    std::vector<double> gains;
    for (size_t k = 0; k < frequencies.size(); ++k)
        gains.push_back (juce::Decibels::gainToDecibels (std::abs (out[k] / in[k]), -200.0));
    return gains;
}

std::vector<ResponseMeasurement::Point> ResponseMeasurement::measure (double sampleRate, float skimmingPercent, CurveMode curveMode, int numPoints)
{
    // 20 kHz wherever the rate carries it; below 40 kHz, 45 % of the rate.
    const auto top = sampleRate > 40000.0 ? 20000.0 : sampleRate * 0.45;

    std::vector<double> frequencies;
    for (auto i = 0; i < numPoints; ++i)
    {
        // 20·(top/20)^(i/(n−1)), rounded to half a hertz, runs from 20 Hz at i = 0 to top at the
        // last point. At 48 kHz with 240 points, the second point is 20.586, which rounds to 20.5.
        const auto frequency = std::round (2.0 * 20.0 * std::pow (top / 20.0, i / static_cast<double> (numPoints - 1))) / 2.0;
        // Rounding gives repeated values at the low end; only rising values are kept, so there can
        // be fewer than numPoints frequencies.
        if (frequencies.empty() || frequency > frequencies.back())
            frequencies.push_back (frequency);
    }

    const auto wet = gainsDb (sampleRate, 100.0f, curveMode, frequencies);
    // At 100 % the blend is the wet path, so its values are reused instead of running a second
    // measurement.
    const auto blended = skimmingPercent < 100.0f ? gainsDb (sampleRate, skimmingPercent, curveMode, frequencies) : wet;

    std::vector<Point> points;
    for (size_t k = 0; k < frequencies.size(); ++k)
        points.push_back ({ frequencies[k], wet[k], blended[k] });
    return points;
}
} // namespace vorn::render
