// Starting other programs without a shell and without waiting for them.
#include "platform/launch.h"
#include "platform/dispatch.h"

#include <QProcess>
#include <QStringList>

namespace {
QStringList arguments(const std::vector<std::string> &args)
{
    QStringList list;
    for (const std::string &a : args)
        list << QString::fromStdString(a);
    return list;
}
} // namespace

bool launch::start(const std::string &program, const std::vector<std::string> &args)
{
    if (program.empty())
        return false;
    return QProcess::startDetached(QString::fromStdString(program), arguments(args));
}

bool launch::start_watched(const std::string &program, const std::vector<std::string> &args,
                           Failed failed)
{
    if (program.empty())
        return false;
    // Owned by nobody but its own end: a program still running when this one
    // exits (a viewer the user still reads) is neither killed nor waited for.
    auto *process = new QProcess;
    // Nothing reads its output, so it must not fill a pipe and stall.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProgram(QString::fromStdString(program));
    process->setArguments(arguments(args));
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed = std::move(failed)](int code, QProcess::ExitStatus how) {
                         process->deleteLater();
                         const int status = how == QProcess::CrashExit ? 128 + code : code;
                         if (status != 0)
                             dispatch::run_or_hold([failed, status] { failed(status); });
                     });
    process->start();
    // An exec failure is reported at once, well before this bound.
    if (!process->waitForStarted(5000)) {
        delete process;
        return false;
    }
    return true;
}
