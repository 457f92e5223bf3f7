#pragma once

#include <juce_core/juce_core.h>

namespace vorn
{
/** The framework's base64 text ("SIZE.CHARACTERS"), as its MemoryBlock
    writes it and as saved states and settings files carry it. */
class Base64Text
{
public:
    /** Whether the framework's base64 decoding can take the text: the size
        it reads before the '.' is one that the characters after it can fill,
        so that decoding never asks for more memory than that (a damaged size
        would end the process on a failed allocation). */
    static bool isDecodable (const juce::String& text);
};
} // namespace vorn
