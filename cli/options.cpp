// The command line's options and commands, the port names and the result texts.
#include "cli/cli.h"
#include "cli/commands.h"

#include "platform/cli/cli_backend.h"
#include "platform/ports.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {
namespace fs = std::filesystem;

// Two names of one device: the same file once links and "./" are resolved.
bool same_device(const std::string &a, const std::string &b)
{
    if (a == b)
        return true;
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a), ea);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b), eb);
    return !ea && !eb && ca == cb;
}

std::string shell_word(const std::string &word)
{
    if (!word.empty() && word.find_first_of(" \t'\"\\$`") == std::string::npos)
        return word;
    std::string q = "'";
    for (char c : word)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
} // namespace

namespace cli {
bool whole_number(const std::string &text, long low, long high, long &value)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

const char *outcome_word(int status)
{
    switch (status) {
    case done:
        return "done";
    case usage:
        return "usage";
    case cannot_open:
        return "cannot-open";
    case busy:
        return "busy";
    case no_answer:
        return "no-answer";
    case wrong_byte:
        return "wrong-byte";
    case revision_refused:
        return "revision-refused";
    case input_refused:
        return "input-refused";
    case download_incomplete:
        return "download-incomplete";
    case link_lost:
        return "link-lost";
    case timed_out:
        return "timed-out";
    case interrupted_int:
    case interrupted_term:
        return "interrupted";
    default:
        return "failed";
    }
}

std::string usage_text()
{
    std::string text = "Usage: gyrovan-cli [OPTION]... COMMAND [ARGS]\n"
                       "\n"
                       "Commands:\n";
    for (const Command &c : command_table()) {
        std::string head = std::string("  ") + c.name + (*c.arguments ? " " : "") + c.arguments;
        if (head.size() > 29)
            head += "\n" + std::string(30, ' ');
        else
            head.resize(30, ' ');
        text += head + c.help + "\n";
    }
    text += "\n"
            "A steps file holds one command a line (probe, configure, flash, run-speed,\n"
            "run-table, send, off); blank lines and lines starting with # are skipped.\n"
            "\n"
            "Options:\n"
            "  --port DEVICE      a device path, or COM1 to COM4 as the window maps them;\n"
            "                     repeated, the command runs on every port at once\n"
            "  --json             one JSON object per line on stdout, one result per port\n"
            "  --log-dir DIR      each port's commands.log and firmware.log in DIR, appended\n"
            "                     per run under a header\n"
            "  --report DIR       one JSON bench record per port and run in DIR\n"
            "  --timeout SECONDS  a port still at work after SECONDS ends \"timed out\"\n"
            "  --retries N        a board that does not answer the first \"reset\" is tried\n"
            "                     again up to N times, 1 s apart\n"
            "  --any-revision     accept any firmware revision the board reports\n"
            "  --progress json    progress as JSON lines on stderr (default: plain)\n"
            "  --quiet            print only the results\n"
            "  --dry-run          check the files and ports, say what each port would be\n"
            "                     sent, touch no board\n"
            "  --help, --version\n"
            "\n"
            "Exit status (per port, and the highest of them for the run):\n"
            "  0 done, 1 no temporary directory or no \"Gyrovan.uir\" (an internal fault),\n"
            "  2 usage, 3 the port cannot be opened, 4 busy, 5 no answer,\n"
            "  6 a wrong byte instead of the acknowledge, 7 firmware revision not accepted,\n"
            "  8 an input file refused before the board is touched, 9 download not completed,\n"
            "  10 link lost, 11 timed out, 130/143 interrupted by SIGINT/SIGTERM\n"
            "  (motors switched off first)\n";
    return text;
}

bool parse(const std::vector<std::string> &args, Options &o, std::string &why)
{
    std::size_t i = 0;
    // An option's value: the next word, or what follows "=".
    auto value_of = [&](const std::string &a, const std::string &name, std::string &value) {
        if (a.starts_with(name + "=") && a.size() > name.size() + 1) {
            value = a.substr(name.size() + 1);
            return true;
        }
        if (a != name)
            return false;
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            why = name + " needs a value";
            return true;
        }
        value = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            return true;
        }
        if (a == "--version") {
            o.version = true;
            return true;
        }
        std::string value;
        if (a == "--json") {
            o.json = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--dry-run") {
            o.dry_run = true;
        } else if (a == "--any-revision") {
            o.any_revision = true;
        } else if (value_of(a, "--port", value)) {
            o.ports.push_back(value);
        } else if (value_of(a, "--log-dir", value)) {
            o.log_dir = value;
        } else if (value_of(a, "--report", value)) {
            o.report_dir = value;
        } else if (value_of(a, "--progress", value)) {
            if (why.empty() && value != "json" && value != "plain")
                why = "--progress takes json or plain";
            o.progress_json = value == "json";
        } else if (value_of(a, "--timeout", value)) {
            char *end = nullptr;
            o.timeout = std::strtod(value.c_str(), &end);
            if (why.empty() && (value.empty() || *end != '\0' || !std::isfinite(o.timeout) ||
                                o.timeout <= 0 || o.timeout > 864000))
                why = "--timeout needs a number of seconds above 0";
        } else if (value_of(a, "--retries", value)) {
            long n = 0;
            if (why.empty() && !whole_number(value, 0, 100, n))
                why = "--retries needs a whole number from 0 to 100";
            o.retries = int(n);
        } else if (a.starts_with("-")) {
            why = "unknown option " + a;
            return false;
        } else {
            break;
        }
        if (!why.empty())
            return false;
    }
    if (i == args.size()) {
        why = "no command given";
        return false;
    }
    o.command = args[i];
    o.args.assign(args.begin() + std::ptrdiff_t(i) + 1, args.end());
    Step step;
    if (!make_step(std::vector<std::string>(args.begin() + std::ptrdiff_t(i), args.end()), 0, step,
                   why))
        return false;
    o.command_text = "gyrovan-cli";
    for (const std::string &a : args)
        o.command_text += " " + shell_word(a);
    if (o.command == "steps") {
        o.steps_file = step.args[0];
        if (!read_steps_file(o.steps_file, o.steps, why))
            return false;
    } else if (o.command != "list") {
        o.steps.push_back(step);
    }
    if (o.command != "list" && o.ports.empty()) {
        why = o.command + ": no --port given";
        return false;
    }
    for (std::size_t a = 0; a < o.ports.size(); ++a)
        for (std::size_t b = a + 1; b < o.ports.size(); ++b)
            if (same_device(device_of(o.ports[a]), device_of(o.ports[b]))) {
                why = "--port " + o.ports[b] + " names the same device as --port " + o.ports[a];
                return false;
            } else if ((!o.log_dir.empty() || !o.report_dir.empty()) &&
                       file_name_of(o.ports[a]) == file_name_of(o.ports[b])) {
                why = "--port " + o.ports[a] + " and --port " + o.ports[b] +
                      " would share their logs (" + file_name_of(o.ports[a]) + ".commands.log)";
                return false;
            }
    return true;
}

std::string device_of(const std::string &port)
{
    if (port.size() == 4 && (port[0] == 'C' || port[0] == 'c') &&
        (port[1] == 'O' || port[1] == 'o') && (port[2] == 'M' || port[2] == 'm') &&
        port[3] >= '1' && port[3] <= '4')
        return ports::lookup(port[3] - '0', cli_backend::user_config_dir()).device;
    return port;
}

std::string file_name_of(const std::string &port)
{
    std::string name;
    for (char c : port) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
        if (plain)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && (name.back() == '_' || name.back() == '.'))
        name.pop_back();
    while (!name.empty() && name.front() == '.')
        name.erase(name.begin());
    return name.empty() ? "port" : name;
}
} // namespace cli
