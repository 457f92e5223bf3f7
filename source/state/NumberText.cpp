/*
 * Reads numbers from outside text in two steps: plainNumberLength first scans the bytes for a
 * sign, digits, an optional point and an exponent of at most three digits, and only the part it
 * accepts is handed to the framework's parser. leading parses the number found at the start, and
 * whole also requires that the scan reach the end of the trimmed text.
 */
#include "NumberText.h"

#include <cmath>

namespace vorn
{
size_t NumberText::plainNumberLength (const char* text)
{
    const auto* position = text;
    const auto skipDigits = [&position]
    {
        auto count = 0;
        for (; *position >= '0' && *position <= '9'; ++position)
            ++count;
        return count;
    };

    if (*position == '-' || *position == '+')
        ++position;

    // A lone "." or "-" has no digits and yields 0, while ".5" and "5." both count as numbers.
    auto mantissaDigits = skipDigits();
    if (*position == '.')
    {
        ++position;
        mantissaDigits += skipDigits();
    }
    if (mantissaDigits == 0)
        return 0;

    if (*position == 'e' || *position == 'E')
    {
        const auto* exponentStart = position;
        ++position;
        if (*position == '-' || *position == '+')
            ++position;
        const auto exponentDigits = skipDigits();
        // Three digits still pass, so "1e400" gets through the scan, parses to infinity, and
        // leading then rejects it as not finite.
        if (exponentDigits > 3)
            return 0; // beyond any double, and beyond what the framework reads safely
        if (exponentDigits == 0)
            position = exponentStart; // "2e" is the number 2 followed by a letter
    }
    return static_cast<size_t> (position - text);
}

std::optional<double> NumberText::leading (const juce::String& text)
{
    const auto trimmed = text.trimStart().toStdString();
    const auto length = plainNumberLength (trimmed.c_str());
    if (length == 0)
        return std::nullopt;

    // Only the scanned prefix is parsed, so the " dB" in "-6.5 dB" never reaches the parser.
    const auto number = juce::String (trimmed.substr (0, length)).getDoubleValue();
    return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
}

std::optional<double> NumberText::whole (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    if (plainNumberLength (trimmed.c_str()) != trimmed.size())
        return std::nullopt;
    // leading trims only the start, so on text that passed the check above its scan covers exactly
    // the number.
    return leading (text);
}
} // namespace vorn
