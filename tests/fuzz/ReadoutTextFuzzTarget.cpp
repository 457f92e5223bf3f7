// Text a user types into a read-out's field, or into a host's own parameter
// field: whatever it says, a value comes out in range, or none at all.
#include "FuzzTarget.h"
#include "gui/Readout.h"
#include "processor/VornAudioProcessor.h"

#include <cmath>
#include <cstring>

using namespace vorn;

namespace
{
using namespace vorn::fuzz;
using Unit = vorn::gui::Readout::Unit;

void expectInRangeOrNothing (const std::optional<double>& value, double minimum, double maximum)
{
    if (value)
        VORN_FUZZ_EXPECT (std::isfinite (*value) && *value >= minimum && *value <= maximum);
}

void run (const std::uint8_t* data, std::size_t size)
{
    const auto typed = textOf (data, size);
    if (! typed)
        return;
    const auto& text = *typed;

    // The knobs' ranges: the Skimming fraction and the Output level in dB.
    expectInRangeOrNothing (vorn::gui::Readout::valueForText (text, Unit::percentage, 0.0, 1.0), 0.0, 1.0);
    expectInRangeOrNothing (vorn::gui::Readout::valueForText (text, Unit::decibels, -24.0, 0.0), -24.0, 0.0);

    static auto& processor = *new VornAudioProcessor(); // kept until the process ends
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValueForText (text);
        VORN_FUZZ_EXPECT (std::isfinite (value) && value >= 0.0f && value <= 1.0f);
    }
}

Seed textSeed (const char* name, const char* text) { return { name, juce::MemoryBlock (text, std::strlen (text)) }; }

std::vector<Seed> seeds()
{
    return { textSeed ("percent", "37"), textSeed ("percent-sign", "37 %"), textSeed ("decibels", "-6.5"),
             textSeed ("decibels-unit", "-6.5 dB"), textSeed ("comma", "-12,5"), textSeed ("exponent", "1e3"),
             textSeed ("lone-sign", "-"), textSeed ("letters", "abc") };
}

[[maybe_unused]] const bool registered = addTarget ({ "readout_text", run, seeds });
} // namespace
