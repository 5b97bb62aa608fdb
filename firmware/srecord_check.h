// A check of an S-record image before any of it goes to the board: bytes in, verdict out.
#pragma once

#include <string>
#include <string_view>

enum class SrecordVerdict {
    valid,
    empty,          // no bytes at all
    no_records,     // only blank lines
    no_start,       // a line that does not start with 'S'
    unknown_type,   // record type not 0-9, or the unused type 4
    not_hex,        // a character other than a hex digit after the type
    odd_digits,     // the hex digits do not make whole bytes
    too_short,      // fewer bytes than the type's address and a checksum need
    count_mismatch, // the byte count disagrees with the line's length
    bad_checksum,
    after_blank_line,   // a record after a blank line, where the transfer stops
    after_end_record,   // a record after the S7, S8 or S9 that ends the image
    no_end_record,      // the last record is no S7, S8, S9, S5 or S6: a cut image
    wrong_record_count, // an S5 or S6 whose count is not that of the data records
};

struct SrecordCheck {
    SrecordVerdict verdict;
    int line; // 1-based line of the fault; 0 for valid and for faults of the whole file
};

// Lines end with LF, CR LF or a lone CR; the last line may lack its line end.
// What a loader takes at the end of a text file is accepted: Ctrl-Z bytes
// that close the file (with or without line ends among them) and blanks or
// tabs at the end of a line. A blank line after the first line ends the
// transfer, so no record may follow it; at least one record must be there,
// the last one an end record (S7, S8 or S9) or a record count (S5 or S6),
// and an S5 or S6 must count the data records (S1, S2, S3). Letter case of
// the hex digits does not matter.
SrecordCheck srecord_check(std::string_view image);

// The image as it is sent: LF line ends, without the closing Ctrl-Z bytes and
// without blanks or tabs at the ends of lines. Meant for a valid image.
std::string srecord_sendable(std::string_view image);

// What is wrong, in words: "line 3: its checksum is wrong".
std::string srecord_fault_text(const SrecordCheck &check);

const char *srecord_verdict_name(SrecordVerdict v);
