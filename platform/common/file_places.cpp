// Where the files of fixed names are: beside the program, or, for those the
// program writes, in the user's data folder when the program directory cannot
// be written (an install under /usr run by an ordinary user).
#include "platform/files.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {
// As start-up hands them in (files::set_placement).
std::vector<std::string> written_names;
std::string user_image;

bool written(std::string_view name)
{
    for (const std::string &w : written_names)
        if (name == w)
            return true;
    return false;
}

// Anything of that name counts: what is no image is then refused by the
// image's reader with its reason, not passed over for another file.
bool exists(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}
} // namespace

namespace files {
void set_placement(std::span<const std::string_view> written, std::string_view user_file)
{
    written_names.assign(written.begin(), written.end());
    user_image = user_file;
}

bool make_writable_dir(const std::string &dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return !ec && std::filesystem::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}

std::string place_of(std::string_view file_name, const std::string &program_dir,
                     const std::string &data_dir)
{
    const std::string name(file_name);
    if (written(file_name))
        return data_dir + "/" + name;
    if (!user_image.empty() && file_name == user_image && data_dir != program_dir &&
        exists(data_dir + "/" + name))
        return data_dir + "/" + name;
    return program_dir + "/" + name;
}
} // namespace files
