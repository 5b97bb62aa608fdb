// The console's history: the last lines sent from it, kept in the user's
// configuration folder across runs, walked with Up and Down.
#include "link/console_history.h"

#include "platform/files.h"

#include <filesystem>
#include <sstream>

namespace console_history {
namespace {
std::vector<std::string> lines;
std::size_t position = 0; // lines.size(): past the newest, at the draft
std::string draft;
bool loaded = false;

void load()
{
    if (loaded)
        return;
    loaded = true;
    const auto text = files::read_config_file(file());
    std::istringstream in(text ? *text : std::string());
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    if (lines.size() > limit)
        lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(limit));
    position = lines.size();
}

void save()
{
    std::error_code ignored;
    std::filesystem::create_directories(files::config_dir(), ignored);
    std::string text;
    for (const std::string &line : lines)
        text += line + '\n';
    // A history that cannot be kept is not worth a popup: the lines went out.
    files::replace_contents(file(), text);
}
} // namespace

std::string file() { return files::config_dir() + "/console_history"; }

const std::vector<std::string> &entries()
{
    load();
    return lines;
}

void add(const std::string &line)
{
    load();
    draft.clear();
    if (!line.empty() && (lines.empty() || lines.back() != line)) {
        lines.push_back(line);
        if (lines.size() > limit)
            lines.erase(lines.begin());
        save();
    }
    position = lines.size();
}

std::optional<std::string> older(const std::string &typed)
{
    load();
    if (position == 0)
        return std::nullopt;
    if (position == lines.size())
        draft = typed;
    return lines[--position];
}

std::optional<std::string> newer()
{
    load();
    if (position >= lines.size())
        return std::nullopt;
    ++position;
    return position == lines.size() ? draft : lines[position];
}

void reset()
{
    lines.clear();
    position = 0;
    draft.clear();
    loaded = false;
}
} // namespace console_history
