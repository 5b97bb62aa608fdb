// The settings record on plain values: marker test, integer conversion, the
// reader's verdict on a file's text and the writer's text read back.
#include "settings/record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {
using record::Values;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Both 32-bit limits are exact as doubles, so the tables below can use them as inputs and as
// expected results without rounding.
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

// The words of a record text, word i holding i, index 43 the marker.
std::vector<std::string> numbered_words(int count)
{
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i)
        words.push_back(i == 43 ? std::string("73") : std::to_string(i));
    return words;
}

// Puts line_end after every word, the last one included. A case that needs a text without a final
// line end therefore adds its last word by hand.
std::string joined(const std::vector<std::string> &words, const char *line_end = "\n")
{
    std::string text;
    for (const std::string &word : words)
        text += word + line_end;
    return text;
}

std::string numbered_text(int count, const char *line_end = "\n")
{
    return joined(numbered_words(count), line_end);
}

// A numbered record text with one word replaced.
std::string numbered_text_with(std::size_t index, const std::string &word)
{
    // Always a full record of 100 words, so index must stay below 100. With one word a line, the
    // word at index i stands on line i + 1, which is the line a refusal names.
    std::vector<std::string> words = numbered_words(100);
    words[index] = word;
    return joined(words);
}

TEST(SettingsMarker, OnlyValuesThatTruncateTo73Pass)
{
    // Marker values from the file format: 73.0 up to but not including 74.0.
    const struct {
        double value;
        bool passes;
    } cases[] = {
        {73.0, true}, {73.9, true}, {72.9999, false}, {74.0, false},
        {-73, false}, {0.0, false}, {nan, false},     {1e300, false},
    };
    for (const auto &c : cases) {
        // Everything but the marker stays zero, so the verdict can depend on that one value alone.
        Values values{};
        values[record::marker_index] = c.value;
        EXPECT_EQ(record::marker_ok(values), c.passes) << c.value;
    }
}

TEST(SettingsToInt, TruncatesTowardZeroAndClampsOutsideTheRange)
{
    // The range is judged after truncation: 2147483647.9 truncates to the largest integer and
    // still fits, while 2147483648.0 is one past it and clamps. NaN has no side to clamp to and
    // gives 0.
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {
        {2.7, 2},
        {-0.5, 0},
        {-2.9, -2},
        {2.9, 2},
        {int_max, int_max},
        {int_min, int_min},
        {2147483647.9, int_max},
        {-2147483648.9, int_min},
        // the first values whose truncation leaves the 32-bit range
        {2147483648.0, int_max},
        {-2147483649.0, int_min},
        {1e300, int_max},
        {-1e300, int_min},
        {inf, int_max},
        {-inf, int_min},
        {nan, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(record::to_int(c.value), c.expected) << c.value;
}

TEST(SettingsReader, TakesTheFirstHundredNumbersWhateverTheirSpacing)
{
    // The padded case ends each of its first 99 words with a line end and three blanks, then adds
    // "99" bare, so the last number runs up to the end of the text. The last two cases show that
    // reading stops at the hundredth number: neither thirty more numbers nor plain words after it
    // matter.
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"one per line", numbered_text(100)},
        {"CR LF line ends", numbered_text(100, "\r\n")},
        {"tabs and blanks", numbered_text(100, " \t ")},
        {"padded, no final line end", "   " + numbered_text(99, "\n   ") + "99"},
        {"extra numbers after the hundredth", numbered_text(130)},
        {"text after the hundredth number", numbered_text(100) + "not a number\n"},
    };
    for (const auto &c : cases) {
        const auto values = record::read(c.text);
        // An assertion rather than an expectation, because the loop below dereferences the result
        // and a refused text leaves it empty.
        ASSERT_TRUE(values) << c.name;
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ((*values)[i], i == 43 ? 73 : i) << c.name << " index " << i;
    }
}

TEST(SettingsReader, ReadsEachNumberForm)
{
    // Each text goes in at index 0 of an otherwise good record. The out-of-range cases judge the
    // whole number, not its exponent alone: 1000e306 is 1e309, above the largest double of about
    // 1.8e308, and 0.0001e-320 is 1e-324, less than half the smallest double above zero, so it
    // rounds to 0.
    const struct {
        const char *text;
        double expected;
    } cases[] = {
        {"73", 73.0},
        {"73.000000", 73.0},
        {"+5", 5.0},
        {"-0.5", -0.5},
        {"2.5e3", 2500.0},
        {"1E-2", 0.01},
        {".5", 0.5},
        {"150.", 150.0},
        {"1e300", 1e300},
        {"inf", inf},
        {"-inf", -inf},
        // beyond a double's range: infinity or zero, with the sign kept
        {"1e400", inf},
        {"-1e400", -inf},
        {"1000e306", inf},
        {"1e-400", 0.0},
        {"0.0001e-320", 0.0},
    };
    for (const auto &c : cases) {
        const auto values = record::read(numbered_text_with(0, c.text));
        ASSERT_TRUE(values) << c.text;
        EXPECT_EQ((*values)[0], c.expected) << c.text;
        // Equality takes 0.0 and -0.0 as the same, so the sign bit is compared apart. It must be
        // set exactly when the text starts with a minus.
        EXPECT_EQ(std::signbit((*values)[0]), c.text[0] == '-') << c.text;
    }
    // NaN is unequal to itself, so it can't go in the table above and is tested with isnan.
    const auto values = record::read(numbered_text_with(0, "nan"));
    ASSERT_TRUE(values);
    EXPECT_TRUE(std::isnan((*values)[0]));
}

