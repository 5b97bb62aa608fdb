// Opens the documents, the help file and the user guide beside the program,
// and starts the web batch file.
#include "help/help.h"

#include "platform/files.h"
#include "platform/launch.h"
#include "platform/popup.h"
#include "platform/ui.h"
#include "shared/shared.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

std::int32_t document;
char web_bat_path[1000];

namespace {
// Indexed by the document selector's value; the entry after them is the user guide.
constexpr std::array<const char *, 6> documents{
    "KD210.pdf", "KD210R.pdf", "KT501.pdf", "KT502.pdf", "AN210eval.pdf", "AN502eval.pdf",
};
constexpr int user_guide_entry = static_cast<int>(documents.size());
constexpr const char *help_file = "Gyrovan.chm";
// Our own guide, made from the README at build time and installed beside the
// program; it stands in for the board's help file wherever that is missing.
constexpr const char *user_guide_file = "Gyrovan.html";
// Opens a file with the viewer the desktop associates with its type.
constexpr const char *file_opener = "xdg-open";
constexpr const char *missing_text = "Cannot find this file.\n"
                                     "Install it in the same directory as Gyrovan software.";
constexpr const char *no_viewer_text = "Cannot find file viewer.  Pls install viewer";

using Fallback = std::function<void(const std::string &why)>;

// The guide is read by the program's own window when no viewer opens it; a
// real one, pictures included, is well under a MiB.
constexpr std::uintmax_t largest_guide_shown = std::uintmax_t(16) << 20;

// Empty when `full_path` is a regular file (a symlink to one is followed) of
// at most `limit` bytes, else what is wrong. It is looked at, never opened:
// a FIFO or a device there is not waited on, and nothing missing is created.
std::string unusable(const std::string &full_path,
                     std::uintmax_t limit = std::numeric_limits<std::uintmax_t>::max())
{
    std::error_code error;
    const auto status = std::filesystem::status(full_path, error);
    if (!std::filesystem::exists(status))
        return "missing";
    if (!std::filesystem::is_regular_file(status))
        return "is not a regular file";
    const std::uintmax_t size = std::filesystem::file_size(full_path, error);
    if (error)
        return "cannot be read (" + error.message() + ")";
    if (size > limit)
        return "is over " + std::to_string(limit >> 20) + " MiB";
    return {};
}

bool file_exists(const std::string &full_path) { return unusable(full_path).empty(); }

// For the missing-file message: what stands there instead, if anything.
std::string what_is_there(const std::string &full_path)
{
    const std::string wrong = unusable(full_path);
    if (wrong.empty() || wrong == "missing")
        return {};
    std::string there(1, '\n');
    there += std::filesystem::path(full_path).filename().string();
    there += ' ';
    there += wrong;
    return there;
}

void hold_path(const std::string &full_path)
{
    std::snprintf(path, sizeof path, "%s", full_path.c_str());
}

// The path goes over as one argument with no shell in between, so blanks or
// quotes in it cannot change what is run. A viewer that cannot start, or ends
// in failure (no program for the file's type), hands over to `fallback`.
void open_with_viewer(const std::string &full_path, const Fallback &fallback,
                      const std::string &address = {})
{
    const bool started = launch::start_watched(
        file_opener, {address.empty() ? full_path : address}, [fallback, full_path](int status) {
            fallback(std::string(file_opener) + " could not open " + full_path + " (status " +
                     std::to_string(status) + ")");
        });
    if (!started)
        fallback(std::string(file_opener) + " cannot be started");
}

void say_no_viewer(const std::string &why) { popup::message("Error", no_viewer_text, why); }

// A file's address with a place in the page ("file:///…/Gyrovan.html#dc-panel"):
// every byte but the unreserved ones and '/' is %-encoded, so a blank or a '#'
// in the path stays part of the path.
std::string file_address(const std::string &full_path, const char *place)
{
    std::string out = "file://";
    for (unsigned char c : full_path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    if (place && *place)
        out += std::string("#") + place;
    return out;
}

// Where no viewer opens it, the guide is shown in the program's own window,
// at the place asked for (the page's text is its path, then '#' and the place).
void show_user_guide_at(const std::string &why, const char *place)
{
    const std::string guide = files::full_path(user_guide_file);
    const std::string wrong = unusable(guide, largest_guide_shown);
    if (wrong == "missing") {
        say_no_viewer(why);
        return;
    }
    if (!wrong.empty()) {
        std::string detail = why;
        detail += '\n';
        detail += guide;
        detail += " cannot be shown here: it ";
        detail += wrong;
        say_no_viewer(detail);
        return;
    }
    ui::set_text(ctl::guide_note, why + ", so the user guide is shown here.");
    ui::set_text(ctl::guide_page, place && *place ? guide + "#" + place : guide);
    ui::display_panel(Panel::user_guide);
}

void show_user_guide_here(const std::string &why) { show_user_guide_at(why, nullptr); }

// The board's help file when it is there, else our own guide at the panel's place.
void open_help(const char *place)
{
    const std::string help = files::full_path(help_file);
    const Fallback here = [place](const std::string &why) { show_user_guide_at(why, place); };
    if (file_exists(help)) {
        hold_path(help);
        open_with_viewer(help, here);
        return;
    }
    const std::string guide = files::full_path(user_guide_file);
    if (!file_exists(guide)) {
        hold_path(help);
        popup::message(help_file, missing_text,
                       std::string("Looked for it, and for the user guide ") + user_guide_file +
                           ", in " + files::program_dir() + what_is_there(help) +
                           what_is_there(guide));
        return;
    }
    hold_path(guide);
    open_with_viewer(guide, here, file_address(guide, place));
}

void open_user_guide()
{
    const std::string guide = files::full_path(user_guide_file);
    hold_path(guide);
    if (!file_exists(guide)) {
        popup::message(user_guide_file, missing_text,
                       "Looked for it in " + files::program_dir() + what_is_there(guide));
        return;
    }
    open_with_viewer(guide, show_user_guide_here);
}
} // namespace

void launch_file(const char *file_name)
{
    const std::string full_path = files::full_path(file_name);
    hold_path(full_path);
    if (!file_exists(full_path)) {
        popup::message(file_name, missing_text,
                       "Looked for it in " + files::program_dir() + what_is_there(full_path));
        return;
    }
    open_with_viewer(full_path, say_no_viewer);
}

void devices() { ui::display_panel(Panel::documentation); }
void devices_menu(Panel) { devices(); }

void show_document_2()
{
    document = ui::get_int(ctl::document_selector);
    if (document == user_guide_entry) {
        open_user_guide();
        return;
    }
    if (document < 0 || document >= static_cast<std::int32_t>(documents.size()))
        return;
    launch_file(documents[static_cast<std::size_t>(document)]);
}

int show_document(Event event)
{
    if (event == Event::commit)
        show_document_2();
    return 0;
}

int close_documentation(Event event)
{
    if (event == Event::commit)
        ui::hide_panel(Panel::documentation);
    return 0;
}

int link_hotspot(Event event)
{
    if (event == Event::commit)
        devices();
    return 0;
}

int close_user_guide(Event event)
{
    if (event == Event::commit)
        ui::hide_panel(Panel::user_guide);
    return 0;
}

int help_beginning(Event event)
{
    if (event == Event::commit)
        open_help("main-panel");
    return 0;
}

// The mode shown decides the place: the plots, or the move table (whose Run
// index button shows instead of Run in indexing mode).
int help_speed_and_index(Event event)
{
    const bool indexing = ui::visible(ctl::run_index) && !ui::visible(ctl::run);
    if (event == Event::commit)
        open_help(indexing ? "stepper-indexing" : "stepper-speed");
    return 0;
}

int help_dc_running(Event event)
{
    if (event == Event::commit)
        open_help("dc-panel");
    return 0;
}

// The batch file is the user's own script beside the program. A link that
// does nothing when pressed looks broken, so one that cannot be followed says
// so, naming the script it tried.
int web(Event event)
{
    if (event != Event::commit)
        return 0;
    const std::string tried = web_bat_path;
    const auto say = [tried](const std::string &why) {
        popup::message("Warning", "The board's web page cannot be opened: " + why + ".",
                       "Tried to start " + tried);
    };
    if (!file_exists(tried)) {
        say(tried + " is not there");
        return 0;
    }
    const bool started = launch::start_watched(tried, {}, [say, tried](int status) {
        say(tried + " ended in failure (status " + std::to_string(status) + ")");
    });
    if (!started)
        say(tried + " cannot be started (it must be an executable script)");
    return 0;
}
