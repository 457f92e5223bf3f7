#pragma once

#include <cstddef>

namespace vorn
{
/** Checks bytes before they become the framework's strings. The framework
    builds a string from any bytes it is told are UTF-8, and then measures
    and copies it by rules that such bytes may break (an over-long zero, say,
    ends the text for one count and not for another), which reads and writes
    past its memory. */
class Utf8Text
{
public:
    /** Whether the bytes are UTF-8 by the standard's rules: no over-long
        forms, no surrogates, nothing beyond U+10FFFF, and no zero byte. */
    static bool isStrict (const char* text, std::size_t length);
};
} // namespace vorn
