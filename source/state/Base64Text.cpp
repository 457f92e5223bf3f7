/*
 * Accepts the text only when the size of one to ten digits before the '.' is at most what the
 * characters after it could decode to, plus three.
 */
#include "Base64Text.h"

namespace vorn
{
bool Base64Text::isDecodable (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    const auto declaredSize = text.substring (0, dot);
    return dot > 0 && dot <= 10 && declaredSize.containsOnly ("0123456789")
        && declaredSize.getLargeIntValue() <= static_cast<juce::int64> (text.length() - dot) * 3 / 4 + 3;
}
} // namespace vorn