TEST(SettingsReader, RefusesShortFilesAndWordsThatAreNotNumbers)
{
    // Each text fails for one reason in an otherwise good record. The word at index 99 shows that
    // the last place is checked like the others. The NUL case gives its length of 2 because a
    // string built from a bare literal would stop before the NUL; with the "0" added the word is
    // three bytes long.
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blank lines only", "\n\n  \r\n"},
        {"99 numbers", numbered_text(99)},
        {"a word at index 50", numbered_text_with(50, "speed")},
        {"a word at index 99", numbered_text_with(99, "end")},
        {"number with a tail", numbered_text_with(0, "1.5x")},
        {"hexadecimal", numbered_text_with(0, "0x10")},
        {"two signs", numbered_text_with(0, "+-1")},
        {"lone plus", numbered_text_with(0, "+")},
        {"decimal comma", numbered_text_with(0, "1,5")},
        {"NUL inside a number", numbered_text_with(50, std::string("5\0", 2) + "0")},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(record::read(c.text)) << c.name;
}

TEST(SettingsWriter, OneRightAlignedValuePerLineInIndexOrder)
{
    // The formula gives each index its own value, negative ones included: index 0 holds -50, index
    // 50 holds 100 and index 99 holds 247. A line out of order would therefore show. Indexes 1 and
    // 2 are then replaced by a value wider than the column and by a fraction.
    Values values{};
    for (int i = 0; i < 100; ++i)
        values[i] = i * 3 - 50;
    values[1] = int_min;
    values[2] = 0.1;

    const std::string text = record::write(values);

    std::vector<std::string> lines;
    // Only text closed by a line end counts as a line; a tail without one would be dropped
    // silently. The check on the last character below makes sure there is no such tail.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 100u);
    ASSERT_EQ(text.back(), '\n');
    EXPECT_EQ(lines[0], "       -50");
    // Ten characters is the least width, not a limit: this value takes eleven and must come out
    // whole.
    EXPECT_EQ(lines[1], "-2147483648");
    EXPECT_EQ(lines[2], "       0.1");
    EXPECT_EQ(lines[99], "       247");
    EXPECT_EQ(lines[50], "       100");
}

TEST(SettingsWriter, EveryValueReadsBackBitForBit)
{
    // Integers at the 32-bit edges, carried doubles of any precision and size.
    const double samples[] = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        int_max,
        int_min,
        150.0,
        24.0,
        0.1,
        -2.7,
        1e9,
        1e16,
        9007199254740993.0,
        1e300,
        -1e-300,
        5e-324,
        2.2250738585072014e-308,
        3.141592653589793,
        inf,
        -inf,
        1.0 / 3.0,
    };
    Values values{};
    // The 21 samples repeat over the 100 places, which puts -0.0 at index 43. The read still
    // succeeds, because the marker is judged by apply and not by read.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = samples[i % std::size(samples)];
    values[99] = nan;

    const auto back = record::read(record::write(values));

    ASSERT_TRUE(back);
    // Bits are compared because equality would let -0.0 come back as 0.0. Index 99 is left out: it
    // holds the NaN, whose bits text need not keep.
    for (std::size_t i = 0; i < 99; ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>((*back)[i]), std::bit_cast<std::uint64_t>(values[i]))
            << "index " << i << " value " << values[i];
    EXPECT_TRUE(std::isnan((*back)[99]));
}

// One integer slot at index 1 and one double slot at index 38, both pointing at members of the
// fixture, so a test sees directly what apply stored. The start values -7, -7.5 and 11.0 differ
// from what the numbered texts hold at the places checked, so a store can't pass unnoticed.
class SettingsApply : public ::testing::Test {
  protected:
    std::int32_t number = -7;
    double carried = -7.5;
    const record::IntSlot ints[1]{{1, &number}};
    const record::DoubleSlot doubles[1]{{38, &carried}};
    const record::Layout layout{ints, doubles};
    Values values{};

    void SetUp() override { values.fill(11.0); }
};

TEST_F(SettingsApply, AFileThatCannotBeReadChangesNothingAtAll)
{
    EXPECT_FALSE(record::apply(numbered_text(99), values, layout));
    EXPECT_EQ(number, -7);
    EXPECT_EQ(carried, -7.5);
    // The 99 good numbers before the end of the text must not reach the record either: it is
    // filled from a complete read or not at all.
    for (double v : values)
        EXPECT_EQ(v, 11.0);
}

