// A check of an S-record image before any of it goes to the board: bytes in, verdict out.
#pragma once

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
    after_blank_line // a record after a blank line, where the transfer stops
};

struct SrecordCheck {
    SrecordVerdict verdict;
    int line; // 1-based line of the first fault; 0 for valid, empty and no_records
};

// Lines end with LF, CR LF or a lone CR; the last line may lack its line end,
// and one Ctrl-Z may close the file. A blank line after the first line ends
// the transfer, so no record may follow it; at least one record must be there.
// Letter case of the hex digits does not matter.
SrecordCheck srecord_check(std::string_view image);

const char *srecord_verdict_name(SrecordVerdict v);
