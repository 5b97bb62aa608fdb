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
void open_with_viewer(const std::string &full_path, const Fallback &fallback)
{
    const bool started =
        launch::start_watched(file_opener, {full_path}, [fallback, full_path](int status) {
            fallback(std::string(file_opener) + " could not open " + full_path + " (status " +
                     std::to_string(status) + ")");
        });
    if (!started)
        fallback(std::string(file_opener) + " cannot be started");
}

void say_no_viewer(const std::string &why) { popup::message("Error", no_viewer_text, why); }

// Where no viewer opens it, the guide is shown in the program's own window.
void show_user_guide_here(const std::string &why)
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
    ui::set_text(ctl::guide_page, guide);
    ui::display_panel(Panel::user_guide);
}

// The board's help file when it is there, else our own guide.
void open_help()
{
    const std::string help = files::full_path(help_file);
    if (file_exists(help)) {
        hold_path(help);
        open_with_viewer(help, show_user_guide_here);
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
    open_with_viewer(guide, show_user_guide_here);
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
        open_help();
    return 0;
}

int help_speed_and_index(Event event)
{
    if (event == Event::commit)
        open_help();
    return 0;
}

int help_dc_running(Event event)
{
    if (event == Event::commit)
        open_help();
    return 0;
}

// The batch file is the user's own script beside the program; whether it
// exists or runs is its own business, so nothing is reported.
int web(Event event)
{
    if (event == Event::commit)
        launch::start(web_bat_path, {});
    return 0;
}
