// The image transfer itself, between the download's preparation and its report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace transfer {
constexpr double timeout = 4.0;

// What a transfer did besides its result: the lines the board acknowledged,
// and, for a transfer the board's answers ended, why in one sentence.
struct Done {
    int result = 0; // the DownLoad_proc values
    int acknowledged = 0;
    std::string why;
};

// Sends `image` (LF line ends) byte by byte on com_port, each line end as one
// CR answered by exactly one acknowledge, then the lone CR that ends it.
// Fills the log buffer and firmware_FileSize; `file_size` (the image file's
// size as stored) sets how often progress is shown and the abort looked at.
// `question_detail` is shown under the abort question.
Done send(std::string_view image, std::int32_t file_size, const std::string &question_detail);

// Main window closes (Exit, File > Exit, the window's close) seen since the
// poll began or since the last question.
int closes_seen();
} // namespace transfer
