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
    if (!r.extra.empty())
        j += "," + r.extra;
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
    if (r.exit != done)
        t += " (exit " + std::to_string(r.exit) + "): " + r.reason;
    return t;
}
} // namespace cli
