// Popups, files, launching and start-up failures of the real backend.
#include "backend.h"

#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/launch.h"
#include "platform/popup.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "tests/support/fake_opener.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {
std::string contents_of(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Runs `answer` on the popup once it is up (popups are modal and wait).
void when_popup_shows(std::function<void(QWidget *)> answer)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

TEST(Files, ReplaceContentsWritesWholeFilesAndKeepsOldOnFailure)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("Gyrovan.ini").toStdString();
    EXPECT_TRUE(files::replace_contents(path, "first\n"));
    EXPECT_EQ(contents_of(path), "first\n");
    EXPECT_TRUE(files::replace_contents(path, "second\n"));
    EXPECT_EQ(contents_of(path), "second\n");

    // a file the user made read-only stays as it is (also for root, who
    // could otherwise rename over it)
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner);
    EXPECT_FALSE(files::replace_contents(path, "third\n"));
    EXPECT_EQ(contents_of(path), "second\n");
    EXPECT_FALSE(files::replace_contents(dir.filePath("no/such/dir/x.ini").toStdString(), "x"));
}

TEST(Files, FixedNamesLiveBesideTheProgram)
{
    ASSERT_TRUE(backend::load_all());
    EXPECT_EQ(files::program_dir(), QCoreApplication::applicationDirPath().toStdString());
    EXPECT_EQ(files::full_path("commands.log"), files::program_dir() + "/commands.log");
}

TEST(Launch, StartsWithoutAShellAndReportsWhatCannotStart)
{
    QTemporaryDir dir;
    const std::string marker = dir.filePath("ran").toStdString();
    // the argument is one word with a blank and a quote in it: no shell splits it
    ASSERT_TRUE(launch::start("/bin/sh", {"-c", "printf '%s' \"$0\" > \"$1\"", "a b\"c", marker}));
    EXPECT_TRUE(backend::settle([&] { return contents_of(marker) == "a b\"c"; }));
    EXPECT_FALSE(launch::start("/nonexistent/viewer", {"file.pdf"}));
    EXPECT_FALSE(launch::start("", {}));
}

// The opener is found on PATH, gets the path as one argument, and only a
// failing end is answered.
TEST(Launch, AWatchedProgramThatFailsIsAnsweredWithItsStatus)
{
    struct Case {
        int status;
        int answered; // the status handed to the callback; -1: not called
    };
    for (const Case &c : {Case{0, -1}, Case{3, 3}, Case{4, 4}}) {
        FakeOpener opener(c.status);
        ASSERT_TRUE(opener.ready());
        int answered = -1;
        ASSERT_TRUE(launch::start_watched("xdg-open", {"/tmp/my docs/it's \"a\" & b.html"},
                                          [&](int status) { answered = status; }));
        EXPECT_TRUE(backend::settle([&] {
            return opener.gone() && (c.answered < 0 || answered >= 0);
        })) << "status "
            << c.status;
        EXPECT_EQ(opener.args(), std::vector<std::string>{"/tmp/my docs/it's \"a\" & b.html"});
        EXPECT_EQ(answered, c.answered) << "status " << c.status;
    }
    EXPECT_FALSE(launch::start_watched("/nonexistent/viewer", {"x.pdf"}, [](int) {}));
    EXPECT_FALSE(launch::start_watched("", {}, [](int) {}));
}

