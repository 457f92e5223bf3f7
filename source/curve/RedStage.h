#pragma once

#include "CurveStage.h"

namespace vorn
{
/** The last curve stage: a table row chosen by its key gives the base
    frequency, a gain multiplier and the Q values; multiples above 24 kHz are
    made flat. */
class RedStage : public CurveStage
{
public:
    RedStage (bool doubled, float key, float value, float percent);

    void update (float value) override;

private:
    void applyTable() override;

    float key;
    float baseFrequency = 0.0f;
    float gainMultiplier = 0.0f;
};
} // namespace vorn
