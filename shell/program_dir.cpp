// The start-up warnings: a program directory the program cannot write to
// (where its settings and logs go instead, or that they are lost), and files
// of the user's configuration folder that are ignored.
#include "link/console_history.h"
#include "platform/files.h"
#include "platform/popup.h"
#include "platform/ports.h"
#include "shell/shell.h"

#include <filesystem>

void warn_if_program_dir_unwritable(bool data_dir_usable)
{
    if (files::program_dir_writable())
        return;
    // Said until the settings have once been kept in the data folder: from
    // then on that is simply where they are.
    const std::string kept = files::full_path("Gyrovan.ini");
    if (data_dir_usable &&
        std::filesystem::symlink_status(kept).type() != std::filesystem::file_type::not_found)
        return;
    // The start-up's wait cursor would sit over the message.
    ui::set_wait_cursor(false);
    const std::string head =
        "Gyrovan cannot write to its program directory\n" + files::program_dir() + "\n";
    if (data_dir_usable)
        popup::message("Warning",
                       head +
                           "\nSettings (Gyrovan.ini) and the logs (commands.log, firmware.log) "
                           "are kept in your data folder instead:\n" +
                           files::data_dir() +
                           "\n\nA firmware image (stepper.s19) put there is used before the "
                           "program directory's.");
    else
        popup::message(
            "Warning",
            head + "nor to your data folder\n" + files::user_data_dir() +
                "\n\nSettings (Gyrovan.ini) and the logs (commands.log, firmware.log) cannot be "
                "saved: changes made in this session are lost when it ends.\n\n"
                "Install Gyrovan to a prefix you can write to, such as ~/.local:\n"
                "    cmake --install build --prefix ~/.local\n"
                "or run it from its build directory.");
    ui::set_wait_cursor(true);
}

void check_config_files()
{
    // Read once now so that a refused one is said at start, not in the
    // middle of some later action; their readers read them again as needed.
    ui::set_wait_cursor(false);
    for (const std::string &file :
         {ports::config_file(), console_history::file(), files::config_dir() + "/view.conf"})
        files::read_config_file(file);
    ui::set_wait_cursor(true);
}
