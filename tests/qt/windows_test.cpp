// Windows that belong together: each dialog panel is owned by the panel it was
// opened from (a transient dialog centred over it, no taskbar entry of its
// own), and every window carries the program's icon.
#include "backend.h"

#include "platform/ports.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
// Opens panels through the ui calls and inspects the Qt widgets behind them for parent, window
// type, position and icon. The fixture hides all panels before and after each test, so no panel
// left open by one test can become an owner in the next. The ownership checks are shared by the
// listed panels, tried under three owners in turn, and by the modal ports dialog. They need the
// dialog on screen first, because they read its native window and its final place.
constexpr Panel dialogs[] = {Panel::about, Panel::link_failed, Panel::direct_command,
                             Panel::documentation, Panel::download};

std::string name_of(Panel p) { return qt_app::panel_widget(p)->objectName().toStdString(); }

class Windows : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A failure here skips the test body, though TearDown still runs.
        ASSERT_TRUE(backend::load_all());
        backend::hide_all_panels();
    }
    void TearDown() override { backend::hide_all_panels(); }
};

void expect_owned_by(QWidget *dialog, QWidget *owner, const std::string &what)
{
    EXPECT_EQ(dialog->parentWidget(), owner) << what;
    EXPECT_TRUE(dialog->isWindow()) << what;
    // a dialog window: the desktop gives it no taskbar entry of its own
    EXPECT_EQ(dialog->windowType(), Qt::Dialog) << what;
    // The native window exists only once the widget has been created on screen; the next line
    // dereferences it, so a null must end the helper here.
    ASSERT_NE(dialog->windowHandle(), nullptr) << what;
    EXPECT_EQ(dialog->windowHandle()->transientParent(), owner->windowHandle()) << what;
    // Centred over the owner, unless that would put it off the screen (give
    // or take the frame, unknown before the first show).
    const QRect room = owner->screen()->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    EXPECT_TRUE(room.adjusted(-4, -4, 4, 4).contains(frame)) << what << " leaves the screen";
    const QPoint off = frame.center() - owner->frameGeometry().center();
    // Being within 4 pixels of a screen edge excuses a dialog from centring on that axis. With the
    // screen starting at x 0 and the owner's centre at 250, a 700 wide dialog would start at -100;
    // moved to 0 its centre is about 350, which is 100 off but accepted as at_side.
    auto near = [](int a, int b) { return std::abs(a - b) <= 4; };
    const bool at_side = near(frame.left(), room.left()) || near(frame.right(), room.right());
    const bool at_end = near(frame.top(), room.top()) || near(frame.bottom(), room.bottom());
    EXPECT_TRUE(std::abs(off.x()) <= 2 || at_side) << what << " is not centred over its owner";
    EXPECT_TRUE(std::abs(off.y()) <= 2 || at_end) << what << " is not centred over its owner";
}
} // namespace

TEST_F(Windows, DialogBelongsToThePanelItWasOpenedFrom)
{
    for (Panel owner : {Panel::stepper, Panel::dc, Panel::main}) {
        QWidget *owner_widget = qt_app::panel_widget(owner);
        ui::display_panel(owner);
        // The offset depends on the panel's enum value, so each owner stands somewhere else and a
        // dialog left at its previous place would not pass as centred.
        owner_widget->move(40 + 30 * static_cast<int>(owner), 30);
        ASSERT_TRUE(backend::settle([&] { return owner_widget->isVisible(); }));
        for (Panel p : dialogs) {
            QWidget *dialog = qt_app::panel_widget(p);
            ui::display_panel(p);
            ASSERT_TRUE(backend::settle([&] { return dialog->isVisible(); })) << name_of(p);
            expect_owned_by(dialog, owner_widget, name_of(p) + " opened from " + name_of(owner));
            ui::hide_panel(p);
        }
        // Hidden before the next round so that only one possible owner is open at a time.
        ui::hide_panel(owner);
    }
}

TEST_F(Windows, PortsDialogBelongsToThePanelInFront)
{
    ui::display_panel(Panel::main);
    QWidget *main = qt_app::panel_widget(Panel::main);
    ASSERT_TRUE(backend::settle([&] { return main->isVisible(); }));
    bool seen = false;
    // Queued before the call below because that call blocks while the dialog is open; the timer
    // then fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(backend::settle([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget *dialog = QApplication::activeModalWidget();
        seen = true;
        expect_owned_by(dialog, main, "the Ports dialog");
        // Closing the dialog lets show_ports_dialog return.
        static_cast<QDialog *>(dialog)->reject();
    });
    ui::show_ports_dialog();
    // A failed assertion in the lambda leaves only the lambda, so this also catches the checks
    // never having run.
    EXPECT_TRUE(seen);
}

TEST_F(Windows, EveryWindowCarriesTheProgramIcon)
{
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // An icon made from a file that cannot be loaded may be non-null and still offer no sizes.
    EXPECT_FALSE(QApplication::windowIcon().availableSizes().isEmpty());
    for (int i = 0; i < static_cast<int>(Panel::count); ++i) {
        QWidget *w = qt_app::panel_widget(static_cast<Panel>(i));
        // Copies of a QIcon share their cache key, so equal keys mean the window has the
        // application's icon and not just a similar one.
        EXPECT_EQ(w->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey())
            << w->objectName().toStdString();
    }
}
