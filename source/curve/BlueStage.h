#pragma once

#include "CurveStage.h"

namespace vorn
{
/** The fourth curve stage: a table row chosen by its key gives the base
    frequency and the Q values; the sections sit at fixed multiples of the base
    and anything above 20 kHz is parked flat. */
class BlueStage : public CurveStage
{
public:
    BlueStage (bool doubled, float key, float value, float percent);

    void update (float value) override;

private:
    void applyTable() override;

    float key;
    float baseFrequency = 0.0f;
};
} // namespace vorn
