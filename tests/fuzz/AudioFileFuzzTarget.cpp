// Audio files as vorn-render reads them, as WAV, AIFF and FLAC in turn: a
// file is refused with a reason, or reads to its end (or up to a limit)
// giving numbers, or is caught holding less than it promises; what is
// accepted renders to finite output.
#include "render/AudioFileInput.h"
#include "render/AudioWriterFactory.h"
#include "FuzzTarget.h"
#include "render/ProcessorSetup.h"

#include <cmath>

using namespace vorn;
using namespace vorn::render;

namespace
{
using namespace vorn::fuzz;

// Frames per processBlock call, and also the size of each slice read from the file; only the last
// slice is shorter.
constexpr int blockSize = 512;
constexpr juce::int64 framesToRead = 8192; // a promise of hours is read only this far

// The manager is built on the first call and shared by run and the seed writer; the static lambda
// registers the formats only once, with WAV as the default. run tries them in registration order:
// WAV, then AIFF, then FLAC.
juce::AudioFormatManager& formats()
{
    static juce::AudioFormatManager manager;
    static const bool registered = [] {
        manager.registerFormat (new juce::WavAudioFormat(), true);
        manager.registerFormat (new juce::AiffAudioFormat(), false);
        manager.registerFormat (new juce::FlacAudioFormat(), false);
        return true;
    }();
    juce::ignoreUnused (registered);
    return manager;
}

// A new processor is set up for each accepted file, and the file is fed to it block by block.
void renderSome (AudioFileInput& input)
{
    const auto& reader = input.reader();
    const auto channels = static_cast<int> (reader.numChannels);
    VornAudioProcessor processor;
    setUpProcessor (processor, channels, reader.sampleRate, blockSize, 100.0f, 0.0f);

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    // Reading stops at the file's stated length or at framesToRead, whichever is smaller, so a
    // file that claims ten million frames is read only to frame 8192.
    const auto end = std::min (reader.lengthInSamples, framesToRead);

    for (juce::int64 position = 0; position < end; position += blockSize)
    {
        // Example: with end at 1000, the first block is 512 frames and the second is 488.
        const auto n = static_cast<int> (std::min<juce::int64> (blockSize, end - position));
        buffer.setSize (channels, n, false, false, true);

        const auto block = input.read (buffer, position, n);
        if (block == AudioFileInput::Block::missing)
        {
            // A missing block means the file holds fewer frames than it states, so the present
            // count must fall inside this block (from position to position + n) and below the
            // stated length. Rendering then stops.
            const auto present = input.countFramesPresent (position, n);
            VORN_FUZZ_EXPECT (present >= position && present <= position + n);
            VORN_FUZZ_EXPECT (present < reader.lengthInSamples);
            return;
        }
        // A block that holds NaN ends rendering, and its output is not checked.
        if (block == AudioFileInput::Block::notANumber)
            return;

        // Audio up to +60 dBFS comes out finite; a float file may hold numbers
        // near the largest float, which no filter can lift further.
        auto peak = 0.0f;
        // The peak is taken before processing because processBlock overwrites the buffer in place.
        for (auto channel = 0; channel < channels; ++channel)
            peak = std::max (peak, buffer.getMagnitude (channel, 0, n));

        processor.processBlock (buffer, midi);
        // Only input whose magnitude is at most 1000, which is 60 dB above full scale, has to come
        // out finite.
        if (peak <= 1000.0f)
            for (auto channel = 0; channel < channels; ++channel)
                for (auto i = 0; i < n; ++i)
                    VORN_FUZZ_EXPECT (std::isfinite (buffer.getSample (channel, i)));
    }
}

// The same bytes are tried as each registered format in turn. The factory wraps the block in a new
// MemoryInputStream each time it is called, without copying it.
void run (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock bytes (data, size);

    for (auto* format : formats())
    {
        auto input = AudioFileInput::open (*format, [&bytes] { return std::make_unique<juce::MemoryInputStream> (bytes, false); });
        // A null input means this format did not open the bytes, so the next format is tried.
        if (input == nullptr)
            continue;

        // A refused file must carry a non-empty reason, and it is not rendered.
        if (const auto problem = input->problem ("input"))
        {
            VORN_FUZZ_EXPECT (problem->isNotEmpty());
            continue;
        }
        renderSome (*input);
    }
}

// Writes 300 frames of a 0.5-amplitude sine whose frequency rises with the channel index, so each
// seed is a well-formed file with the requested format, channel count, bit depth and rate.
Seed file (const char* name, const char* extension, int channels, int bits, double rate)
{
    juce::AudioBuffer<float> audio (channels, 300);
    for (auto channel = 0; channel < channels; ++channel)
        for (auto i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (channel, i, 0.5f * std::sin (0.05f * static_cast<float> (i * (channel + 1))));

    auto* format = formats().findFormatForFileExtension (extension);
    auto block = std::make_unique<juce::MemoryBlock>();
    {
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::MemoryOutputStream> (*block, false);
        auto writer = AudioWriterFactory::create (*format, stream, rate, channels, bits);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return { name, *block };
}

std::vector<Seed> seeds()
{
    return {
        file ("wav-16-stereo", ".wav", 2, 16, 44100.0), file ("wav-24-mono", ".wav", 1, 24, 48000.0),
        file ("wav-float-stereo", ".wav", 2, 32, 96000.0), file ("aiff-16-mono", ".aiff", 1, 16, 22050.0),
        file ("aiff-24-stereo", ".aiff", 2, 24, 48000.0), file ("flac-16-stereo", ".flac", 2, 16, 44100.0),
        file ("flac-24-mono", ".flac", 1, 24, 88200.0),
    };
}

// Registration runs during static initialisation, so the target is already in targets() before any
// test or fuzzer reads the list.
[[maybe_unused]] const bool registered = addTarget ({ "audio_file", run, seeds });
} // namespace
