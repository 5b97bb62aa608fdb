// Files with fixed names live in the program's directory.
#pragma once

#include <string>
#include <string_view>

namespace files {
std::string program_dir();
std::string full_path(std::string_view file_name);
// Whether files can be created in the program's directory (an install under
// /usr cannot keep its settings and logs there).
bool program_dir_writable();
// Replaces a file's whole content through a temporary file renamed over it,
// so a failed write leaves the old content in place. False on failure.
bool replace_contents(const std::string &path, std::string_view contents);
} // namespace files
