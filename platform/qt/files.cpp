// Files beside the program, and whole-file replacement that keeps the old
// content when the write fails.
#include "platform/files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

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

std::string files::full_path(std::string_view file_name)
{
    return program_dir() + "/" + std::string(file_name);
}

bool files::program_dir_writable() { return ::access(program_dir().c_str(), W_OK) == 0; }

bool files::replace_contents(const std::string &path, std::string_view contents)
{
    const QString name = QString::fromStdString(path);
    // Renaming over a file would replace it even when the user made it
    // read-only; that file is left alone (its owner's write bit counts, so
    // this holds for root too).
    const QFileInfo existing(name);
    if (existing.exists() &&
        (!existing.isWritable() || !(existing.permissions() & QFileDevice::WriteOwner)))
        return false;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(contents.data(), qint64(contents.size())) != qint64(contents.size())) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}
