// Wall time of a 32 KB firmware image sent into the board simulator (COM1,
// 9600 baud) over the real backend, beside the line rate's floor.
#include "bench/measure.h"
#include "bench/started.h"
#include "firmware/firmware.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/qt/qt_app.h"
#include "shell/shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {
constexpr std::size_t image_size = 32 * 1024;
constexpr double baud = 9600;
constexpr double bits_per_byte = 10;

double started = -1;
double ended = -1;
std::string outcome;

// S1 records of 32 data bytes behind an S0 header, up to `bytes`, and an S9 end.
std::string image_of(std::size_t bytes, std::size_t &lines)
{
    std::string image = srecord_line('0', std::string("\0\0bench", 7));
    lines = 1;
    for (unsigned address = 0; image.size() < bytes; address += 32, ++lines) {
        std::string body = {static_cast<char>(address >> 8), static_cast<char>(address)};
        for (unsigned i = 0; i < 32; ++i)
            body += static_cast<char>(address * 7 + i * 13 + 5);
        image += srecord_line('1', body);
    }
    ++lines;
    return image + srecord_line('9', std::string(2, '\0'));
}

// Says Yes to "OK to Proceed?" (the transfer starts) and OK to the result
// (it has ended).
void answer_popups()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    if (box->text() == QLatin1String("OK to Proceed?")) {
        started = seconds();
        box->button(QMessageBox::Yes)->click();
        return;
    }
    if (ended < 0)
        ended = seconds();
    outcome = box->text().toStdString();
    if (QAbstractButton *ok = box->button(QMessageBox::Ok))
        ok->click();
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qt_app::set_arguments(argc, argv);
    new QApplication(argc, argv);

    std::size_t lines = 0;
    const std::string image = image_of(image_size, lines);
    std::ofstream(files::full_path("stepper.s19"), std::ios::binary) << image;

    auto *answers = new QTimer(qApp);
    QObject::connect(answers, &QTimer::timeout, answers, answer_popups);
    answers->start(2);
    once_started([] {
        dispatch::run(fw_upgrade_2);
        dispatch::run(exit_Gyrovan);
    });
    const int status = run_program();

    // every byte and its line's CR, the lone CR at the end, one ack per line
    const double wire_bytes = static_cast<double>(image.size()) + 1 + static_cast<double>(lines);
    const double floor = wire_bytes * bits_per_byte / baud;
    const double took = ended - started;
    std::printf("download_outcome %s\n", outcome.c_str());
    std::printf("download_bytes %zu\ndownload_lines %zu\n", image.size(), lines);
    std::printf("download_floor_s %.3f\ndownload_s %.3f\ndownload_ratio %.3f\n", floor, took,
                took / floor);
    return status;
}
