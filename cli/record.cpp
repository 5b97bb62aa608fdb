// The bench record: logs appended per run under a header, and one JSON
// report file per port and run.
#include "cli/record.h"

#include "platform/files.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace cli {
namespace {
std::string file_entry(const InputFile &f, bool with_size)
{
    std::string j = "{\"file\":" + quoted(f.path);
    if (with_size)
        j += ",\"size\":" + std::to_string(f.size);
    return j + ",\"sha256\":" + (f.sha256.empty() ? "null" : quoted(f.sha256)) + "}";
}

std::string stamp_for_name(double wall)
{
    std::string text = utc_text(wall);
    std::erase(text, '-');
    std::erase(text, ':');
    return text;
}
} // namespace

std::string utc_text(double wall)
{
    const auto seconds = static_cast<std::time_t>(std::floor(wall));
    const int ms = std::min(999, int((wall - std::floor(wall)) * 1000.0));
    std::tm tm{};
    ::gmtime_r(&seconds, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return text;
}

InputFile input_file(const std::string &path)
{
    InputFile f;
    f.path = std::filesystem::path(path).filename().string();
    const auto bytes = files::read_regular(path, std::size_t(1) << 26, nullptr);
    if (bytes) {
        f.size = static_cast<long long>(bytes->size());
        f.sha256 = sha256_hex(*bytes);
    }
    return f;
}

std::string append_log(const std::string &log, const std::string &contents, double wall_start,
                       const std::string &command_text)
{
    std::FILE *file = std::fopen(log.c_str(), "ab");
    if (!file)
        return log + ": " + std::strerror(errno);
    const std::string header = "== " + utc_text(wall_start) + " " + command_text + "\n";
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    if (written && !contents.empty())
        written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    if (written && !contents.empty() && contents.back() != '\n')
        written = std::fputc('\n', file) != EOF;
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        return log + ": " + std::strerror(written ? errno : error);
    return {};
}

std::string write_report(const std::string &dir, const Port &port, double wall_start,
                         double wall_end)
{
    const Result &r = port.r;
    std::string j =
        "{\"port\":" + quoted(r.port) + ",\"device\":" + quoted(device_of(r.port)) +
        ",\"command\":" + quoted(port.o.command_text) +
        ",\"start\":" + quoted(utc_text(wall_start)) + ",\"end\":" + quoted(utc_text(wall_end)) +
        ",\"outcome\":" + quoted(outcome_word(r.exit)) + ",\"exit\":" + std::to_string(r.exit);
    if (r.exit != done)
        j += ",\"reason\":" + quoted(r.reason);
    j += ",\"revision\":" + (r.has_revision ? quoted_bytes(r.revision) : std::string("null"));
    if (r.tries > 0)
        j += ",\"tries\":" + std::to_string(r.tries);
    j += ",\"steps\":[";
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        j += i ? "," : "";
        j += json_of(r.steps[i]);
    }
    j += "],\"images\":[";
    for (std::size_t i = 0; i < port.images.size(); ++i) {
        j += i ? "," : "";
        j += file_entry(port.images[i], true);
    }
    j += "],\"settings\":[";
    for (std::size_t i = 0; i < port.settings.size(); ++i) {
        j += i ? "," : "";
        j += file_entry(port.settings[i], false);
    }
    j += "],\"warnings\":[";
    for (std::size_t i = 0; i < r.warnings.size(); ++i) {
        j += i ? "," : "";
        j += quoted(r.warnings[i]);
    }
    j += "]}\n";
    const std::string file =
        dir + "/" + file_name_of(r.port) + "." + stamp_for_name(wall_start) + ".json";
    std::string why;
    if (!files::replace_own_file(file, j, &why))
        return file + ": " + why;
    return {};
}
} // namespace cli
