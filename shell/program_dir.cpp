// The start-up warnings: a program directory the program cannot write to,
// where its settings and logs would be lost without a word, and files of the
// user's configuration folder that are ignored.
#include "link/console_history.h"
#include "platform/files.h"
#include "platform/popup.h"
#include "platform/ports.h"
#include "shell/shell.h"

void warn_if_program_dir_unwritable()
{
    if (files::program_dir_writable())
        return;
    // The start-up's wait cursor would sit over the message.
    ui::set_wait_cursor(false);
    popup::message(
        "Warning",
        "Gyrovan cannot write to its program directory\n" + files::program_dir() +
            "\n\nSettings (Gyrovan.ini) and the logs (commands.log, firmware.log) cannot be saved "
            "there: changes made in this session are lost when it ends.\n\n"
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
