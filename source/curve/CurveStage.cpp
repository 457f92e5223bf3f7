/*
 * Shared stage setup. prepare stores the rate, lets the subclass pick its row, places the sections
 * from the stored value and readies the bank. process and reset forward to the bank.
 */
#include "CurveStage.h"

namespace vorn
{
CurveStage::CurveStage (bool doubledToUse, float valueToUse, float percent)
    : doubled (doubledToUse),
      value (valueToUse),
      weight (percent / 100.0f)
{
}

void CurveStage::prepare (double sampleRate, int maximumBlockSize)
{
    bank.sampleRate = static_cast<float> (sampleRate);
    // This must run before update, which reads the base frequency and Q values it sets.
    applyTable();
    update (value);
    bank.prepareSections (sampleRate, maximumBlockSize);
}

void CurveStage::reset()
{
    bank.reset();
}

void CurveStage::process (juce::AudioBuffer<float>& buffer)
{
    bank.process (buffer);
}

float CurveStage::levelOf (float newValue) const noexcept
{
    auto level = newValue / 8.33f;

    if (doubled)
        level *= 2.0f;

    return level;
}
} // namespace vorn
