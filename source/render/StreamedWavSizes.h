#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace vorn::render
{
/** A WAV file written as a stream, by a writer that could not seek back to
    fill in its sizes: its RIFF or data chunk size says 0xFFFFFFFF (ffmpeg),
    0x7FFFF000 (sox and arecord writing to a pipe) or 0, and its audio runs
    to the end of the file. Such a file is read through a stream that shows
    the sizes the file's length gives, so the framework's reader sees an
    ordinary file. A size that promises more than the file holds but is not
    one of these marks is left alone: that file is cut or damaged. */
class StreamedWavSizes : public juce::InputStream
{
public:
    /** The stream itself when it holds no streamed WAV sizes, or else a
        stream over it that shows the sizes its length gives. */
    static std::unique_ptr<juce::InputStream> honest (std::unique_ptr<juce::InputStream> source, bool& sizesFromLength);

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }
    int read (void* destBuffer, int maxBytesToRead) override;

private:
    struct Size
    {
        juce::int64 offset;   // of the four little-endian bytes
        juce::uint32 value;
    };

    StreamedWavSizes (std::unique_ptr<juce::InputStream> source, Size riffSize, Size dataSize);

    /** Where the data chunk's size sits, if the stream is a RIFF WAVE whose
        data chunk size is a streaming writer's mark; the position is kept. */
    static std::optional<juce::int64> streamedDataSizeOffset (juce::InputStream& stream);

    /** Whether a chunk header that fits in the stream sits at the position,
        as after a truly empty data chunk; the position is kept. */
    static bool chunkHeaderAt (juce::InputStream& stream, juce::int64 position);

    std::unique_ptr<juce::InputStream> source;
    Size sizes[2];
};
} // namespace vorn::render
