#pragma once

#include "CurveStage.h"

namespace vorn
{
/** A curve stage whose sections sit at fixed multiples of a base frequency:
    the base carries the full level, the multiples weighted shares of it. */
class BandStage : public CurveStage
{
public:
    BandStage (bool doubled, float baseFrequency, float value, float percent);

    void update (float value) override;

private:
    void applyTable() override;

    float baseFrequency;
};
} // namespace vorn
