/*
 * Finds a RIFF WAVE whose data chunk size is a streaming writer's mark and wraps its stream so
 * that the RIFF and data sizes read as the file's length gives them. honest calls
 * streamedDataSizeOffset, which walks the chunks from the stream's current position and puts the
 * position back afterwards. On a match, honest works out both sizes from the total length, clamped
 * to 32 bits, and builds the wrapper. The wrapper passes every call on to the source; read also
 * overwrites the eight size bytes wherever they fall inside the bytes read.
 */
#include "StreamedWavSizes.h"

#include <algorithm>

namespace vorn::render
{
namespace
{
// The two nonzero marks; a size of 0 is judged separately in streamedDataSizeOffset.
bool isStreamingMark (juce::uint32 size)
{
    return size == 0xFFFFFFFFu || size == 0x7FFFF000u;
}

juce::uint32 clampedToUint32 (juce::int64 size)
{
    // A file over 4 GiB gets the largest 32-bit size; a negative difference becomes 0.
    return static_cast<juce::uint32> (juce::jlimit<juce::int64> (0, 0xFFFFFFFFll, size));
}
} // namespace

// A header counts only when its name is four printable ASCII characters and its stated length fits
// in the stream.
bool StreamedWavSizes::chunkHeaderAt (juce::InputStream& stream, juce::int64 position)
{
    const auto start = stream.getPosition();
    auto found = false;

    if (position + 8 <= stream.getTotalLength() && stream.setPosition (position))
    {
        char name[4] {};
        stream.read (name, 4);
        // The size is read as unsigned so that a size with its top bit set does not turn negative.
        const auto length = static_cast<juce::int64> (static_cast<juce::uint32> (stream.readInt()));
        found = std::all_of (std::begin (name), std::end (name), [] (char c) { return c >= 0x20 && c < 0x7f; })
             && position + 8 + length <= stream.getTotalLength();
    }

    stream.setPosition (start);
    return found;
}

std::optional<juce::int64> StreamedWavSizes::streamedDataSizeOffset (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto total = stream.getTotalLength();
    std::optional<juce::int64> found;

    // Only a plain RIFF: an RF64 file gives its sizes in its ds64 chunk.
    if (stream.readInt() == (int) juce::ByteOrder::littleEndianInt ("RIFF"))
    {
        stream.readInt();
        if (stream.readInt() == (int) juce::ByteOrder::littleEndianInt ("WAVE"))
        {
            // Each pass reads one 8-byte chunk header. The walk stops at the data chunk or when no
            // full header remains. The RIFF size read just before is skipped, because it may
            // itself be a mark.
            while (stream.getPosition() + 8 <= total)
            {
                const auto name = stream.readInt();
                const auto sizeOffset = stream.getPosition();
                const auto length = static_cast<juce::uint32> (stream.readInt());
                const auto dataStart = stream.getPosition();

                if (name == (int) juce::ByteOrder::littleEndianInt ("data"))
                {
                    // A mark that the bytes present do not bear out: more
                    // than they hold, or nothing where samples follow (an
                    // empty data chunk followed by another chunk is empty).
                    const auto present = total - dataStart;
                    // A size of 0 counts as streamed when bytes follow that do not form a chunk
                    // header. A nonzero size counts only when it is a mark and claims more than is
                    // present.
                    const auto streamed = length == 0 ? present > 0 && ! chunkHeaderAt (stream, dataStart)
                                                      : isStreamingMark (length) && present < static_cast<juce::int64> (length);
                    if (streamed)
                        found = sizeOffset;
                    break;
                }
                // Chunks are padded to even length: a 25-byte chunk is followed by the next header
                // 26 bytes after its data.
                stream.setPosition (dataStart + length + (length & 1));
            }
        }
    }

    stream.setPosition (start);
    return found;
}

// sizesFromLength tells the caller whether the sizes shown come from the file's length. A null
// source comes back unchanged.
std::unique_ptr<juce::InputStream> StreamedWavSizes::honest (std::unique_ptr<juce::InputStream> source, bool& sizesFromLength)
{
    sizesFromLength = false;
    if (source == nullptr)
        return source;

    const auto offset = streamedDataSizeOffset (*source);
    if (! offset.has_value())
        return source;

    const auto total = source->getTotalLength();
    const auto start = source->getPosition();
    sizesFromLength = true;
    // The RIFF size counts everything after its own 8-byte header. The data size counts everything
    // after its own size field: with the field at 40 and 1000044 bytes in all, it is 1000000.
    const Size riffSize { start + 4, clampedToUint32 (total - start - 8) };
    const Size dataSize { *offset, clampedToUint32 (total - *offset - 4) };
    return std::unique_ptr<juce::InputStream> (new StreamedWavSizes (std::move (source), riffSize, dataSize));
}

StreamedWavSizes::StreamedWavSizes (std::unique_ptr<juce::InputStream> sourceStream, Size riffSize, Size dataSize)
    : source (std::move (sourceStream)), sizes { riffSize, dataSize }
{
}

int StreamedWavSizes::read (void* destBuffer, int maxBytesToRead)
{
    const auto position = source->getPosition();
    const auto count = source->read (destBuffer, maxBytesToRead);

    // Each size's bytes that fall inside what was read are shown as the size
    // the file's length gives.
    for (const auto& size : sizes)
    {
        for (auto i = 0; i < 4; ++i)
        {
            // at is the byte's index in this read. Each byte is checked alone, so a read that
            // holds only some of a size's four bytes still gets those bytes patched.
            const auto at = size.offset + i - position;
            if (at >= 0 && at < count)
                static_cast<char*> (destBuffer)[at] = static_cast<char> ((size.value >> (8 * i)) & 0xff);
        }
    }
    return count;
}
} // namespace vorn::render
