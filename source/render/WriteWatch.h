#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vorn::render
{
/** Stands between an audio writer and its file, so that a render can tell
    whether every byte reached the disk. The framework's file stream drops
    the result of the write it makes when it seeks or flushes, and a short
    write sets no error status; the audio writers in turn ignore failures
    while they rewrite their headers as they close, and they delete their
    stream. So this stream does its own buffering over an unbuffered file
    stream, checks the count of every write it makes, and keeps what it
    finds in a record that lives with the caller. */
class WriteWatch : public juce::OutputStream
{
public:
    struct Record
    {
        bool failed = false;
        juce::int64 size = 0; ///< where the furthest byte given to the stream ends
    };

    /** The destination must be unbuffered (made with a buffer size of 0), so
        that each write here is one write to the file, whose count is known. */
    WriteWatch (juce::FileOutputStream& unbufferedDestination, Record& record);
    ~WriteWatch() override;

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* dataToWrite, size_t numberOfBytes) override;

private:
    bool pass (const void* data, size_t numberOfBytes);
    bool writeHeld();

    juce::FileOutputStream& destination;
    Record& record;
    std::vector<char> held;
    juce::int64 position = 0;
};
} // namespace vorn::render
