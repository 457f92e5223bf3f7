#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vorn
{
/** Numbers read from text that comes from outside (saved states, typed
    values, command lines), in the one decimal form the framework writes,
    whatever the locale. The framework's own number reading overflows on
    exponents of many digits, so text is checked before it gets there. */
class NumberText
{
public:
    /** The number the whole text (spaces around it aside) stands for: a sign,
        digits with at most one point, an exponent of at most three digits;
        nothing for any other text, or for a number beyond a double's range. */
    static std::optional<double> whole (const juce::String& text);

    /** The number at the start of the text (spaces before it aside), as a
        value field reads "-6.5 dB"; nothing where the text does not start
        with a number in that form, or for one beyond a double's range. */
    static std::optional<double> leading (const juce::String& text);

private:
    /** The length in bytes of the number at the start, 0 for none. */
    static size_t plainNumberLength (const char* text);
};
} // namespace vorn
