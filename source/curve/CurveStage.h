#pragma once

#include "FilterSectionBank.h"

#include <algorithm>
#include <iterator>

namespace vorn
{
/** What the curve's stages have in common: a bank of eight sections set from
    one value and a weight, and a table row chosen when the stage is prepared.
    Each stage places its sections by its own rules in update(). */
class CurveStage
{
public:
    virtual ~CurveStage() = default;

    void prepare (double sampleRate, int maximumBlockSize);
    void reset();
    void process (juce::AudioBuffer<float>& buffer);

    /** Places the sections for this value and rebuilds their coefficients,
        keeping the filters' state. */
    virtual void update (float value) = 0;

    const FilterSectionBank& getBank() const noexcept { return bank; }
    FilterSectionBank& getBank() noexcept { return bank; }

protected:
    CurveStage (bool doubled, float value, float percent);

    /** Chooses the stage's table row: its base frequency, Q values and the like. */
    virtual void applyTable() = 0;

    /** The row of a stage's table whose key is the given one, or none. */
    template <typename Row, size_t numRows>
    static const Row* findRow (const Row (&rows)[numRows], float key) noexcept
    {
        const auto* found = std::find_if (std::begin (rows), std::end (rows), [key] (const Row& row) { return row.key == key; });
        return found != std::end (rows) ? found : nullptr;
    }

    /** The level a value gives the stage's base section, in dB: the value
        over 8.33, twice that when the stage is doubled. */
    float levelOf (float value) const noexcept;

    const bool doubled;
    const float value;
    const float weight;
    FilterSectionBank bank;
};
} // namespace vorn
