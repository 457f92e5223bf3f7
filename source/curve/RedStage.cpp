/*
 * Places a stage's eight peak sections from a keyed row. applyTable sets the base frequency, the
 * gain multiplier and the Q values. update scales each gain by the level, weight and multiplier
 * and places the sections at fixed fractions and multiples of the base. An unknown key zeroes the
 * base, multiplier and Q values.
 */
#include "RedStage.h"

namespace vorn
{
RedStage::RedStage (bool doubled, float keyToUse, float value, float percent)
    : CurveStage (doubled, value, percent),
      key (keyToUse)
{
}

void RedStage::applyTable()
{
    struct KeyRow
    {
        float key, baseFrequency, gainMultiplier;
        std::array<float, FilterSectionBank::numSections> q;
    };

    static const KeyRow rows[] {
        { 4.0f,  52.0f,    1.3f, { 5.6f, 10.0f, 10.0f, 30.0f, 4.5f,  4.5f,  4.5f,  4.5f } },
        { 6.0f,  80.0f,    1.2f, { 2.5f, 0.1f,  0.1f,  0.1f,  16.6f, 0.1f,  0.1f,  19.7f } },
        { 7.0f,  100.0f,   1.4f, { 2.5f, 0.1f,  0.1f,  0.1f,  16.6f, 0.1f,  0.1f,  19.7f } },
        { 29.0f, 12500.0f, 2.6f, { 2.3f, 14.4f, 18.8f, 6.7f,  30.0f, 30.0f, 30.0f, 30.0f } },
    };

    // An unknown key leaves everything at zero, which the bank turns into flat sections.
    const auto* row = findRow (rows, key);
    baseFrequency = row != nullptr ? row->baseFrequency : 0.0f;
    gainMultiplier = row != nullptr ? row->gainMultiplier : 0.0f;
    bank.sectionQ = row != nullptr ? row->q : decltype (bank.sectionQ) {};
}

void RedStage::update (float newValue)
{
    const auto x = levelOf (newValue);
    const auto a = weight;
    const auto m = gainMultiplier;
    const auto b = baseFrequency;
    constexpr auto cap = 24000.0f;

    // The cuts beside the base deepen once the level passes the threshold.
    const auto threshold = doubled ? 7.2f : 3.6f;
    // k doubles the two cuts beside the base. For example, an undoubled value of 40 gives x ≈ 4.8
    // dB, over 3.6, so k is 2.
    const auto k = x > threshold ? 2.0f : 1.0f;

    bank.setSection (0, b, x * m);

    // Bases below about 193.5 Hz (12 / 0.062) park section 1 flat at 1000 Hz. Of the table's rows,
    // only the 12.5 kHz one places it, at 775 Hz.
    if (0.062f * b < 12.0f)
        bank.setSection (1, 1000.0f, 0.0f);
    else
        bank.setSection (1, 0.062f * b, 0.667f * a * x * m);

    bank.setCappedSection (2, 0.25f * b, 0.5f * a * x * m, cap, 1000.0f);
    bank.setCappedSection (3, 0.5f * b, -0.333f * a * x * m * k, cap, 1000.0f);
    bank.setCappedSection (4, 2.0f * b, -0.333f * a * x * m * k, cap, b);
    bank.setCappedSection (5, 4.0f * b, 0.5f * a * x * m, cap, 1000.0f);
    // Section 6 always gets zero gain. The cap only decides where it sits.
    bank.setCappedSection (6, 8.0f * b, 0.0f, cap, 1000.0f);
    // For the 12.5 kHz row, section 4 (25 kHz) is parked at the base. Sections 5 to 7 (50, 100 and
    // 200 kHz) are parked at 1000 Hz.
    bank.setCappedSection (7, 16.0f * b, 0.667f * a * x * m, cap, 1000.0f);

    bank.refreshCoefficients();
}
} // namespace vorn
