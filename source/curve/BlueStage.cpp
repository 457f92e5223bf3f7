/*
 * Builds a stage's eight peak sections from a key. applyTable looks up the key's base frequency
 * and per-section Q values. update then derives each section's frequency and gain from the level,
 * the weight, the key and whether the stage is doubled, and rebuilds the coefficients.
 */
#include "BlueStage.h"

namespace vorn
{
BlueStage::BlueStage (bool doubled, float keyToUse, float value, float percent)
    : CurveStage (doubled, value, percent),
      key (keyToUse)
{
}

void BlueStage::applyTable()
{
    struct KeyRow
    {
        float key, baseFrequency;
        std::array<float, FilterSectionBank::numSections> q;
    };

    static const KeyRow rows[] {
        { 5.0f,  520.0f,   { 1.0f, 11.0f, 3.3f, 4.5f, 3.9f, 30.0f, 30.0f, 6.9f } },
        { 6.0f,  1030.0f,  { 1.0f, 1.0f,  3.3f, 4.5f, 3.9f, 30.0f, 30.0f, 6.9f } },
        { 11.0f, 6300.0f,  { 1.0f, 1.7f,  1.2f, 2.0f, 1.9f, 0.1f,  30.0f, 0.1f } },
        { 13.0f, 10300.0f, { 1.0f, 0.9f,  1.2f, 2.0f, 1.9f, 0.1f,  4.5f,  0.1f } },
        { 14.0f, 12000.0f, { 1.0f, 0.9f,  1.2f, 2.0f, 1.9f, 0.1f,  4.5f,  0.1f } },
        { 15.0f, 16380.0f, { 1.0f, 0.9f,  1.2f, 2.0f, 1.9f, 0.1f,  4.5f,  0.1f } },
    };

    // An unknown key leaves base frequency and Q at zero, which the bank turns
    // into flat sections.
    const auto* row = findRow (rows, key);
    baseFrequency = row != nullptr ? row->baseFrequency : 0.0f;
    bank.sectionQ = row != nullptr ? row->q : decltype (bank.sectionQ) {};
}

void BlueStage::update (float newValue)
{
    const auto x = levelOf (newValue);
    const auto a = weight;
    const auto b = baseFrequency;
    constexpr auto cap = 20000.0f;

    // Sections 1 and 7 limit the level they follow: to 9 dB when doubled, else 4.5 dB.
    const auto levelLimit = doubled ? 9.0f : 4.5f;
    // x is in dB. For example, value 50 doubled gives 50 / 8.33 × 2 ≈ 12.0 dB, over the 9 dB
    // limit.
    const auto overLimit = x > levelLimit;

    float section1Gain = 0.0f;
    // Bases below 12 / 0.0638 ≈ 188 Hz keep section 1 at 0 dB, and so does the zero base of an
    // unknown key.
    if (! (0.0638f * b < 12.0f))
        section1Gain = doubled ? (overLimit ? 4.5f * a : 0.5f * a * x)
                               : (overLimit ? 0.5f * a * 4.5f : 0.5f * a * x);

    // Only keys 6 to 8 give section 5 the larger share, and of the table's keys only 6 does.
    const auto section5Share = (key > 5.0f && key < 9.0f) ? 0.8f : 0.375f;

    float section6Frequency, section6Gain;
    // Above 8 kHz the section sits six octaves down (1/64). Below 129 Hz it sits seven octaves up.
    // Otherwise it sits at the third harmonic, where key 6's 1030 Hz base gives 3090 Hz at 0.8 · a
    // · x.
    if (b > 8000.0f)
    {
        section6Frequency = 0.015625f * b;
        section6Gain = 0.5f * a * x;
    }
    else if (b < 129.0f)
    {
        section6Frequency = 128.0f * b;
        section6Gain = 0.5f * a * x;
    }
    else
    {
        section6Frequency = 3.0f * b;
        section6Gain = (key > 5.0f && key < 11.0f) ? 0.8f * a * x : 0.0f;
    }

    // For example, an undoubled stage over 4.5 dB gets 0.75.
    const auto section7Factor = doubled ? (overLimit ? 1.5f : 0.375f)
                                        : (overLimit ? 0.75f : 0.375f);

    bank.setSection (0, b, x);
    bank.setSection (1, 0.0638f * b, section1Gain);
    bank.setCappedSection (2, 0.257f * b, 0.375f * a * x, cap, cap);
    bank.setCappedSection (3, 0.515f * b, -0.375f * a * x, cap, cap);
    bank.setCappedSection (4, 2.0f * b, -0.25f * a * x, cap, cap);
    bank.setCappedSection (5, 4.0f * b, section5Share * a * x, cap, cap);
    bank.setSection (6, section6Frequency, section6Gain);
    // For a 1030 Hz base, 16480 Hz stays. For 6300 Hz, 100800 Hz exceeds the cap and is parked
    // flat at 20 kHz.
    bank.setCappedSection (7, 16.0f * b, x * a * section7Factor, cap, cap);

    bank.refreshCoefficients();
}
} // namespace vorn
