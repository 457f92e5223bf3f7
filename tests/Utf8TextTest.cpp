/*
 * Drives Utf8Text::isStrict with a table of byte strings, each paired with whether it must pass.
 * Plain text, multi-byte sequences, the highest code point and the empty string must pass.
 * Overlong forms, a surrogate, values past the last code point, stray or cut sequences and a zero
 * byte must fail.
 */
#include "state/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorn;

// Bytes that may become the framework's strings, and those that must not.
namespace
{
struct Utf8Case
{
    // Also becomes each generated test's name, so it must be a valid gtest name.
    const char* name;
    // Held as std::string so embedded zero bytes, as in zero_byte, survive with their length.
    std::string bytes;
    bool strict;
};

std::ostream& operator<< (std::ostream& os, const Utf8Case& c) { return os << c.name; }

class Utf8TextTest : public testing::TestWithParam<Utf8Case> {};

TEST_P (Utf8TextTest, AcceptsOnlyStandardUtf8)
{
    // The explicit size lets a zero byte count as content rather than as an end.
    EXPECT_EQ (Utf8Text::isStrict (GetParam().bytes.data(), GetParam().bytes.size()), GetParam().strict);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Bytes, Utf8TextTest, testing::Values (
    Utf8Case { "ascii", "Vorn -6.5 dB", true },
    Utf8Case { "two_three_and_four_bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5", true },
    Utf8Case { "highest_code_point", "\xf4\x8f\xbf\xbf", true },
    Utf8Case { "empty", "", true },
    Utf8Case { "overlong_zero", std::string ("a\xc0\x80" "b"), false },
    Utf8Case { "overlong_two_bytes_c1", "\xc1\xbf", false },
    Utf8Case { "overlong_slash_c0", "\xc0\xaf", false },
    Utf8Case { "overlong_c1_in_text", "Vorn \xc1\x81 dB", false },
    Utf8Case { "overlong_three_bytes", "\xe0\x80\xaf", false },
    Utf8Case { "overlong_four_bytes", "\xf0\x8f\xbf\xbf", false },
    Utf8Case { "surrogate", "\xed\xa0\x80", false },
    Utf8Case { "beyond_the_last_code_point", "\xf4\x90\x80\x80", false },
    Utf8Case { "lone_continuation", "\x80", false },
    Utf8Case { "cut_sequence", "\xe2\x82", false },
    Utf8Case { "zero_byte", std::string ("a\0b", 3), false }),
    [] (const auto& info) { return std::string (info.param.name); });
// clang-format on
} // namespace
