// Files beside the program, and the user's folders for the program.
#include "platform/files.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <filesystem>
#include <unistd.h>

std::string files::program_dir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath().toStdString();
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

std::string files::full_path(std::string_view file_name) { return placed_path(file_name); }

std::string files::config_dir()
{
    // The same folder whatever the executable is called (program, tests, tools).
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
           "/gyrovan";
}

std::string files::user_data_dir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
           "/gyrovan";
}

bool files::program_dir_writable() { return ::access(program_dir().c_str(), W_OK) == 0; }
