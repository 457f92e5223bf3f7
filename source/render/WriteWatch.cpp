/*
 * Holds writes in memory and sends them on to an unbuffered file stream as large single writes. It
 * records in the caller's Record whether any write or seek failed and where the furthest byte
 * given ends. setPosition and flush empty the buffer first, so bytes land where they were meant to
 * go, and the destructor writes whatever is still held.
 */
#include "WriteWatch.h"

#include <algorithm>

namespace vorn::render
{
namespace
{
// 65536 bytes held at most before they are passed on.
constexpr size_t heldCapacity = 1 << 16;
}

WriteWatch::WriteWatch (juce::FileOutputStream& unbufferedDestination, Record& recordToKeep)
    : destination (unbufferedDestination),
      record (recordToKeep)
{
    held.reserve (heldCapacity);
    position = destination.getPosition();
}

WriteWatch::~WriteWatch() { writeHeld(); }

bool WriteWatch::pass (const void* data, size_t numberOfBytes)
{
    // The unbuffered stream's write is one system write, true only when it
    // took every byte; a short write (a limit on file sizes, a full disk)
    // leaves the stream's status as it was.
    const auto ok = destination.write (data, numberOfBytes) && destination.getStatus().wasOk();
    record.failed = record.failed || ! ok;
    return ok;
}

bool WriteWatch::writeHeld()
{
    if (held.empty())
        return ! record.failed;

    const auto ok = pass (held.data(), held.size());
    held.clear();
    return ok;
}

void WriteWatch::flush()
{
    writeHeld();
    destination.flush();
    record.failed = record.failed || destination.getStatus().failed();
}

bool WriteWatch::setPosition (juce::int64 newPosition)
{
    // A seek to the current position keeps the held bytes unwritten.
    if (newPosition == position)
        return true;

    auto ok = writeHeld();
    ok = destination.setPosition (newPosition) && ok;
    record.failed = record.failed || ! ok;
    // The position is taken from the file after the seek, so after a failed seek it matches where
    // the file really is.
    position = destination.getPosition();
    return ok;
}

bool WriteWatch::write (const void* dataToWrite, size_t numberOfBytes)
{
    if (held.size() + numberOfBytes > heldCapacity && ! writeHeld())
        return false;

    // A piece of 64 KiB or more skips the buffer and goes straight to the file.
    if (numberOfBytes >= heldCapacity)
    {
        if (! pass (dataToWrite, numberOfBytes))
            return false;
    }
    else
    {
        const auto* bytes = static_cast<const char*> (dataToWrite);
        held.insert (held.end(), bytes, bytes + numberOfBytes);
    }

    position += static_cast<juce::int64> (numberOfBytes);
    record.size = std::max (record.size, position);
    // Failure is kept once set, so every write after a failed one also returns false.
    return ! record.failed;
}
} // namespace vorn::render
