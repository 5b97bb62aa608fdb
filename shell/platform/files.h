// Files with fixed names live in the program's directory.
#pragma once

#include <string>
#include <string_view>

namespace files {
std::string program_dir();
std::string full_path(std::string_view file_name);
// Replaces a file's whole content through a temporary file renamed over it,
// so a failed write leaves the old content in place. False on failure.
bool replace_contents(const std::string &path, std::string_view contents);
} // namespace files
