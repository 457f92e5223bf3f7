/*
 * Keeps the list of fuzz targets and turns input bytes into text only when they are strict UTF-8
 * no longer than 1 MiB.
 */
#include "FuzzTarget.h"
#include "state/Utf8Text.h"

#include <cstring>

using namespace vorn;

namespace vorn::fuzz
{
// A function-local static built on first use, so static initialisers in any file can add to it
// regardless of order.
std::vector<Target>& targets()
{
    static std::vector<Target> all;
    return all;
}

std::optional<juce::String> textOf (const void* data, std::size_t size)
{
    const auto* text = static_cast<const char*> (data);
    if (size == 0)
        return juce::String();
    if (size > 1u << 20 || ! Utf8Text::isStrict (text, size))
        return std::nullopt;
    return juce::String::fromUTF8 (text, static_cast<int> (size));
}

bool addTarget (const Target& target)
{
    targets().push_back (target);
    return true;
}
} // namespace vorn::fuzz
