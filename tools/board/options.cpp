// Parsing of the board simulator's command line.
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <getopt.h>

namespace {

// Values handed back by getopt_long() for the matching entries of long_options. They start at
// 1000, beyond any character code, so none can be mistaken for the ':' and '?' that getopt_long()
// returns on errors. A new option needs an id here, a table entry, a case in parse_options() and a
// line in usage_text().
enum OptionId {
    o_link = 1000,
    o_log,
    o_state,
    o_image_out,
    o_revision,
    o_revision_silent,
    o_revision_after,
    o_silent,
    o_fail_after,
    o_wrong_byte,
    o_baud,
    o_bell_delay,
    o_late_bell,
    o_lose_bell,
    o_bell_storm,
    o_loader_fail_after,
    o_loader_ack_delay,
    o_loader_jam_after,
    o_loader_stray_acks,
    o_loader_stall_after,
    o_unplug_after,
    o_replug_after,
    o_flood,
    o_help,
};

// With a null flag pointer, getopt_long() returns the id in the last column. The argument column
// must agree with the switch in parse_options(): a case that reads optarg needs required_argument,
// since optarg is null otherwise. The all-zero entry ends the table and has to stay last.
const option long_options[] = {
    {"link", required_argument, nullptr, o_link},
    {"log", required_argument, nullptr, o_log},
    {"state", required_argument, nullptr, o_state},
    {"image-out", required_argument, nullptr, o_image_out},
    {"revision", required_argument, nullptr, o_revision},
    {"revision-silent", no_argument, nullptr, o_revision_silent},
    {"revision-after-download", required_argument, nullptr, o_revision_after},
    {"silent", no_argument, nullptr, o_silent},
    {"fail-after", required_argument, nullptr, o_fail_after},
    {"wrong-byte", no_argument, nullptr, o_wrong_byte},
    {"baud", required_argument, nullptr, o_baud},
    {"bell-delay", required_argument, nullptr, o_bell_delay},
    {"late-bell", required_argument, nullptr, o_late_bell},
    {"lose-bell", required_argument, nullptr, o_lose_bell},
    {"bell-storm", required_argument, nullptr, o_bell_storm},
    {"loader-fail-after", required_argument, nullptr, o_loader_fail_after},
    {"loader-ack-delay", required_argument, nullptr, o_loader_ack_delay},
    {"loader-jam-after", required_argument, nullptr, o_loader_jam_after},
    {"loader-stray-acks", required_argument, nullptr, o_loader_stray_acks},
    {"loader-stall-after", required_argument, nullptr, o_loader_stall_after},
    {"unplug-after", required_argument, nullptr, o_unplug_after},
    {"replug-after", required_argument, nullptr, o_replug_after},
    {"flood", no_argument, nullptr, o_flood},
    {"help", no_argument, nullptr, o_help},
    {nullptr, 0, nullptr, 0},
};

// A whole non-negative decimal number no smaller than `min`.
bool parse_count(const char *text, long min, long &out)
{
    // strtol() finds no digits in an empty string and leaves `end` on the terminator, so without
    // this test "" would pass as 0.
    if (*text == '\0')
        return false;
    // strtol() sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would get a good number refused.
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(text, &end, 10);
    // Stopping short of the terminator means trailing text: "12x" leaves `end` on the 'x'. A
    // number too big for a long sets errno to ERANGE, and "-1" falls below a `min` of 0. `out`
    // keeps its earlier value in all these cases.
    if (errno != 0 || *end != '\0' || v < min)
        return false;
    out = v;
    return true;
}

// Takes whole milliseconds only: "250" gives 250.0, while "1.5" is refused because parse_count()
// stops at the point. `out` is written only on success.
bool parse_ms(const char *text, double &out)
{
    long v = 0;
    if (!parse_count(text, 0, v))
        return false;
    out = static_cast<double>(v);
    return true;
}

} // namespace

