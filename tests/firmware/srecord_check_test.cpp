// The S-record checker as a table: well-formed images pass, each fault is named with its line.
#include "firmware/srecord_check.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {
struct Case {
    const char *name;
    std::string image;
    SrecordVerdict verdict;
    int line;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Checksums below are the ones' complement of the byte sum of count, address
// and data, worked out by hand: e.g. S9 03 00 00 -> ~0x03 = FC.
const std::string header = "S00600004844521B";
const std::string data = "S1130000285F245F2212226A000424290008237C2A";
const std::string end = "S9030000FC";

const Case cases[] = {
    // accepted
    {"header_data_end_lf", header + "\n" + data + "\n" + end + "\n", SrecordVerdict::valid, 0},
    {"cr_lf_line_ends", header + "\r\n" + data + "\r\n" + end + "\r\n", SrecordVerdict::valid, 0},
    {"last_line_without_end", header + "\n" + end, SrecordVerdict::valid, 0},
    // only a blank first line is sent and acknowledged like a record; blank
    // lines at the end come after the last record
    {"blank_first_line_and_trailing_blank_lines", "\n" + header + "\n" + end + "\n\n\r\n\n",
     SrecordVerdict::valid, 0},
    {"cr_only_line_ends", header + "\r" + data + "\r" + end + "\r", SrecordVerdict::valid, 0},
    {"cr_only_trailing_blank_lines", header + "\r" + end + "\r\r\r", SrecordVerdict::valid, 0},
    {"final_ctrl_z", header + "\r\n" + end + "\r\n\x1a", SrecordVerdict::valid, 0},
    {"final_ctrl_z_on_last_line", header + "\n" + end + "\x1a", SrecordVerdict::valid, 0},
    {"every_record_type",
     header + "\n" + data +
         "\nS208010000112233444C\nS3070001000055AAF8\nS5030003F9\n"
         "S604000003F8\n" +
         end + "\n",
     SrecordVerdict::valid, 0},
    {"ends_with_s7", header + "\n" + data + "\nS70500010000F9\n", SrecordVerdict::valid, 0},
    {"ends_with_s8", header + "\n" + data + "\nS804010000FA\n", SrecordVerdict::valid, 0},
    {"lower_case_hex_digits", "S00600004844521b\n" + end + "\n", SrecordVerdict::valid, 0},
    {"record_with_no_data", "S1030010EC\n" + end + "\n", SrecordVerdict::valid, 0},
    // what a loader takes at the end of a text file
    {"ctrl_z_after_the_line_end_then_a_line_end", header + "\n" + end + "\n\x1a\n",
     SrecordVerdict::valid, 0},
    {"ctrl_z_then_crlf", header + "\r\n" + end + "\r\n\x1a\r\n", SrecordVerdict::valid, 0},
    {"several_ctrl_z", header + "\n" + end + "\n\x1a\x1a\x1a", SrecordVerdict::valid, 0},
    {"ctrl_z_between_line_ends", header + "\n" + end + "\x1a\n\x1a\r\n", SrecordVerdict::valid, 0},
    {"trailing_blanks_and_tabs", header + " \t\n" + data + "\t\n" + end + "  \r\n",
     SrecordVerdict::valid, 0},
    {"a_line_of_blanks_at_the_end", header + "\n" + end + "\n \t\n", SrecordVerdict::valid, 0},

    // refused: a cut image, or counts that do not match
    {"no_end_record", header + "\n" + data + "\n", SrecordVerdict::no_end_record, 0},
    {"cut_at_a_record_boundary_with_ctrl_z", header + "\n" + data + "\n\x1a",
     SrecordVerdict::no_end_record, 0},
    // a converter given no start address ends with the record count: whole
    // when it counts right, cut short when data records follow it
    {"count_record_last", header + "\n" + data + "\nS5030001FB\n", SrecordVerdict::valid, 0},
    {"s6_count_record_last_crlf", data + "\r\n" + data + "\r\nS604000002F9\r\n",
     SrecordVerdict::valid, 0},
    {"count_record_last_counts_wrong", header + "\n" + data + "\nS5030002FA\n",
     SrecordVerdict::wrong_record_count, 3},
    {"data_after_the_count_record", header + "\n" + data + "\nS5030001FB\n" + data + "\n",
     SrecordVerdict::no_end_record, 0},
    {"only_a_header_and_a_count", header + "\nS5030000FC\n", SrecordVerdict::valid, 0},
    {"record_after_the_end_record", header + "\n" + end + "\n" + data + "\n",
     SrecordVerdict::after_end_record, 3},
    {"two_end_records", end + "\r" + end + "\n", SrecordVerdict::after_end_record, 2},
    {"s5_counts_too_many", header + "\n" + data + "\nS5030002FA\n" + end + "\n",
     SrecordVerdict::wrong_record_count, 3},
    {"s5_counts_none", header + "\n" + data + "\nS5030000FC\n" + end + "\n",
     SrecordVerdict::wrong_record_count, 3},
    {"s6_counts_wrong", data + "\nS604000002F9\n" + end + "\n", SrecordVerdict::wrong_record_count,
     2},
    {"s5_right", header + "\n" + data + "\nS5030001FB\n" + end + "\n", SrecordVerdict::valid, 0},

    // refused: nothing to load
    {"empty_file", "", SrecordVerdict::empty, 0},
    {"blank_lines_only", "\n\r\n\n", SrecordVerdict::no_records, 0},

    // refused: not a record
    {"binary_junk",
     std::string("\x7f"
                 "ELF\x02\x01\x01\0\0\0",
                 10),
     SrecordVerdict::no_start, 1},
    {"no_leading_s", "9030000FC\n", SrecordVerdict::no_start, 1},
    {"lower_case_s", "s9030000FC\n", SrecordVerdict::no_start, 1},
    {"leading_blank", " S9030000FC\n", SrecordVerdict::no_start, 1},
    {"s_alone", "S\n", SrecordVerdict::unknown_type, 1},
    {"unused_type_4", "S4030000FC\n", SrecordVerdict::unknown_type, 1},
    {"letter_type", "SA030000FC\n", SrecordVerdict::unknown_type, 1},
    {"non_hex_digit", "S9030000FG\n", SrecordVerdict::not_hex, 1},
    {"blank_inside", "S9030 000FC\n", SrecordVerdict::not_hex, 1},
    {"nul_inside", std::string("S9030") + '\0' + "00FC\n", SrecordVerdict::not_hex, 1},
    {"lone_cr_line_end", header + "\r" + end + "\n", SrecordVerdict::valid, 0},
    {"lone_cr_at_file_end", end + "\r", SrecordVerdict::valid, 0},
    {"ctrl_z_not_at_the_end", header + "\n\x1a\n" + end + "\n", SrecordVerdict::no_start, 2},

    // refused: the transfer stops at a blank line after the first line, so
    // the records after it would never reach the board
    {"record_after_blank_line", header + "\n\n" + end + "\n", SrecordVerdict::after_blank_line, 3},
    {"record_after_crlf_blank_line", header + "\r\n\r\n" + data + "\r\n" + end + "\r\n",
     SrecordVerdict::after_blank_line, 3},
    {"record_after_cr_only_blank_line", header + "\r\r" + end + "\r",
     SrecordVerdict::after_blank_line, 3},
    {"cr_then_crlf_is_a_blank_line", header + "\r\r\n" + end + "\n",
     SrecordVerdict::after_blank_line, 3},
    {"two_blank_first_lines", "\n\n" + header + "\n", SrecordVerdict::after_blank_line, 3},
    {"odd_digit_count", "S9030000FCF\n", SrecordVerdict::odd_digits, 1},
    {"shorter_than_its_address", "S902FD\n", SrecordVerdict::too_short, 1},
    {"count_too_large", "S9040000FB\n", SrecordVerdict::count_mismatch, 1},
    {"count_too_small", "S9020000FD\n", SrecordVerdict::count_mismatch, 1},
    {"checksum_off_by_one", "S9030000FD\n", SrecordVerdict::bad_checksum, 1},
    // 0x13 + 0x00..0x0F sums to 0x8B, so the checksum is 74, not 64
    {"checksum_of_a_near_miss", "S1130000000102030405060708090A0B0C0D0E0F64\n",
     SrecordVerdict::bad_checksum, 1},

    // the first fault is reported, counting blank lines as lines
    {"fault_on_second_line", header + "\nS9030000FD\n", SrecordVerdict::bad_checksum, 2},
    {"fault_after_blank_first_line", "\r\n" + header + "\r\nS9030000FD\r\n",
     SrecordVerdict::bad_checksum, 3},
    {"good_lines_after_a_fault", header + "\nS4030000FC\n" + end + "\n",
     SrecordVerdict::unknown_type, 2},
};

struct SrecordCheckTest : ::testing::TestWithParam<Case> {};

TEST_P(SrecordCheckTest, Verdict)
{
    const Case &c = GetParam();
    SrecordCheck got = srecord_check(c.image);
    EXPECT_STREQ(srecord_verdict_name(got.verdict), srecord_verdict_name(c.verdict));
    EXPECT_EQ(got.line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Images, SrecordCheckTest, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

// What goes out of an accepted image: its records, each with one line end,
// and nothing of the Ctrl-Z bytes or the blanks a text editor left.
TEST(SrecordSendable, KeepsTheRecordsAndDropsWhatALoaderIgnores)
{
    const std::string want = header + "\n" + data + "\n" + end + "\n";
    const std::string images[] = {
        want,
        header + "\r\n" + data + "\r\n" + end + "\r\n",
        header + "\r" + data + "\r" + end,
        header + " \n" + data + "\t \n" + end + "  \r\n\x1a\r\n",
        header + "\n" + data + "\n" + end + "\x1a\x1a",
    };
    for (const std::string &image : images) {
        EXPECT_EQ(srecord_check(image).verdict, SrecordVerdict::valid);
        EXPECT_EQ(srecord_sendable(image), want);
    }
    // blank lines at the end stay: the first of them is the transfer's end
    EXPECT_EQ(srecord_sendable(end + "\n \n\n"), end + "\n\n\n");
}

TEST(SrecordFaultText, NamesTheLineAndTheFault)
{
    EXPECT_EQ(srecord_fault_text(srecord_check(header + "\nS9030000FD\n")),
              "line 2: its checksum is wrong");
    EXPECT_EQ(srecord_fault_text(srecord_check(header + "\n" + data + "\n")),
              "no end record (S7, S8 or S9) after the data records: the image is cut short");
    EXPECT_EQ(srecord_fault_text(srecord_check(data + "\nS5030002FA\n" + end)),
              "line 2: its record count is not the number of data records");
}
} // namespace