TEST_F(SettingsApply, AFileWithoutTheMarkerFillsTheRecordButSetsNoGlobal)
{
    EXPECT_FALSE(record::apply(numbered_text_with(43, "74"), values, layout));

    EXPECT_EQ(number, -7);
    EXPECT_EQ(carried, -7.5);
    // The record has taken the file's 1.0 in place of 11.0, while the slot for the same index kept
    // its -7. The marker guards the globals, not the record.
    EXPECT_EQ(values[1], 1.0);
    EXPECT_EQ(values[43], 74.0);
}

TEST_F(SettingsApply, AMarkedFileSetsEverySlotFromItsIndex)
{
    EXPECT_TRUE(record::apply(numbered_text_with(1, "-2.9"), values, layout));

    // The integer slot goes through the same truncation as to_int, so -2.9 gives -2. The double
    // slot takes its value unchanged, and index 60, which has no slot, is still filled in the
    // record.
    EXPECT_EQ(number, -2);
    EXPECT_EQ(carried, 38.0);
    EXPECT_EQ(values[60], 60.0);
}

TEST(SettingsPack, WritesTheMarkerAndTheSlotsOnly)
{
    std::int32_t number = int_min;
    double carried = 0.1;
    const record::IntSlot ints[1]{{12, &number}};
    const record::DoubleSlot doubles[1]{{40, &carried}};
    Values values{};
    values.fill(5.0);

    record::pack(values, {ints, doubles});

    for (std::size_t i = 0; i < values.size(); ++i) {
        // Index 43 gets the marker without any slot naming it, 12 and 40 come from the slots, and
        // the other places must keep the 5.0 they held before. That is how values without a slot
        // survive from a read to the next save.
        const double expected = i == 43 ? 73.0 : i == 12 ? double(int_min) : i == 40 ? 0.1 : 5.0;
        EXPECT_EQ(values[i], expected) << "index " << i;
    }
}
} // namespace

namespace {
// What a user's editor may make of a settings file: all of it reads as written.
TEST(SettingsReader, TakesWhatAnEditorMayWrite)
{
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + numbered_text(100)},
        {"byte-order mark and CR LF", "\xEF\xBB\xBF" + numbered_text(100, "\r\n")},
        {"trailing blanks and tabs", numbered_text(100, "  \t\n")},
        {"blank lines between and after", numbered_text(100, "\n\n") + "\n  \n"},
    };
    for (const auto &c : cases) {
        // Passed so that a failing case can print the reader's own reason; it isn't looked at when
        // the read succeeds.
        record::Refusal why;
        const auto values = record::read(c.text, &why);
        ASSERT_TRUE(values) << c.name << ": " << why.text();
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ((*values)[i], i == 43 ? 73 : i) << c.name << " index " << i;
    }
}

// Each refusal names the first line at fault and what is wrong there.
TEST(SettingsReader, SaysWhichLineIsWrongAndHow)
{
    std::vector<std::string> words = numbered_words(100);
    words[43] = "12";
    const std::string no_marker = joined(words);
    const struct {
        const char *name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"empty", "",
         "line 1: the file ends after 0 numbers; a settings file holds 100, one a line"},
        {"99 numbers, no final line end", numbered_text(98) + "98",
         "line 99: the file ends after 99 numbers; a settings file holds 100, one a line"},
        {"a word at index 50", numbered_text_with(50, "speed"),
         "line 51: \"speed\" is not a number"},
        {"a typo in CR LF lines",
         [] {
             std::string t = numbered_text(100, "\r\n");
             t.replace(t.find("\r\n7\r\n"), 5, "\r\n7O\r\n");
             return t;
         }(),
         "line 8: \"7O\" is not a number"},
        {"a long word is cut short", numbered_text_with(2, std::string(40, 'x')),
         "line 3: \"xxxxxxxxxxxxxxxxxxxxxxxx...\" is not a number"},
        {"unprintable bytes are shown as ?", numbered_text_with(2, "1\x01\xff"),
         "line 3: \"1??\" is not a number"},
        {"a mark that is not at the start",
         numbered_text_with(5, "\xEF\xBB\xBF"
                               "5"),
         "line 6: \"???5\" is not a number"},
        {"NUL after the hundredth number", numbered_text(100) + std::string("\0", 1),
         "line 101: a NUL byte: this is not a text file"},
        {"NUL inside a number", numbered_text_with(50, std::string("5\0", 2) + "0"),
         "line 51: a NUL byte: this is not a text file"},
    };
    for (const auto &c : cases) {
        record::Refusal why;
        EXPECT_FALSE(record::read(c.text, &why)) << c.name;
        EXPECT_EQ(why.text(), c.reason) << c.name;
    }

    // the marker is judged after the read, on the line that holds index 43
    record::Values values{};
    // No slots at all: the marker is judged and reported even when there is no global to set.
    const record::Layout layout{};
    record::Refusal why;
    EXPECT_FALSE(record::apply(no_marker, values, layout, &why));
    EXPECT_EQ(why.text(),
              "line 44: 12 stands where the settings marker 73 belongs, so this is not a settings "
              "file");
}
} // namespace
