// Opens the documents and the help file beside the program, and starts the web batch file.
#include "help/help.h"

#include "platform/files.h"
#include "platform/launch.h"
#include "platform/popup.h"
#include "platform/ui.h"
#include "shared/shared.h"

#include <array>
#include <cstdio>
#include <string>

std::int32_t document;
char web_bat_path[1000];

namespace {
// Indexed by the document selector's value.
constexpr std::array<const char *, 6> documents{
    "KD210.pdf", "KD210R.pdf", "KT501.pdf", "KT502.pdf", "AN210eval.pdf", "AN502eval.pdf",
};
constexpr const char *help_file = "Gyrovan.chm";
// Opens a file with the viewer the desktop associates with its type.
constexpr const char *file_opener = "xdg-open";

bool file_exists(const std::string &full_path)
{
    // Read-only, so a missing file is never created by looking for it.
    std::FILE *file = std::fopen(full_path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}
} // namespace

void launch_file(const char *file_name)
{
    const std::string full_path = files::full_path(file_name);
    std::snprintf(path, sizeof path, "%s", full_path.c_str());
    if (!file_exists(full_path)) {
        popup::message(file_name, "Cannot find this file.\n"
                                  "Install it in the same directory as Gyrovan software.");
        return;
    }
    // The path goes over as one argument with no shell in between, so blanks
    // or quotes in it cannot change what is run.
    if (!launch::start(file_opener, {full_path}))
        popup::message("Error", "Cannot find file viewer.  Pls install viewer");
}

void devices() { ui::display_panel(Panel::documentation); }
void devices_menu(Panel) { devices(); }

void show_document_2()
{
    document = ui::get_int(ctl::document_selector);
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

int help_beginning(Event event)
{
    if (event == Event::commit)
        launch_file(help_file);
    return 0;
}

int help_speed_and_index(Event event)
{
    if (event == Event::commit)
        launch_file(help_file);
    return 0;
}

int help_dc_running(Event event)
{
    if (event == Event::commit)
        launch_file(help_file);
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
