// Starting other programs without a shell and without waiting for them.
#include "platform/launch.h"

#include <QProcess>
#include <QStringList>

bool launch::start(const std::string &program, const std::vector<std::string> &args)
{
    if (program.empty())
        return false;
    QStringList list;
    for (const std::string &a : args)
        list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), list);
}
