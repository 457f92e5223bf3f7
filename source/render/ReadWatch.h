#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vorn::render
{
/** Passes an audio file's bytes to its reader and notices when the reader
    asks for bytes the file does not have. The readers fill what is missing
    with silence and report success, so this is how a file that ends before
    its header's promise shows. */
class ReadWatch : public juce::InputStream
{
public:
    /** How the reader reads its samples: a reader of plain samples asks for
        exactly the bytes it needs, so any short read means missing data; a
        decoder reads ahead in chunks, so only its wanting bytes after the
        end does (an empty read, or asking whether the end is reached while
        the end is reached). */
    enum class Reads { exact, ahead };

    explicit ReadWatch (std::unique_ptr<juce::InputStream> source);

    /** From here on, reads are watched (the reader's header parsing may
        legitimately read up to the end). */
    void startWatching (Reads how);

    /** Whether a watched read came up short as described above. */
    bool wasStarved() const { return starved; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    bool watching = false, starved = false;
    Reads reads = Reads::exact;
};
} // namespace vorn::render
