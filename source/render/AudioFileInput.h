#pragma once

#include "ReadWatch.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <variant>

namespace vorn::render
{
/** Audio read as vorn-render reads it: through the framework's readers, with
    a watch over the bytes, so that a file holding less than its header
    promises, or data that cannot be decoded to the end, is told apart from
    silence. */
class AudioFileInput
{
public:
    /** Opens the bytes anew each time it is called (the count of frames
        present reads them a second time). */
    using StreamSource = std::function<std::unique_ptr<juce::InputStream>()>;

    /** The file, read by the first of the formats that claims its extension
        and can read it; nullptr when none can. */
    static std::unique_ptr<AudioFileInput> open (juce::AudioFormatManager& formats, const juce::File& file);

    /** The bytes read by this one format; nullptr when it cannot. */
    static std::unique_ptr<AudioFileInput> open (juce::AudioFormat& format, StreamSource source);

    /** Why vorn-render would not render this audio, if it would not: its
        channels or its rate. The name is the file's, for the message. */
    std::optional<juce::String> problem (const juce::String& name) const;

    const juce::AudioFormatReader& reader() const { return *formatReader; }

    /** Whether the file did not say how long its audio is (a WAV written as
        a stream), so that its length came from the file's size. */
    bool lengthFromFileSize() const { return sizesFromLength; }

    enum class Block { complete, missing, notANumber };

    /** Reads frames into the buffer's first numFrames samples (the buffer
        has the file's channels). */
    Block read (juce::AudioBuffer<float>& buffer, juce::int64 position, int numFrames);

    /** After a block came back missing: how many frames of the file can be
        read, found with a second reader that goes frame by frame through
        that block. */
    juce::int64 countFramesPresent (juce::int64 blockStart, int blockLength) const;

private:
    /** Whether the stream holds an AIFF form with a sound data chunk whose
        header lies inside the stream and whose first frame lies inside the
        chunk; the stream's position is kept. */
    static bool hasAiffSoundData (juce::InputStream& stream);

    /** Whether every chunk of a WAV file before its audio lies inside the
        stream; the stream's position is kept. */
    static bool hasWavChunksInside (juce::InputStream& stream);

    AudioFileInput (juce::AudioFormat& format, StreamSource source, std::unique_ptr<juce::AudioFormatReader> reader, ReadWatch& watch,
                    bool sizesFromLength);

    juce::AudioFormat& format;
    StreamSource source;
    std::unique_ptr<juce::AudioFormatReader> formatReader;
    ReadWatch& watch;
    bool sizesFromLength;
};
} // namespace vorn::render