TEST(Popups, MessageAndQuestionShowTheirTextsAndAnswer)
{
    ASSERT_TRUE(backend::load_all());
    std::string title, text;
    when_popup_shows([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle().toStdString();
        text = box->text().toStdString();
        box->button(QMessageBox::Ok)->click();
    });
    popup::message("KR4 Firmware Upgrade", "Firmware Downloading Completed");
    EXPECT_EQ(title, "KR4 Firmware Upgrade");
    EXPECT_EQ(text, "Firmware Downloading Completed");

    for (bool yes : {true, false}) {
        when_popup_shows([yes](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(
            popup::confirm("Warning", "Current Settings will be lost\nDo you want to continue?"),
            yes);
    }
    // A question whose Yes cannot be undone takes No as its default; Enter
    // (the default button) then answers No, and the details show under it.
    for (popup::Default preferred : {popup::Default::yes, popup::Default::no}) {
        QString informative;
        when_popup_shows([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(box, nullptr);
            informative = box->informativeText();
            ASSERT_NE(box->defaultButton(), nullptr);
            box->defaultButton()->click();
        });
        EXPECT_EQ(popup::confirm("KR4 Firmware Upgrade", "OK to Proceed?", preferred,
                                 "Image: /x/stepper.s19"),
                  preferred == popup::Default::yes);
        EXPECT_EQ(informative, QStringLiteral("Image: /x/stepper.s19"));
    }
}

// Esc in a popup is the stop key there too: the popup is answered as its No
// or OK would, and the stop key runs once the callback that asked has ended,
// so a motor running behind a question stops with the one Esc. A click on No
// is no stop.
int stop_keys = 0;
int count_stop_key(Event event)
{
    if (event == Event::key_press)
        ++stop_keys;
    return 1;
}

TEST(Popups, EscAnswersAPopupAndThenPressesTheStopKey)
{
    ASSERT_TRUE(backend::load_all());
    stop_keys = 0;
    ui::bind_escape(count_stop_key);
    const auto press_escape = [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); };

    bool yes = true;
    int during = -1;
    when_popup_shows(press_escape);
    dispatch::run([&] {
        yes = popup::confirm("Warning", "Current Settings will be lost\nDo you want to continue?",
                             popup::Default::no);
        during = stop_keys;
    });
    EXPECT_FALSE(yes);
    EXPECT_EQ(during, 0) << "the question is answered first";
    EXPECT_EQ(stop_keys, 1);

    when_popup_shows(press_escape);
    dispatch::run([] { popup::message("Warning", "Working with an incorrect firmware revision"); });
    EXPECT_EQ(stop_keys, 2);

    when_popup_shows([](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    dispatch::run([] { popup::confirm("Warning", "Current Settings will be lost"); });
    EXPECT_EQ(stop_keys, 2);
    ui::bind_escape(nullptr);
}

TEST(Popups, FileChooserOffersTheTypesAndReturnsTheFullPath)
{
    ASSERT_TRUE(backend::load_all());
    QTemporaryDir dir;
    popup::FileChoice choice;
    choice.title = "Save settings";
    choice.accept_label = "Save";
    choice.folder = dir.path().toStdString();
    choice.default_pattern = "*.ini";
    choice.type_list = "*.ini;*.txt";
    choice.saving = true;

    QStringList filters;
    QString accept, title;
    bool saving = false;
    when_popup_shows([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        accept = dialog->labelText(QFileDialog::Accept);
        title = dialog->windowTitle();
        saving = dialog->acceptMode() == QFileDialog::AcceptSave;
        dialog->selectFile(QStringLiteral("mine"));
        static_cast<QDialog *>(dialog)->accept();
    });
    const auto chosen = popup::choose_file(choice);
    EXPECT_EQ(filters,
              QStringList({"Settings (*.ini)", "Settings or text (*.ini *.txt)", "All files (*)"}));
    EXPECT_EQ(accept, "Save");
    EXPECT_EQ(title, "Save settings");
    EXPECT_TRUE(saving);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.filePath("mine.ini").toStdString());

    choice.saving = false;
    when_popup_shows([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    EXPECT_FALSE(popup::choose_file(choice).has_value());
}

// A form without one of the program's widgets stops the start, naming it.
TEST(StartupDeathTest, MissingWidgetFailsTheLoadLoudly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    {
        std::ofstream form(dir.filePath("about.ui").toStdString());
        form << R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>about_panel</class>
 <widget class="QWidget" name="about_panel">
  <layout class="QVBoxLayout" name="layout">
   <item><widget class="QLabel" name="version_text"/></item>
   <item><widget class="QLabel" name="web"/></item>
  </layout>
 </widget>
</ui>
)";
    }
    const std::string root = dir.path().toStdString();
    EXPECT_EXIT(
        {
            qt_app::set_form_root(root);
            ui::init(program_forms);
            std::exit(ui::load_panel(Panel::about) ? 0 : 3);
        },
        ::testing::ExitedWithCode(3),
        "panel about: widget \"web\" is a QLabel, not a QPushButton(.|\n)*"
        "panel about: no QPushButton named \"about_exit\"");
    EXPECT_EXIT(
        {
            qt_app::set_form_root(root);
            ui::init(program_forms);
            std::exit(ui::load_panel(Panel::dc) ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), "cannot load the panel \"dc\"");
}
} // namespace
