// Argument text of command lines: sign, last five digits, no leading zeros.
#include "link/link.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {
struct Case {
    std::int32_t value;
    const char *text;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.value << "_as_" << c.text; }

// Worked examples of the encoding, plus the edges of the 32-bit range and of
// the five-digit window (expected texts written out by hand).
const Case cases[] = {
    {0, "0"},
    {7, "7"},
    {10, "10"},
    {120, "120"},
    {250, "250"},
    {10000, "10000"},
    {65535, "65535"},
    {99999, "99999"},
    {100000, "0"},
    {100001, "1"},
    {200000, "0"},
    {123456, "23456"},
    {1000050, "50"},
    {-1, "-1"},
    {-35, "-35"},
    {-100000, "-0"},
    {-300000, "-0"},
    {-99999, "-99999"},
    // 2147483647: last five digits 83647
    {INT32_MAX, "83647"},
    // -2147483648: magnitude taken in 64 bits, last five digits 83648
    {INT32_MIN, "-83648"},
};

class ArgumentText : public ::testing::TestWithParam<Case> {};

TEST_P(ArgumentText, EncodesAndPadsWithNul)
{
    const Case &c = GetParam();
    // Garbage everywhere shows which bytes the encoding writes.
    std::memset(argument_string, 'x', sizeof argument_string);
    argument = c.value;
    argument_to_string();

    EXPECT_STREQ(argument_string, c.text);
    std::size_t len = std::strlen(c.text);
    for (std::size_t i = len; i < 15; ++i)
        EXPECT_EQ(argument_string[i], '\0') << "byte " << i;
    // Past the fifteenth byte nothing is touched.
    EXPECT_EQ(argument_string[15], 'x');
}

INSTANTIATE_TEST_SUITE_P(Table, ArgumentText, ::testing::ValuesIn(cases));

TEST(DecimalToAscii, DigitsHexAndMinus)
{
    const std::string expected = "0123456789ABCDEF";
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(decimal_To_ascii(v), expected[static_cast<std::size_t>(v)]) << v;
    EXPECT_EQ(decimal_To_ascii(45), '-');
}
} // namespace
