#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace vorn::render
{
/** Makes audio file writers through whichever interface the framework in use
    offers: JUCE 8.0.9 replaced the writer factory taking a raw stream and
    loose settings with one taking an owned stream and an options object. */
class AudioWriterFactory
{
public:
    /** A writer of the given format and settings that owns the stream from
        then on, or nullptr, in which case the stream stays with the caller.
        32 bits means floating point, as in the formats that offer it. */
    static std::unique_ptr<juce::AudioFormatWriter> create (juce::AudioFormat& format, std::unique_ptr<juce::OutputStream>& stream,
                                                            double sampleRate, int numChannels, int bitsPerSample)
    {
#if JUCE_VERSION >= 0x080009
        return format.createWriterFor (stream, juce::AudioFormatWriterOptions {}
                                                   .withSampleRate (sampleRate)
                                                   .withNumChannels (numChannels)
                                                   .withBitsPerSample (bitsPerSample));
#else
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                                                                 bitsPerSample, {}, 0));
        if (writer != nullptr)
            stream.release(); // the writer owns it now
        return writer;
#endif
    }
};
} // namespace vorn::render
