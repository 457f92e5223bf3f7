#include "WriteWatch.h"

namespace vorn::render
{
WriteWatch::WriteWatch (juce::FileOutputStream& destinationToWrite, bool& failedFlag)
    : destination (destinationToWrite),
      failed (failedFlag)
{
}

void WriteWatch::flush()
{
    destination.flush();
    failed = failed || destination.getStatus().failed();
}

bool WriteWatch::setPosition (juce::int64 newPosition)
{
    const auto ok = destination.setPosition (newPosition);
    failed = failed || ! ok;
    return ok;
}

juce::int64 WriteWatch::getPosition() { return destination.getPosition(); }

bool WriteWatch::write (const void* dataToWrite, size_t numberOfBytes)
{
    const auto ok = destination.write (dataToWrite, numberOfBytes);
    failed = failed || ! ok || destination.getStatus().failed();
    return ok;
}
} // namespace vorn::render