// Fills `opt` as the options come, so a repeated option overrides its earlier value and an error
// can leave `opt` partly filled. `error` is set only when the result is ParseResult::error.
// Scanning ends at the first error or --help, whichever comes first.
ParseResult parse_options(int argc, char **argv, Options &opt, std::string &error)
{
    // Keeps getopt_long() from printing messages of its own; the caller prints `error` instead.
    opterr = 0;
    // optind is global to the process; resetting it makes the scan begin at the first argument
    // after the program name.
    optind = 1;
    int c = 0;
    int last = 1;
    // There are no short options. The leading ':' makes a missing value come back as ':' rather
    // than '?', which lets the two errors have different messages.
    while ((c = getopt_long(argc, argv, ":", long_options, nullptr)) != -1) {
        // By now optind has moved past the option and its value, so the option's text is looked up
        // where the previous round stopped. For "--baud 9600 --bell-storm 0" the first round reads
        // argv[1] and sets `last` to 3, and the second finds "--bell-storm" there for its message.
        const char *name = argv[last];
        last = optind;
        bool ok = true;
        switch (c) {
        case o_link:
            opt.link_path = optarg;
            break;
        case o_log:
            opt.log_path = optarg;
            break;
        case o_state:
            opt.state_path = optarg;
            break;
        case o_image_out:
            opt.image_path = optarg;
            break;
        case o_revision:
            opt.revision = optarg;
            break;
        case o_revision_silent:
            opt.revision_silent = true;
            break;
        case o_revision_after:
            opt.revision_after_download = optarg;
            break;
        case o_silent:
            opt.silent = true;
            break;
        case o_fail_after:
            ok = parse_count(optarg, 0, opt.fail_after);
            break;
        case o_wrong_byte:
            opt.wrong_byte = true;
            break;
        case o_baud:
            // 0 is allowed and turns pacing off.
            ok = parse_count(optarg, 0, opt.baud);
            break;
        case o_bell_delay:
            ok = parse_ms(optarg, opt.bell_delay_ms);
            break;
        case o_late_bell:
            ok = parse_ms(optarg, opt.late_bell_ms);
            break;
        case o_lose_bell:
            ok = parse_count(optarg, 0, opt.lose_bell);
            break;
        case o_bell_storm:
            // At least 1, because this is how many times each bell is sent; dropping a bell is the
            // job of --lose-bell.
            ok = parse_count(optarg, 1, opt.bell_storm);
            break;
        case o_loader_fail_after:
            // 0 is a real setting: loader_line() refuses a line once its count exceeds this value,
            // so the very first image line is refused. A negative value switches the limit off
            // there, and parse_count() lets none through.
            ok = parse_count(optarg, 0, opt.loader_fail_after);
            break;
        case o_loader_ack_delay:
            ok = parse_ms(optarg, opt.loader_ack_delay_ms);
            break;
        case o_loader_jam_after:
            // Counts image lines from 1, so 0 would name no line; the same holds for the two
            // options below.
            ok = parse_count(optarg, 1, opt.loader_jam_after);
            break;
        case o_loader_stray_acks:
            ok = parse_count(optarg, 1, opt.loader_stray_acks_after);
            break;
        case o_loader_stall_after:
            ok = parse_count(optarg, 1, opt.loader_stall_after);
            break;
        case o_unplug_after:
            ok = parse_count(optarg, 0, opt.unplug_after);
            break;
        case o_replug_after:
            ok = parse_ms(optarg, opt.replug_after_ms);
            break;
        case o_flood:
            opt.flood = true;
            break;
        case o_help:
            return ParseResult::help;
        case ':':
            error = std::string("option needs a value: ") + name;
            return ParseResult::error;
        default:
            error = std::string("unknown option: ") + name;
            return ParseResult::error;
        }
        // Only cases that parse a number clear `ok`, and their options all require a value, so
        // optarg is not null here.
        if (!ok) {
            error = std::string("bad value for ") + name + ": " + optarg;
            return ParseResult::error;
        }
    }
    // GNU getopt_long() moves plain arguments behind the options, so with "foo --flood" the flag
    // is still handled and optind then points at "foo". The board takes no plain arguments.
    if (optind < argc) {
        error = std::string("unexpected argument: ") + argv[optind];
        return ParseResult::error;
    }
    return ParseResult::run;
}

std::string usage_text(const char *program)
{
    std::string text = "usage: ";
    text += program;
    // The raw string begins directly after the parenthesis, so " [options]" lands on the same line
    // as the program name. Everything up to the closing parenthesis and quote is printed as it
    // stands, including the indentation and the final line break.
    text += R"( [options]
Acts as the motor-control board on a pseudo-terminal and prints the
terminal's device path on stdout. Ends on SIGINT or SIGTERM; SIGUSR1 prints
the board's state on stderr; SIGUSR2 unplugs the link, or plugs it back in.

Link:
  --link PATH                 make PATH a symlink to the terminal device
  --baud N                    pace received and sent bytes at N baud,
                              10 bits a byte (default 9600; 0: no pacing)
  --flood                     send random bytes without a pause, as fast as
                              the line carries them (with --baud 0, as fast
                              as the terminal takes them); answers go between
Records:
  --log FILE                  write every received line to FILE, one a line
  --state FILE                rewrite FILE with key=value state after every line
  --image-out FILE            write the lines the loader accepted to FILE
Revision reply:
  --revision TEXT             reply to "rv" (default " 2P1 ")
  --revision-silent           acknowledge "rv" but send no reply
  --revision-after-download TEXT
                              reply to "rv" once a load has completed
Faults:
  --silent                    never answer anything
  --fail-after N              answer nothing after the first N lines
  --wrong-byte                answer 0x15 instead of 0x06
Bell (0x07 after "m N"):
  --bell-delay MS             send the bell MS after the move line instead of
                              when the modelled move ends
  --late-bell MS              send every bell MS later
  --lose-bell N               never send the N-th bell (0: none lost)
  --bell-storm N              send each move's bell N times in a burst
Loader (after "ud"):
  --loader-fail-after N       acknowledge no image line after the first N
  --loader-ack-delay MS       send each image line's acknowledgement MS late
  --loader-jam-after N        after the N-th image line, read nothing more
                              from the terminal but send an acknowledgement
                              every millisecond (a jammed receiver)
  --loader-stray-acks N       after the N-th image line, take and answer no
                              more lines, but send 256 acknowledgements at
                              once (a jammed loader still sending its answer)
  --loader-stall-after N      after the N-th image line (acknowledged), read
                              and answer nothing more (a receiver that stopped)
Unplugging (the board keeps its state; the link hangs up and goes away):
  --unplug-after N            hang up after N lines and remove the link
  --replug-after MS           make the link again MS after an unplug
Other:
  --help                      show this text
)";
    return text;
}
