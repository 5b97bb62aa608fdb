// The toolkit's own floor for start-up: one main window with a menu bar and a
// button, nothing else. Prints when its window is first painted (wall clock,
// to compare with the time the script started it) and stays up until ended.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

#include <chrono>
#include <cstdio>

namespace {
long long wall_clock_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class FirstPaint : public QObject {
  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            std::printf("painted_epoch_ns %lld\n", wall_clock_ns());
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, e);
    }

  private:
    bool seen_ = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    QObject::connect(file->addAction(QStringLiteral("&Quit")), &QAction::triggered, &app,
                     &QApplication::quit);
    window.setCentralWidget(new QPushButton(QStringLiteral("Button")));
    window.installEventFilter(new FirstPaint);
    window.show();
    return app.exec();
}
