#pragma once

#include <juce_core/juce_core.h>

namespace vorn::render
{
/** Passes a writer's bytes on to a file stream the caller keeps, and sets
    the caller's flag when a write, seek or flush fails: the audio writers
    drop such failures when they rewrite their headers as they close, and
    they delete their stream, so the flag lives with the caller. */
class WriteWatch : public juce::OutputStream
{
public:
    WriteWatch (juce::FileOutputStream& destination, bool& failed);

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override;
    bool write (const void* dataToWrite, size_t numberOfBytes) override;

private:
    juce::FileOutputStream& destination;
    bool& failed;
};
} // namespace vorn::render
