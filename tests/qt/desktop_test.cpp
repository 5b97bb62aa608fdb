// Desktop comforts of the real backend: Esc as the global stop key, the
// standard shortcuts on every menu bar, the Ports dialog and its mapping file.
#include "backend.h"

#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/ports.h"
#include "platform/serial.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace {
// Shared by the free callbacks below, which take no context pointer; SetUp resets all four before
// each test.
int escapes = 0;
// What count_escape returns: 0 lets the key go on to the panel's key callback, 1 uses it up.
int escape_answer = 0;
std::vector<int> keys_seen;
std::vector<std::string> items_seen;

int count_escape(Event e)
{
    if (e == Event::key_press)
        ++escapes;
    return escape_answer;
}

int record_key(Event, int key)
{
    keys_seen.push_back(key);
    return 0;
}

// Gives the native window, to which the tests send their keys. The wait uses EXPECT because
// gtest's ASSERT macros return without a value and so do not compile in a function that returns
// one.
QWindow *shown(Panel p)
{
    ui::display_panel(p);
    QWidget *w = qt_app::panel_widget(p);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w->windowHandle();
}

// Runs `act` on the next modal window that comes up (modal windows wait).
void when_modal_shows(std::function<void(QWidget *)> act)
{
    // On the heap because it must outlive this call: it first fires once an event loop runs, which
    // is normally the modal window's own.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before act runs, since act may open a nested event loop in which a live timer
        // would fire again and run act a second time. Deletion is deferred because this code runs
        // inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start();
}

// Gives an empty string for a file that cannot be opened, the same as for an empty one.
std::string contents_of(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class Desktop : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend::load_all());
        // The folder must exist before its path becomes XDG_CONFIG_HOME; the mapping file is then
        // written there and not in the user's own configuration.
        ASSERT_TRUE(config_.isValid());
        ::setenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit().constData(), 1);
        escapes = 0;
        escape_answer = 0;
        keys_seen.clear();
        items_seen.clear();
    }
    void TearDown() override
    {
        // The binding is global and would otherwise still count keys in the next test.
        ui::bind_escape(nullptr);
        ::unsetenv("XDG_CONFIG_HOME");
        backend::hide_all_panels();
    }

    // gtest builds a new fixture for each test, so each starts with an empty configuration folder,
    // which is deleted along with the fixture.
    QTemporaryDir config_;
};

