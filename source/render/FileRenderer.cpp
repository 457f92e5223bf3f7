/*
 * Renders one input file into one output file. AudioFileInput opens and checks the input, and
 * checkOutputPath checks the target. Output goes into a hidden temporary file beside the target,
 * through a WriteWatch that records what was written and whether a write failed. Each block is
 * read, checked for missing or non-finite samples, run through a processor set up as a host would
 * set it up, measured for its peak, written, and reported to the progress callback. The temporary
 * file replaces the target only after the writer is closed, the stream is flushed and the size on
 * disk matches the recorded size, so every earlier return leaves the target as it was.
 */
#include "FileRenderer.h"
#include "AudioWriterFactory.h"

#include "ProcessorSetup.h"
#include "AudioFileInput.h"
#include "WriteWatch.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vorn::render
{
namespace
{
juce::String displayName (const juce::File& file)
{
    return file.getFileName();
}

juce::AudioFormat* formatFor (juce::AudioFormatManager& formats, const juce::File& file)
{
    return formats.findFormatForFileExtension (file.getFileExtension());
}

// Floating-point input defaults to 32-bit floating-point output. Integer input of 16 bits or fewer
// gives 16 (an 8-bit file becomes 16), and anything wider gives 24 (a 20-bit file becomes 24).
int defaultBits (const juce::AudioFormatReader& reader)
{
    if (reader.usesFloatingPointData)
        return 32;

    return reader.bitsPerSample <= 16 ? 16 : 24;
}

// The checks run in this order, and the first one that fails gives the message.
std::optional<juce::String> checkOutputPath (const RenderOptions& options, juce::AudioFormatManager& formats, int bits)
{
    const auto& output = options.output;

    // When the output already exists, its resolved link target is compared as well, so a link
    // pointing at the input is refused like the input's own path.
    if (output == options.input
        || (output.exists() && output.getLinkedTarget() == options.input.getLinkedTarget()))
        return juce::String ("the output file must not be the input file (") + displayName (output) + ")";

    auto* format = formatFor (formats, output);
    if (format == nullptr)
        return "unknown output format for " + displayName (output) + ": use .wav, .aiff or .flac";

    // The hint offers "16 or 24" only when the format can hold 16 bits; otherwise it offers just
    // 24.
    if (! format->getPossibleBitDepths().contains (bits))
        return format->getFormatName() + " output cannot hold " + juce::String (bits) + "-bit samples; choose --bits "
             + juce::String (format->getPossibleBitDepths().contains (16) ? "16 or 24" : "24");

    // The temporary file is created in this folder, so the folder must exist and be writable.
    const auto folder = output.getParentDirectory();
    if (! folder.isDirectory() || ! folder.hasWriteAccess())
        return "cannot write to the folder " + folder.getFullPathName();

    if (output.isDirectory())
        return output.getFullPathName() + " is a folder";

    return std::nullopt;
}

/** A short write leaves no error status: then the likely causes are named. */
juce::String unwritableOutputMessage (const RenderOptions& options, const juce::Result& status)
{
    const auto reason = status.failed() ? status.getErrorMessage() : juce::String ("the disk is full, or a limit on file sizes was reached");
    return "cannot write " + displayName (options.output) + " in full (" + reason + "); nothing was written";
}
} // namespace

std::variant<FileRenderer::Summary, juce::String> FileRenderer::render (const RenderOptions& options, const ProgressCallback& progress)
{
    juce::AudioFormatManager formats;
    // WAV is registered as the default format. The order of registration is the order in which
    // AudioFileInput::open tries the formats.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    // This is checked first, so a missing file gets its own message instead of the general
    // decoding failure.
    if (! options.input.existsAsFile())
        return "cannot read " + options.input.getFullPathName() + ": no such file";

    const auto input = AudioFileInput::open (formats, options.input);
    if (input == nullptr)
        return "cannot read " + displayName (options.input) + ": not a WAV, AIFF or FLAC file that can be decoded";

    if (auto problem = input->problem (displayName (options.input)))
        return *problem + "; nothing was written";

    // The reader belongs to the input, which lives until the function returns.
    const auto* reader = &input->reader();
    const auto numChannels = static_cast<int> (reader->numChannels);
    // An explicit --bits wins; otherwise the depth follows the input.
    const auto bits = options.bits.value_or (defaultBits (*reader));
    if (auto problem = checkOutputPath (options, formats, bits))
        return *problem;

    // Destroyed in reverse: the writer (closing its stream), the file, and
    // last the temporary file, which is deleted unless it took the target's place.
    juce::TemporaryFile temporary (options.output, juce::TemporaryFile::useHiddenFile);
    // Unbuffered: the watch buffers, and it alone sees each write's count.
    auto outputFile = temporary.getFile().createOutputStream (0);
    // A stream can be returned even though the file failed to open, so failedToOpen is checked as
    // well.
    if (outputFile == nullptr || outputFile->failedToOpen())
        return "cannot write to the folder " + options.output.getParentDirectory().getFullPathName();

    // The WriteWatch fills this record. Its failed flag is checked after each block and again at
    // the end, and its size is compared with the file on disk.
    WriteWatch::Record written;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        // The scope ends the local pointer. On success the writer has taken the stream; on failure
        // the pointer still holds the WriteWatch and destroys it here. formatFor cannot return
        // nullptr, because checkOutputPath has already passed.
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<WriteWatch> (*outputFile, written);
        writer = AudioWriterFactory::create (*formatFor (formats, options.output), stream, reader->sampleRate, numChannels, bits);
        if (writer == nullptr)
            return "cannot write " + displayName (options.output) + " at " + juce::String (bits) + " bits and "
                 + juce::String (reader->sampleRate) + " Hz";
    }

    VornAudioProcessor processor;
    // The processor takes the input's channels and rate, so the output keeps both.
    setUpProcessor (processor, numChannels, reader->sampleRate, options.blockSize, options.skimmingPercent, options.outputDb, options.curveMode);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto totalSamples = reader->lengthInSamples;
    juce::AudioBuffer<float> buffer (numChannels, options.blockSize);
    juce::MidiBuffer midi;
    Summary summary;

    // Diagnostics: VORN_STATES names a file that receives every filter state
    // after each block (floats in the processor's byte order), so that two
    // builds can be compared at the block where their states first part.
    std::unique_ptr<juce::FileOutputStream> states;
    if (const auto statesPath = juce::SystemStats::getEnvironmentVariable ("VORN_STATES", {}); statesPath.isNotEmpty())
    {
        // The old file is deleted first because a FileOutputStream opened on an existing file
        // appends to it; this way the file holds only this run's states.
        juce::File (statesPath).deleteFile();
        states = std::make_unique<juce::FileOutputStream> (juce::File (statesPath));
    }

    // The last block may be shorter. With 1000 frames and a block size of 512, the blocks are 512
    // frames at position 0 and 488 frames at position 512.
    for (juce::int64 position = 0; position < totalSamples; position += options.blockSize)
    {
        const auto n = static_cast<int> (std::min<juce::int64> (options.blockSize, totalSamples - position));
        // Reallocation is avoided, so shrinking the buffer for the last block keeps its memory.
        buffer.setSize (numChannels, n, false, false, true);

        const auto block = input->read (buffer, position, n);
        if (block == AudioFileInput::Block::missing)
            return "cannot read " + displayName (options.input) + ": it promises " + juce::String (totalSamples) + " frames but holds only "
                 + juce::String (input->countFramesPresent (position, n)) + " that can be read (the file ends early or is damaged); nothing was written";
        if (block == AudioFileInput::Block::notANumber)
            return "cannot read " + displayName (options.input) + ": it holds samples that are not numbers (NaN or infinity); nothing was written";

        processor.processBlock (buffer, midi);

        if (states != nullptr)
        {
            const auto values = processor.getFilterStates();
            states->write (values.data(), values.size() * sizeof (float));
        }

        // The peak is measured after processing, so it is the peak of the output.
        for (auto c = 0; c < numChannels; ++c)
            summary.peak = juce::jmax (summary.peak, buffer.getMagnitude (c, 0, n));

        // A write can fail in either place: the writer can report it, or the watch can record a
        // short write below the writer.
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n) || written.failed)
            return unwritableOutputMessage (options, outputFile->getStatus());

        // In the 1000-frame example, the last block reports (512 + 488) / 1000 = 1.0. Returning
        // early lets the temporary file be deleted.
        if (progress && ! progress (static_cast<double> (position + n) / static_cast<double> (totalSamples)))
            return juce::String ("interrupted; ") + displayName (options.output) + " was not written";
    }

    writer.reset(); // completes the file's header, and the watch writes what it holds
    outputFile->flush();
    if (written.failed || outputFile->getStatus().failed())
        return unwritableOutputMessage (options, outputFile->getStatus());
    // The file is closed before its size on disk is read.
    outputFile.reset();

    // The last word: the file on the disk is as long as what was written.
    if (temporary.getFile().getSize() != written.size)
        return unwritableOutputMessage (options, juce::Result::ok());

    // This is the only step that touches the target file.
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot replace " + options.output.getFullPathName();

    // For example, 96000 frames at 48000 Hz give 2 seconds. The elapsed time includes the final
    // writes and the replacement.
    summary.audioSeconds = static_cast<double> (totalSamples) / reader->sampleRate;
    summary.elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    summary.clipped = processor.clipFlag.load();
    summary.lengthFromFileSize = input->lengthFromFileSize();
    summary.frames = totalSamples;
    return summary;
}
} // namespace vorn::render
