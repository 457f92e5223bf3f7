#pragma once

#include <cstdint>

namespace vorn
{
/** What a processor and a format's wrapper tell each other of silence,
    around each block on the audio thread; bit c stands for channel c of the
    main bus. Only a plain header, so that a wrapper's own source can take it
    in before the framework's headers. */
class HostSilence
{
public:
    virtual ~HostSilence() = default;

    /** Before a block: the input channels the host marks as silent, which
        spares their scan; for the next block only. */
    virtual void setHostSilentInputs (uint32_t channels) noexcept = 0;

    /** After a block: the channels written as all zeros. */
    virtual uint32_t getSilentOutputs() const noexcept = 0;

    /** After a block: it was silent and written as silence at rest, so that
        further silent blocks come out as the same silence and change
        nothing; a host may stop calling until its input changes. */
    virtual bool isResting() const noexcept = 0;
};
} // namespace vorn
