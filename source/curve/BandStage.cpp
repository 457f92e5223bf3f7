/*
 * Places a stage's eight peak sections around one base frequency. applyTable picks the Q values
 * for sections 0 and 4 from the base, and update sets every section's frequency and gain from the
 * level and weight. It then rebuilds the bank's coefficients.
 */
#include "BandStage.h"

namespace vorn
{
BandStage::BandStage (bool doubled, float baseFrequencyToUse, float value, float percent)
    : CurveStage (doubled, value, percent),
      baseFrequency (baseFrequencyToUse)
{
}

void BandStage::applyTable()
{
    struct QRow { float upperBound, q0, q4; };

    // Upper bounds are inclusive; anything above the last row gets the broadest pair.
    static constexpr QRow rows[] { { 6300.0f, 4.5f, 4.5f },
                                   { 6600.0f, 4.0f, 3.7f },
                                   { 6900.0f, 3.5f, 3.1f },
                                   { 7200.0f, 2.5f, 2.3f },
                                   { 7500.0f, 1.5f, 1.3f } };

    // These are used when the base lies above every bound. A base of 6500 Hz fails the 6300 Hz
    // bound, meets the 6600 Hz one, and takes 4.0 and 3.7.
    float q0 = 1.5f, q4 = 0.1f;

    for (const auto& row : rows)
    {
        if (baseFrequency <= row.upperBound)
        {
            q0 = row.q0;
            q4 = row.q4;
            break;
        }
    }

    bank.sectionQ = { q0, 4.5f, 4.5f, 4.5f, q4, 4.5f, 4.5f, 4.5f };
}

void BandStage::update (float newValue)
{
    const auto level = levelOf (newValue);

    const auto f = baseFrequency;
    const auto a = weight;
    constexpr auto cap = 20000.0f;

    bank.setSection (0, f, level);
    // Below a base of about 322.6 Hz (20 / 0.062), section 1 is parked at 1000 Hz. Its gain is 0
    // dB either way, so it stays flat.
    bank.setSection (1, 0.062f * f < 20.0f ? 1000.0f : 0.062f * f, 0.0f);
    bank.setCappedSection (2, 0.25f * f, 0.333f * level * a, cap, 1000.0f);
    bank.setCappedSection (3, 0.5f * f, -0.333f * level * a, cap, 1000.0f);
    bank.setCappedSection (4, 2.0f * f, 0.33f * level * a, cap, f);
    bank.setCappedSection (5, 4.0f * f, 0.333f * level * a, cap, 1000.0f);
    bank.setCappedSection (6, 8.0f * f, 0.167f * level * a, cap, 1000.0f);
    // Section 7 copies section 6's frequency as just set, its parked 1000 Hz included, so it must
    // come after section 6.
    bank.setSection (7, bank.sectionFrequency[6], 0.0f);

    bank.refreshCoefficients();
}
} // namespace vorn
