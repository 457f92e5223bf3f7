/*
 * Walks the bytes one sequence at a time. The lead byte gives the number of continuation bytes and
 * the allowed range for the second byte. The walk stops at the first byte that breaks a rule.
 */
#include "Utf8Text.h"

namespace vorn
{
bool Utf8Text::isStrict (const char* text, std::size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    std::size_t i = 0;

    while (i < length)
    {
        const auto lead = bytes[i];
        // A zero byte is valid UTF-8, but it is rejected here as well.
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The range each sequence's second byte must lie in, which rules out
        // over-long forms, surrogates and code points beyond U+10FFFF.
        std::size_t continuationBytes;
        unsigned char low = 0x80, high = 0xbf;
        // Leads 0xC0 and 0xC1 fall to the else branch, so the over-long zero "C0 80" fails, and so
        // does any lead from 0xF5 up.
        if (lead >= 0xc2 && lead <= 0xdf)
            continuationBytes = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuationBytes = 2;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuationBytes = 3;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        }
        else
            return false;

        // There must be more than continuationBytes bytes left. For example, a three-byte lead at
        // length - 2 leaves 2, which fails.
        if (length - i <= continuationBytes)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= continuationBytes; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf)
                return false;
        i += continuationBytes + 1;
    }
    return true;
}
} // namespace vorn
