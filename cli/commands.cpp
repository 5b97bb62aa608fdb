// The table of commands, and a command's words checked into a step (from the
// command line or a line of a steps file).
#include "cli/commands.h"

#include "platform/files.h"

#include <cmath>
#include <cstdlib>

namespace cli {
namespace {
// list and steps run in the first process: they have no handler of their own.
constexpr Command table[] = {
    {"list", "", "the serial devices (path, description, by-id name)", 0, 0, false, nullptr,
     nullptr},
    {"probe", "", "reset the board and read its firmware revision", 0, 0, false, probe, probe_plan},
    {"configure", "SETTINGS", "set the board up from a settings file, as Connect does", 1, 1, false,
     configure, configure_plan},
    {"flash", "IMAGE", "download an S-record image, then read the revision", 1, 1, false, flash,
     flash_plan},
    {"run-speed", "SETTINGS SECONDS", "configure, run at the set speed for SECONDS, stop", 2, 2,
     true, run_speed, run_speed_plan},
    {"run-table", "SETTINGS [--passes N]",
     "configure in indexing mode, run the move table N passes", 1, 1, true, run_table,
     run_table_plan},
    {"send", "LINE...", "send the lines as typed, each with its answer", 1, -1, false, send,
     send_plan},
    {"off", "", "switch everything off (\"offa\", \"offb\", \"off\")", 0, 0, false, off, off_plan},
    {"steps", "FILE", "run the commands of FILE, one a line, in order", 1, 1, false, nullptr,
     nullptr},
};
} // namespace

std::span<const Command> command_table() { return table; }

// Matches the name exactly, case included. The pointer leads into the static table, so it stays
// valid for the whole run; an unknown name gives nullptr, which make_step turns into its message.
const Command *find_command(std::string_view name)
{
    for (const Command &c : table)
        if (name == c.name)
            return &c;
    return nullptr;
}

// An unclosed quote is reported only through `why`: the empty vector returned with it is also what
// a blank line gives. Success leaves `why` untouched, so a caller passes it in empty and tests it
// afterwards, as read_steps_file does.
std::vector<std::string> split_words(std::string_view line, std::string &why)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        // A word ends at the first blank outside quotes, and quoted parts join what touches them:
        // ab"c d"e is the one word abc de. Inside one kind of quote the other kind is plain text,
        // and there is no escape character. An empty pair of quotes still makes a word, an empty
        // one.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] == '"' || line[i] == '\'') {
                const char quote = line[i];
                const std::size_t end = line.find(quote, i + 1);
                if (end == std::string_view::npos) {
                    why = std::string("a ") + quote + " without its closing " + quote;
                    return {};
                }
                word.append(line.substr(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
            word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// `words` must hold at least the command, as at(0) throws on an empty vector. The step is reset
// first so that nothing of an earlier use remains; after a false return it may be partly filled.
bool make_step(const std::vector<std::string> &words, int line, Step &step, std::string &why)
{
    step = Step{};
    step.line = line;
    step.command = words.at(0);
    const Command *c = find_command(step.command);
    if (!c) {
        why = "unknown command " + step.command;
        return false;
    }
    if (line > 0 && !c->run) {
        why = step.command + " cannot be a step";
        return false;
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (step.command == "run-table" && words[i] == "--passes") {
            long n = 0;
            // The bound on i is tested first, so a trailing --passes never reads past the last
            // word. The option and its value stay out of step.args, so "run-table a --passes 3"
            // counts as one argument below. Given twice, the last value holds.
            if (i + 1 >= words.size() || !whole_number(words[i + 1], 1, 1000000, n)) {
                why = "--passes needs a whole number from 1 to 1000000";
                return false;
            }
            step.passes = int(n);
            ++i;
            continue;
        }
        step.args.push_back(words[i]);
    }
    const int count = int(step.args.size());
    // A negative `most` switches the upper check off, which lets send take one line or many.
    if (count < c->least || (c->most >= 0 && count > c->most)) {
        why = step.command + (count < c->least ? ": missing argument" : ": too many arguments");
        return false;
    }
    if (step.command == "run-speed") {
        const std::string &text = step.args[1];
        char *end = nullptr;
        step.seconds = std::strtod(text.c_str(), &end);
        // strtod also reads "inf" and "nan", and a NaN would slip through both range comparisons,
        // hence isfinite. An unmoved `end` means no number was found; text left after it, as in
        // "5s", is refused too.
        if (end == text.c_str() || *end != '\0' || !std::isfinite(step.seconds) ||
            step.seconds <= 0 || step.seconds > 86400) {
            why = "run-speed: SECONDS must be a number above 0 and at most 86400";
            return false;
        }
    }
    return true;
}

// Steps are appended to `steps`, so those before a bad line remain in it when this returns false;
// the caller must go by the return value.
bool read_steps_file(const std::string &file, std::vector<Step> &steps, std::string &why)
{
    std::string reason;
    const auto text = files::read_regular(file, std::size_t(1) << 20, &reason);
    if (!text) {
        why = file + ": " + reason;
        return false;
    }
    int number = 0;
    std::size_t at = 0;
    while (at < text->size()) {
        std::size_t end = text->find('\n', at);
        // A last line without a newline runs to the end of the text; `at` then lands one past the
        // size and ends the loop.
        if (end == std::string::npos)
            end = text->size();
        std::string line = text->substr(at, end - at);
        at = end + 1;
        // Counted before blank and comment lines are skipped, so messages and step.line give the
        // line's place in the file.
        ++number;
        // split_words takes only spaces and tabs as blanks, so the carriage return of a CRLF line
        // would otherwise stick to its last word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string what;
        const auto words = split_words(line, what);
        if (!what.empty()) {
            why = file + ": line " + std::to_string(number) + ": " + what;
            return false;
        }
        if (words.empty() || words[0].starts_with("#"))
            continue;
        Step step;
        if (!make_step(words, number, step, what)) {
            why = file + ": line " + std::to_string(number) + ": " + what;
            return false;
        }
        steps.push_back(std::move(step));
    }
    if (steps.empty()) {
        why = file + ": no step to run";
        return false;
    }
    return true;
}
} // namespace cli
