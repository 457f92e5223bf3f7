/*
 * Forwards every call to the wrapped stream. Only read and isExhausted can set the starved flag,
 * and only after startWatching, which also clears any earlier flag. Once set, the flag stays set.
 */
#include "ReadWatch.h"

namespace vorn::render
{
ReadWatch::ReadWatch (std::unique_ptr<juce::InputStream> sourceToRead)
    : source (std::move (sourceToRead))
{
}

void ReadWatch::startWatching (Reads how)
{
    watching = true;
    reads = how;
    starved = false;
}

juce::int64 ReadWatch::getTotalLength() { return source->getTotalLength(); }
bool ReadWatch::isExhausted()
{
    const auto exhausted = source->isExhausted();
    // A decoder asks this when it needs more bytes, before it reads.
    starved = starved || (watching && reads == Reads::ahead && exhausted);
    return exhausted;
}
juce::int64 ReadWatch::getPosition() { return source->getPosition(); }
bool ReadWatch::setPosition (juce::int64 newPosition) { return source->setPosition (newPosition); }

int ReadWatch::read (void* destBuffer, int maxBytesToRead)
{
    const auto got = source->read (destBuffer, maxBytesToRead);

    // For example, in exact mode a request for 4096 bytes that returns 3000 sets starved. In ahead
    // mode only a read of nothing or less does. Empty requests are ignored.
    if (watching && maxBytesToRead > 0)
        starved = starved || (reads == Reads::exact ? got < maxBytesToRead : got <= 0);

    return got;
}
} // namespace vorn::render