TEST_F(Desktop, EscapeOnAnyPanelReachesTheStopKeyCallback)
{
    ui::bind_escape(count_escape);
    for (Panel p : {Panel::main, Panel::stepper, Panel::dc, Panel::download}) {
        QTest::keyClick(shown(p), Qt::Key_Escape);
        ui::hide_panel(p);
    }
    EXPECT_EQ(escapes, 4);

    // with a modifier it is another key
    QWindow *main = shown(Panel::main);
    QTest::keyClick(main, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyClick(main, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(escapes, 4);

    // while another callback runs (a popup's loop delivers keys) it is held,
    // and runs once that callback has ended
    int during = -1;
    // Sampled inside the running callback the count is still 4; the held key has raised it to 5 by
    // the time run() returns, with no extra event processing.
    dispatch::run([main, &during] {
        QTest::keyClick(main, Qt::Key_Escape);
        during = escapes;
    });
    EXPECT_EQ(during, 4);
    EXPECT_EQ(escapes, 5);
}

TEST_F(Desktop, EscapeThatPressedNothingGoesOnToThePanel)
{
    ui::bind_escape(count_escape);
    ui::bind_keys(Panel::stepper, record_key);
    QWindow *stepper = shown(Panel::stepper);

    QTest::keyClick(stepper, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    // 0x1000 is the value qt_app::key_value gives for Escape without modifiers.
    EXPECT_EQ(keys_seen, std::vector<int>{0x1000});

    // a stop button was pressed: the key is used up
    escape_answer = 1;
    QTest::keyClick(stepper, Qt::Key_Escape);
    EXPECT_EQ(escapes, 2);
    EXPECT_EQ(keys_seen.size(), 1u);
    ui::bind_keys(Panel::stepper, nullptr);
}

// Ctrl+O, Ctrl+S (save in place), Ctrl+Shift+S (save as) and Ctrl+Q from the
// menu descriptions, on each panel with a bar.
TEST_F(Desktop, StandardShortcutsWorkOnEveryBar)
{
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        // The same four words are recorded for each bar, so a shortcut that also fired on a second
        // bar would show up as a duplicate entry.
        ui::bind(item::load(bar), [](Panel) { items_seen.push_back("load"); });
        ui::bind(item::save_silent(bar), [](Panel) { items_seen.push_back("save"); });
        ui::bind(item::save(bar), [](Panel) { items_seen.push_back("save as"); });
        ui::bind(item::exit_program(bar), [](Panel) { items_seen.push_back("exit"); });
    }
    const Panel panels[] = {Panel::main, Panel::stepper, Panel::dc};
    for (Panel p : panels) {
        SCOPED_TRACE(static_cast<int>(p));
        items_seen.clear();
        QWindow *w = shown(p);
        // Qt matches a window's shortcuts only while that window is active; being exposed is not
        // enough.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(items_seen, (std::vector<std::string>{"load", "save", "save as", "exit"}));
        ui::hide_panel(p);
    }
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        ui::bind(item::load(bar), MenuCallback{nullptr});
        ui::bind(item::save_silent(bar), MenuCallback{nullptr});
        ui::bind(item::save(bar), MenuCallback{nullptr});
        ui::bind(item::exit_program(bar), MenuCallback{nullptr});
    }
}

TEST_F(Desktop, PortsDialogListsDevicesAndSavesTheMapping)
{
    // Entries stand for COM1 to COM4 in order and an empty one names no device, so this maps COM2
    // alone.
    ASSERT_TRUE(ports::save({"", "/dev/ttyUSB0", "", ""}));
    EXPECT_EQ(ports::config_file(), config_.path().toStdString() + "/gyrovan/ports.conf");

    // the first line of each row's Device cell; the by-id names follow it
    std::vector<std::string> listed;
    bool shown = false;
    QString com2;
    // Must be armed before the dialog opens, as show_ports_dialog returns only after it has
    // closed. That also keeps the locals captured by reference alive while the hook runs.
    when_modal_shows([&](QWidget *dialog) {
        shown = true;
        const auto *table = dialog->findChild<QTableWidget *>("ports_devices");
        for (int row = 0; row < table->rowCount(); ++row)
            listed.push_back(table->item(row, 0)->text().section('\n', 0, 0).toStdString());
        com2 = dialog->findChild<QComboBox *>("ports_com2")->currentText();
        // The blanks around the name test trimming: the mapping read back below holds
        // "/dev/pts/9".
        dialog->findChild<QComboBox *>("ports_com3")->setEditText(" /dev/pts/9 ");
        dialog->findChild<QComboBox *>("ports_com2")->setEditText("");
        dialog->findChild<QDialogButtonBox *>("ports_buttons")
            ->button(QDialogButtonBox::Save)
            ->click();
    });
    ui::show_ports_dialog();

    ASSERT_TRUE(shown);
    std::vector<std::string> scanned;
    // A second scan, made after the dialog's own; the comparison includes the order and holds only
    // if no device came or went in between.
    for (const ports::Device &d : ports::devices())
        scanned.push_back(d.path);
    EXPECT_EQ(listed, scanned);
    EXPECT_EQ(com2, "/dev/ttyUSB0");
    EXPECT_EQ(ports::load(), (ports::Mapping{"", "", "/dev/pts/9", ""}));
    EXPECT_EQ(serial::device_path(3), "/dev/pts/9");
    // COM2 was cleared in the dialog, so its path falls back to the numbered serial port, one
    // lower because those count from 0.
    EXPECT_EQ(serial::device_path(2), "/dev/ttyS1");
}

TEST_F(Desktop, CancelledPortsDialogChangesNothing)
{
    ASSERT_TRUE(ports::save({"/dev/ttyACM0", "", "", ""}));
    const std::string before = contents_of(ports::config_file());
    when_modal_shows([](QWidget *dialog) {
        // An edit that would change the file if cancelling saved it.
        dialog->findChild<QComboBox *>("ports_com1")->setEditText("/dev/elsewhere");
        static_cast<QDialog *>(dialog)->reject();
    });
    ui::show_ports_dialog();
    EXPECT_EQ(contents_of(ports::config_file()), before);
}

TEST_F(Desktop, PortsDialogThatCannotSaveSaysSoAndStaysOpen)
{
    // a plain file where the folder should be
    std::ofstream(config_.filePath("gyrovan").toStdString()) << "not a folder";
    QString error_title;
    bool stayed_open = false;
    when_modal_shows([&](QWidget *dialog) {
        dialog->findChild<QComboBox *>("ports_com1")->setEditText("/dev/ttyUSB0");
        // Armed before the click, because the message box runs its own event loop inside click()
        // and nothing after that call would run until the box is closed. The dialog pointer is
        // captured by value, since the deferred check below can run after the outer hook and its
        // parameter are gone.
        when_modal_shows([&, dialog](QWidget *message) {
            error_title = message->windowTitle();
            static_cast<QMessageBox *>(message)->accept();
            // Deferred to a later turn of the event loop so that the failed save can finish first;
            // only then does visibility tell whether the dialog stayed open. The reject then ends
            // it and lets show_ports_dialog return.
            QTimer::singleShot(0, dialog, [&, dialog] {
                stayed_open = dialog->isVisible();
                static_cast<QDialog *>(dialog)->reject();
            });
        });
        dialog->findChild<QDialogButtonBox *>("ports_buttons")
            ->button(QDialogButtonBox::Save)
            ->click();
    });
    ui::show_ports_dialog();
    EXPECT_EQ(error_title, "Error");
    EXPECT_TRUE(stayed_open);
}

// Tab and Shift+Tab leave the device table; Esc closes the dialog.
TEST_F(Desktop, TabLeavesThePortsDialogsDeviceTable)
{
    QWidget *after_tab = nullptr;
    QWidget *after_backtab = nullptr;
    QWidget *table = nullptr;
    bool closed_by_escape = false;
    when_modal_shows([&](QWidget *dialog) {
        table = dialog->findChild<QTableWidget *>("ports_devices");
        table->setFocus(Qt::TabFocusReason);
        QTest::keyClick(table, Qt::Key_Tab);
        // The dialog's focusWidget tells which child holds its focus even if the dialog is not the
        // active window.
        after_tab = dialog->focusWidget();
        table->setFocus(Qt::TabFocusReason);
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so both are sent.
        QTest::keyClick(table, Qt::Key_Backtab, Qt::ShiftModifier);
        after_backtab = dialog->focusWidget();
        QTest::keyClick(dialog, Qt::Key_Escape);
        closed_by_escape = !dialog->isVisible();
    });
    ui::show_ports_dialog();
    ASSERT_NE(table, nullptr);
    // From here on the pointers are only compared, not followed, as the dialog's widgets may no
    // longer exist.
    EXPECT_NE(after_tab, table);
    EXPECT_NE(after_backtab, table);
    // A null pointer would also pass the comparison with the table, so focus must be shown to have
    // landed on some widget.
    EXPECT_NE(after_tab, nullptr);
    EXPECT_TRUE(closed_by_escape);
}

TEST_F(Desktop, ProgramDirectoryOfTheTestsIsWritable)
{
    EXPECT_TRUE(files::program_dir_writable());
}
} // namespace
