#include "AudioFileInput.h"

#include "StreamedWavSizes.h"

#include <cmath>

namespace vorn::render
{
std::unique_ptr<AudioFileInput> AudioFileInput::open (juce::AudioFormatManager& formats, const juce::File& file)
{
    for (auto* format : formats)
        if (format->canHandleFile (file))
            if (auto input = open (*format, [file] { return std::unique_ptr<juce::InputStream> (file.createInputStream()); }))
                return input;

    return nullptr;
}

bool AudioFileInput::hasAiffSoundData (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto total = stream.getTotalLength();
    auto found = false;

    if (stream.readInt() == (int) juce::ByteOrder::littleEndianInt ("FORM"))
    {
        stream.readIntBigEndian(); // the form's length, which a damaged file may overstate
        stream.readInt();          // AIFF or AIFC

        // Each chunk: its name, its length, its data padded to an even size.
        while (! found && stream.getPosition() + 8 <= total)
        {
            const auto name = stream.readInt();
            const auto length = static_cast<juce::int64> (static_cast<juce::uint32> (stream.readIntBigEndian()));
            const auto dataStart = stream.getPosition();

            // The sound data chunk starts with the offset of its first frame,
            // which must lie inside the chunk.
            if (name == (int) juce::ByteOrder::littleEndianInt ("SSND") && length >= 8 && dataStart + 8 <= total)
            {
                const auto offset = static_cast<juce::int64> (stream.readIntBigEndian());
                found = offset >= 0 && offset + 8 <= length;
            }
            stream.setPosition (dataStart + length + (length & 1));
        }
    }

    stream.setPosition (start);
    return found;
}

bool AudioFileInput::hasWavChunksInside (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto total = stream.getTotalLength();
    auto inside = true;

    stream.setPosition (start + 12); // RIFF or RF64, its length, WAVE
    while (inside && stream.getPosition() + 8 <= total)
    {
        const auto name = stream.readInt();
        const auto length = static_cast<juce::int64> (static_cast<juce::uint32> (stream.readInt()));
        const auto dataStart = stream.getPosition();

        // Only the audio may run past the end (a cut file, which the reading
        // then reports): any other chunk that claims more than the file holds
        // is damaged, and the framework's reader would take it at its word.
        if (name == (int) juce::ByteOrder::littleEndianInt ("data"))
            break;
        inside = length <= total - dataStart;
        stream.setPosition (dataStart + length + (length & 1));
    }

    stream.setPosition (start);
    return inside;
}

std::unique_ptr<AudioFileInput> AudioFileInput::open (juce::AudioFormat& format, StreamSource source)
{
    auto stream = source();
    if (stream == nullptr)
        return nullptr;

    // The framework's AIFF reader takes a file without a sound data chunk and
    // then reads from wherever its unset start points.
    if (dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr && ! hasAiffSoundData (*stream))
        return nullptr;

    // Its WAV reader takes a metadata chunk's length at its word, and spends
    // minutes on one that claims hundreds of megabytes.
    const auto isWav = dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr;
    if (isWav && ! hasWavChunksInside (*stream))
        return nullptr;

    auto sizesFromLength = false;
    if (isWav)
        stream = StreamedWavSizes::honest (std::move (stream), sizesFromLength);

    auto* watch = new ReadWatch (std::move (stream));
    // The format deletes the stream when it cannot read it.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (watch, true));
    if (reader == nullptr)
        return nullptr;

    const auto decodesAhead = dynamic_cast<juce::FlacAudioFormat*> (&format) != nullptr;
    watch->startWatching (decodesAhead ? ReadWatch::Reads::ahead : ReadWatch::Reads::exact);
    return std::unique_ptr<AudioFileInput> (new AudioFileInput (format, std::move (source), std::move (reader), *watch, sizesFromLength));
}

AudioFileInput::AudioFileInput (juce::AudioFormat& formatToUse, StreamSource sourceToUse,
                                std::unique_ptr<juce::AudioFormatReader> reader, ReadWatch& watchOverReader,
                                bool lengthFromSize)
    : format (formatToUse),
      source (std::move (sourceToUse)),
      formatReader (std::move (reader)),
      watch (watchOverReader),
      sizesFromLength (lengthFromSize)
{
}

std::optional<juce::String> AudioFileInput::problem (const juce::String& name) const
{
    const auto channels = static_cast<int> (formatReader->numChannels);
    if (channels < 1 || channels > 2)
        return "Vorn processes mono or stereo audio; " + name + " has " + juce::String (channels) + " channels";

    // The curve is made for audio rates; a header's zero or absurd rate
    // would give a filter nothing sensible to work with.
    const auto rate = formatReader->sampleRate;
    if (! (rate >= 8000.0 && rate <= 768000.0))
    {
        // A whole rate as people write it (1000000, not 1e+06).
        const auto isWhole = std::isfinite (rate) && std::abs (rate) < 1.0e15 && rate == std::floor (rate);
        const auto rateText = isWhole ? juce::String (static_cast<juce::int64> (rate)) : juce::String (rate);
        return "Vorn renders audio from 8000 to 768000 Hz; " + name + " says " + rateText + " Hz";
    }

    // A file cut inside its header shows as one without audio.
    if (formatReader->lengthInSamples <= 0)
        return "cannot read " + name + ": it holds no audio (the file may end early or be damaged)";

    return std::nullopt;
}

AudioFileInput::Block AudioFileInput::read (juce::AudioBuffer<float>& buffer, juce::int64 position, int numFrames)
{
    const auto channels = static_cast<int> (formatReader->numChannels);
    if (! formatReader->read (&buffer, 0, numFrames, position, true, channels > 1) || watch.wasStarved())
        return Block::missing;

    for (auto channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (auto i = 0; i < numFrames; ++i)
            if (! std::isfinite (samples[i]))
                return Block::notANumber;
    }
    return Block::complete;
}

juce::int64 AudioFileInput::countFramesPresent (juce::int64 blockStart, int blockLength) const
{
    const auto second = open (format, source);
    if (second == nullptr)
        return 0;

    auto& reader = *second->formatReader;
    const auto channels = static_cast<int> (reader.numChannels);
    juce::AudioBuffer<float> buffer (channels, 65536);

    for (juce::int64 position = 0; position < blockStart; position += buffer.getNumSamples())
    {
        const auto n = static_cast<int> (std::min<juce::int64> (buffer.getNumSamples(), blockStart - position));
        reader.read (&buffer, 0, n, position, true, channels > 1);
        if (second->watch.wasStarved())
            return position;
    }

    for (auto frame = blockStart; frame < blockStart + blockLength; ++frame)
    {
        reader.read (&buffer, 0, 1, frame, true, channels > 1);
        if (second->watch.wasStarved())
            return frame;
    }
    return blockStart + blockLength;
}
} // namespace vorn::render
