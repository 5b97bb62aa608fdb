// Questions answered by the command, messages kept for its result, files
// resolved where the command says, and nothing launched.
#include "platform/cli/cli_backend.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/popup.h"
#include "platform/ports.h"

#include <QStandardPaths>
#include <map>
#include <unistd.h>

namespace {
cli_backend::Answer answer;
std::vector<cli_backend::Message> shown;
std::string program_directory = ".";
std::string config_directory;
std::map<std::string, std::string, std::less<>> mapped;
std::function<std::string(std::string_view)> rewording;

std::string words(std::string_view text) { return rewording ? rewording(text) : std::string(text); }
} // namespace

namespace cli_backend {
void set_answer(Answer a) { answer = std::move(a); }
void set_rewording(std::function<std::string(std::string_view)> reword)
{
    rewording = std::move(reword);
}
const std::vector<Message> &messages() { return shown; }
void set_program_dir(const std::string &dir) { program_directory = dir; }
void map_file(const std::string &name, const std::string &path) { mapped[name] = path; }
void set_config_dir(const std::string &dir) { config_directory = dir; }

std::string user_config_dir()
{
    // Where the window keeps the user's port mapping, found the way it finds it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
           "/gyrovan";
}
} // namespace cli_backend

namespace popup {
void message(std::string_view title, std::string_view text, std::string_view detail)
{
    shown.push_back({words(title), words(text), std::string(detail)});
}

// Unasked questions are declined: the command line never goes further than it was told.
bool confirm(std::string_view title, std::string_view text, Default, std::string_view)
{
    return answer ? answer(words(title), words(text)) : false;
}

std::optional<std::string> choose_file(const FileChoice &) { return std::nullopt; }
} // namespace popup

namespace files {
std::string program_dir() { return program_directory; }

std::string full_path(std::string_view file_name)
{
    if (const auto it = mapped.find(file_name); it != mapped.end())
        return it->second;
    return placed_path(file_name);
}

bool program_dir_writable() { return ::access(program_directory.c_str(), W_OK) == 0; }
std::string config_dir() { return config_directory; }
// Never used: the command line works in a directory it can write.
std::string user_data_dir() { return program_directory + "/data"; }
} // namespace files

void ui::show_ports_dialog() {}

namespace launch {
bool start(const std::string &, const std::vector<std::string> &) { return false; }
bool start_watched(const std::string &, const std::vector<std::string> &, Failed) { return false; }
} // namespace launch
