/*
 * Checks the bytes in one forward pass with no backtracking. Reader holds a view of the text and a
 * position, and its methods each consume one construct and return false on anything outside the
 * accepted subset. check first skips the prolog with skipMisc. It then loops over start tags, end
 * tags and character data, keeping a stack of open element names, which are views into the text,
 * to match end tags and limit depth. It stops once the root element closes and only white space is
 * left.
 */
#include "WellFormedXml.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace vorn
{
namespace
{
// Any byte of 0x80 or above is allowed in names, so multi-byte UTF-8 names pass without their code
// points being checked.
bool isNameStart (unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80; }
bool isNameChar (unsigned char c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/** Reads through the text, one construct at a time. */
class Reader
{
public:
    // Only a view is kept: the caller's bytes must outlive the Reader and every name it returns.
    explicit Reader (std::string_view textToRead) : text (textToRead) {}

    bool atEnd() const { return position >= text.size(); }
    bool startsWith (std::string_view prefix) const { return text.substr (position, prefix.size()) == prefix; }
    // check rejects any zero byte in the text, so a '\0' from peek can only mean the end of the
    // text.
    char peek() const { return atEnd() ? '\0' : text[position]; }

    void skipSpace()
    {
        while (! atEnd() && isSpace (text[position]))
            ++position;
    }

    /** Moves past the next occurrence of the terminator; false without one. */
    bool skipPast (std::string_view terminator)
    {
        const auto found = text.find (terminator, position);
        if (found == std::string_view::npos)
            return false;
        position = found + terminator.size();
        return true;
    }

    /** A declaration, processing instruction or comment: false when the
        text holds none here, or one that does not end. */
    bool skipMarkup (bool& skipped)
    {
        // Returns true without skipping when neither marker is here. For example, "<!DOCTYPE" is
        // not skipped and later fails as a tag name, and "<?xml" with no "?>" returns false.
        skipped = false;
        if (startsWith ("<?"))
            return (skipped = skipPast ("?>"));
        if (startsWith ("<!--"))
        {
            position += 4;
            return (skipped = skipPast ("-->"));
        }
        return true;
    }

    /** White space and markup between elements. */
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();
            auto skipped = false;
            if (! skipMarkup (skipped))
                return false;
            if (! skipped)
                return true;
        }
    }

    std::string_view readName()
    {
        const auto start = position;
        // An empty view means no name, which every caller treats as failure.
        if (atEnd() || ! isNameStart (static_cast<unsigned char> (text[position])))
            return {};
        while (! atEnd() && isNameChar (static_cast<unsigned char> (text[position])))
            ++position;
        return text.substr (start, position - start);
    }

    /** A reference after its '&': one of the five predefined entities, or a
        character number that is a Unicode scalar value other than zero. */
    bool readReference()
    {
        for (const auto* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWith (name))
            {
                position += std::strlen (name);
                return true;
            }

        if (! startsWith ("#"))
            return false;
        ++position;
        // Only a lowercase 'x' marks hex; "&#X41;" fails on the 'X'.
        const auto hex = peek() == 'x';
        if (hex)
            ++position;

        unsigned long value = 0;
        auto digits = 0;
        for (; ! atEnd() && text[position] != ';'; ++position, ++digits)
        {
            const auto c = text[position];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                digit = (c | 0x20) - 'a' + 10;
            else
                return false;
            // At most seven digits are read, so value stays below 0x10000000 and cannot overflow
            // before the range check.
            if (digits >= 7)
                return false;
            value = value * (hex ? 16u : 10u) + static_cast<unsigned long> (digit);
        }
        // "&#;" has no digits, and "&#65" followed by the end of the text has no ';'; both fail.
        if (atEnd() || digits == 0)
            return false;
        ++position; // ';'
        // For example, "&#x41;" gives 65 and passes, while "&#0;" and "&#xD800;" are rejected.
        return value != 0 && value <= 0x10FFFF && ! (value >= 0xD800 && value <= 0xDFFF);
    }

    /** Character data up to the next '<' (or, in a value, the quote). */
    bool readCharacters (char end)
    {
        // In element content the end character is '\0', which never occurs, so only '<' or the end
        // of the text stops the read.
        while (! atEnd() && text[position] != '<' && text[position] != end)
        {
            if (text[position] == '&')
            {
                ++position;
                if (! readReference())
                    return false;
            }
            else
                ++position;
        }
        return true;
    }

    /** Attributes after a start tag's name, up to and past its '>' or "/>";
        no name twice. */
    bool readAttributes (bool& isEmptyElement)
    {
        std::vector<std::string_view> names;
        for (;;)
        {
            // An attribute name needs white space before it, so in <a b="1"c="2"> the name "c"
            // reads as empty and the tag fails.
            const auto hadSpace = ! atEnd() && isSpace (text[position]);
            skipSpace();
            if (startsWith ("/>"))
            {
                position += 2;
                isEmptyElement = true;
                return true;
            }
            if (startsWith (">"))
            {
                ++position;
                isEmptyElement = false;
                return true;
            }
            const auto name = hadSpace ? readName() : std::string_view();
            // Duplicates are found by a linear search over the names read so far in this tag.
            if (name.empty() || std::find (names.begin(), names.end(), name) != names.end())
                return false;
            names.push_back (name);
            skipSpace();
            if (peek() != '=')
                return false;
            ++position;
            skipSpace();
            const auto quote = peek();
            if (quote != '"' && quote != '\'')
                return false;
            ++position;
            // A '<' inside a value stops readCharacters before the quote, and the tag is rejected.
            if (! readCharacters (quote) || peek() != quote)
                return false;
            ++position;
        }
    }

private:
    std::string_view text;
    std::size_t position = 0;
};
} // namespace

bool WellFormedXml::check (const char* textToCheck, std::size_t length, int maxDepth)
{
    // A null pointer or any zero byte fails at once, which Reader's peek depends on.
    if (textToCheck == nullptr || std::memchr (textToCheck, 0, length) != nullptr)
        return false;

    Reader reader ({ textToCheck, length });
    // After the prolog the root must start right away; empty text or text with only a prolog fails
    // here.
    if (! reader.skipMisc() || ! reader.startsWith ("<"))
        return false;

    std::vector<std::string_view> open;
    for (;;)
    {
        if (reader.startsWith ("</"))
        {
            // Here skipPast moves past the "</" that startsWith has just matched, so it always
            // succeeds.
            reader.skipPast ("</"); // the two characters just seen
            const auto name = reader.readName();
            reader.skipSpace();
            if (open.empty() || name != open.back() || reader.peek() != '>')
                return false;
            reader.skipPast (">");
            open.pop_back();
        }
        else if (reader.startsWith ("<"))
        {
            reader.skipPast ("<");
            const auto name = reader.readName();
            auto isEmptyElement = false;
            if (name.empty() || ! reader.readAttributes (isEmptyElement))
                return false;
            if (! isEmptyElement)
            {
                // Only elements that stay open count toward maxDepth. With 32, a 33rd nested open
                // element fails, but a self-closing one at that level passes.
                if (static_cast<int> (open.size()) >= maxDepth)
                    return false;
                open.push_back (name);
            }
        }
        else if (! reader.readCharacters ('\0'))
            return false;

        // Once the root has closed, or was self-closing as in "<a/>", only white space may follow;
        // a comment or a second element after it fails.
        if (open.empty())
        {
            reader.skipSpace();
            return reader.atEnd();
        }
        // Text that ends while an element is still open, such as "<a><b></b>", fails.
        if (reader.atEnd())
            return false;
    }
}
} // namespace vorn
