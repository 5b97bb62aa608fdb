// The command line's options and commands, the port names and the result texts.
#include "cli/cli.h"

#include "platform/cli/cli_backend.h"
#include "platform/ports.h"
#include "platform/version.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
struct Command {
    const char *name;
    int least; // arguments
    int most;  // -1: no bound
};
constexpr Command commands[] = {
    {"list", 0, 0},      {"probe", 0, 0},     {"configure", 1, 1}, {"flash", 1, 1},
    {"run-speed", 2, 2}, {"run-table", 1, 1}, {"send", 1, -1},     {"off", 0, 0},
};

const Command *find_command(const std::string &name)
{
    for (const Command &c : commands)
        if (name == c.name)
            return &c;
    return nullptr;
}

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
} // namespace

namespace cli {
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
    case interrupted_int:
    case interrupted_term:
        return "interrupted";
    default:
        return "failed";
    }
}

std::string usage_text()
{
    return "Usage: gyrovan-cli [--port DEVICE]... [--json] [--log-dir DIR] COMMAND [ARGS]\n"
           "\n"
           "Commands:\n"
           "  list                        the serial devices (path, description, by-id name)\n"
           "  probe                       reset the board and read its firmware revision\n"
           "  configure SETTINGS          set the board up from a settings file, as Connect does\n"
           "  flash IMAGE                 download an S-record image, then read the revision\n"
           "  run-speed SETTINGS SECONDS  configure, run at the set speed for SECONDS, stop\n"
           "  run-table SETTINGS [--passes N]\n"
           "                              configure in indexing mode, run the move table N passes\n"
           "  send LINE...                send the lines as typed, each with its answer\n"
           "  off                         switch everything off (\"offa\", \"offb\", \"off\")\n"
           "\n"
           "Options:\n"
           "  --port DEVICE   a device path, or COM1 to COM4 as the window maps them; repeated,\n"
           "                  the command runs on every port at once\n"
           "  --json          one JSON object per line on stdout, one result per port\n"
           "  --log-dir DIR   each port's commands.log and firmware.log in DIR\n"
           "  --help, --version\n"
           "\n"
           "Exit status (per port, and the highest of them for the run):\n"
           "  0 done, 2 usage, 3 the port cannot be opened, 4 busy, 5 no answer,\n"
           "  6 a wrong byte instead of the acknowledge, 7 firmware revision not accepted,\n"
           "  8 an input file refused before the board is touched, 9 download not completed,\n"
           "  10 link lost, 130/143 interrupted by SIGINT/SIGTERM (motors switched off first)\n";
}

bool parse(const std::vector<std::string> &args, Options &o, std::string &why)
{
    std::size_t i = 0;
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
        if (a == "--json") {
            o.json = true;
        } else if (a == "--port" || a == "--log-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                why = a + " needs a value";
                return false;
            }
            (a == "--port" ? o.ports.emplace_back() : o.log_dir) = args[++i];
        } else if (a.starts_with("--port=") && a.size() > 7) {
            o.ports.push_back(a.substr(7));
        } else if (a.starts_with("--log-dir=") && a.size() > 10) {
            o.log_dir = a.substr(10);
        } else if (a.starts_with("-")) {
            why = "unknown option " + a;
            return false;
        } else {
            break;
        }
    }
    if (i == args.size()) {
        why = "no command given";
        return false;
    }
    o.command = args[i++];
    const Command *c = find_command(o.command);
    if (!c) {
        why = "unknown command " + o.command;
        return false;
    }
    for (; i < args.size(); ++i) {
        if (o.command == "run-table" && args[i] == "--passes") {
            long n = 0;
            if (i + 1 >= args.size() || !whole_number(args[i + 1], 1, 1000000, n)) {
                why = "--passes needs a whole number from 1 to 1000000";
                return false;
            }
            o.passes = int(n);
            ++i;
            continue;
        }
        o.args.push_back(args[i]);
    }
    const int count = int(o.args.size());
    if (count < c->least || (c->most >= 0 && count > c->most)) {
        why = o.command + (count < c->least ? ": missing argument" : ": too many arguments");
        return false;
    }
    if (o.command == "run-speed") {
        char *end = nullptr;
        o.seconds = std::strtod(o.args[1].c_str(), &end);
        if (end == o.args[1].c_str() || *end != '\0' || !std::isfinite(o.seconds) ||
            o.seconds <= 0 || o.seconds > 86400) {
            why = "run-speed: SECONDS must be a number above 0 and at most 86400";
            return false;
        }
    }
    if (o.command != "list" && o.ports.empty()) {
        why = o.command + ": no --port given";
        return false;
    }
    for (std::size_t a = 0; a < o.ports.size(); ++a)
        for (std::size_t b = a + 1; b < o.ports.size(); ++b)
            if (device_of(o.ports[a]) == device_of(o.ports[b])) {
                why = "--port " + o.ports[b] + " names the same device as --port " + o.ports[a];
                return false;
            } else if (!o.log_dir.empty() && file_name_of(o.ports[a]) == file_name_of(o.ports[b])) {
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
