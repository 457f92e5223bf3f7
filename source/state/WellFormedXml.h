#pragma once

#include <cstddef>

namespace vorn
{
/** A strict check of XML text before the framework's XML reader sees it.
    That reader does not come to an end on some malformed text (an element
    whose attributes break off, say), and it recurses once per level of
    nesting; a saved state or a settings file damaged on disk must not hang
    or overflow the host's process. What Vorn and the framework write
    passes, and little else: a prolog of declarations, comments and white
    space; one root element with quoted attributes, each named once; nested
    elements and text with the predefined and numeric character references;
    white space after the root. (The framework's reader does not end on some
    instructions and comments inside elements, which it never writes.) */
class WellFormedXml
{
public:
    /** Whether the UTF-8 text of the given length is such a document, at
        most maxDepth elements deep. */
    static bool check (const char* text, std::size_t length, int maxDepth = 32);
};
} // namespace vorn
