// A port's result as one JSON object and as one readable line.
#include "cli/cli.h"

#include <cstdio>

namespace cli {
namespace {
std::string escaped(const std::string &text, bool bytes)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F || (bytes && c > 0x7F)) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}
} // namespace

std::string quoted(const std::string &text) { return escaped(text, false); }
std::string quoted_bytes(const std::string &bytes) { return escaped(bytes, true); }

std::string json_of(const StepResult &s)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", s.seconds);
    std::string j = "{\"line\":" + std::to_string(s.line) + ",\"command\":" + quoted(s.command) +
                    ",\"outcome\":" + quoted(outcome_word(s.exit)) +
                    ",\"exit\":" + std::to_string(s.exit) + ",\"seconds\":" + seconds +
                    ",\"lines\":" + std::to_string(s.lines);
    if (s.exit != done)
        j += ",\"reason\":" + quoted(s.reason);
    if (!s.extra.empty())
        j += "," + s.extra;
    return j + "}";
}

std::string json_of(const Result &r)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
    std::string j = "{\"port\":" + quoted(r.port) + ",\"command\":" + quoted(r.command) +
                    ",\"outcome\":" + quoted(outcome_word(r.exit)) +
                    ",\"exit\":" + std::to_string(r.exit) + ",\"seconds\":" + seconds +
                    ",\"lines\":" + std::to_string(r.lines);
    if (r.has_revision)
        j += ",\"revision\":" + quoted_bytes(r.revision);
    if (r.exit != done)
        j += ",\"reason\":" + quoted(r.reason);
    if (r.from_steps_file) {
        const StepResult *failed =
            r.steps.empty() || r.steps.back().exit == done ? nullptr : &r.steps.back();
        if (failed)
            j += ",\"step\":{\"line\":" + std::to_string(failed->line) +
                 ",\"command\":" + quoted(failed->command) + "}";
        j += ",\"steps\":[";
        for (std::size_t i = 0; i < r.steps.size(); ++i) {
            j += i ? "," : "";
            j += json_of(r.steps[i]);
        }
        j += "]";
    }
    if (!r.extra.empty())
        j += "," + r.extra;
    if (r.tries > 0)
        j += ",\"tries\":" + std::to_string(r.tries);
    if (!r.warnings.empty()) {
        j += ",\"warnings\":[";
        for (std::size_t i = 0; i < r.warnings.size(); ++i) {
            j += i ? "," : "";
            j += quoted(r.warnings[i]);
        }
        j += "]";
    }
    if (r.peak_rss_kb > 0)
        j += ",\"peak_rss_kb\":" + std::to_string(r.peak_rss_kb);
    return j + "}";
}

std::string text_of(const Result &r)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", r.seconds);
    std::string t = r.port + ": " + r.command + " " + outcome_word(r.exit) + " in " + seconds +
                    ", " + std::to_string(r.lines) + " line" + (r.lines == 1 ? "" : "s");
    if (r.has_revision)
        t += ", revision " + quoted_bytes(r.revision);
    if (r.tries > 1)
        t += ", " + std::to_string(r.tries) + " tries";
    if (r.exit != done) {
        t += " (exit " + std::to_string(r.exit) + ")";
        if (r.from_steps_file && !r.steps.empty())
            t += " at line " + std::to_string(r.steps.back().line) + " (" + r.steps.back().command +
                 ")";
        t += ": " + r.reason;
    } else if (!r.note.empty()) {
        t += ", " + r.note;
    }
    for (const std::string &w : r.warnings)
        t += "; warning: " + w;
    return t;
}
} // namespace cli
