// Half-typed numbers and the keyboard focus: a number input commits on Return
// or when the user moves on, never because a window of the program came up or
// the program moved the focus; a window shown without the focus leaves it.
#include "platform/qt/qt_internal.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
// A number input whose edit outlived a focus loss nobody chose; it commits
// when the user acts in one of their own windows, or goes on with the edit
// once it has the focus again.
QPointer<QAbstractSpinBox> pending;
bool program_moves_focus = false;

// Shown without the focus; the window that had it, to give it back should the
// platform activate the new window all the same.
QPointer<QWidget> shown_quietly;
QPointer<QWidget> had_focus;

// The windows the program raises by itself (the link failure and download
// panels, popups and choosers) are not where the user moves on from an edit.
bool users_own_window(const QWidget *w)
{
    const Panel p = qtb::panel_of_widget(w->window());
    return qtb::known(p) && qtb::kind_of(p) != ui::PanelKind::notice;
}

void commit_pending()
{
    QPointer<QAbstractSpinBox> box = pending;
    pending = nullptr;
    // A box dimmed or hidden meanwhile keeps its text for later, as typed.
    if (!box)
        return;
    if (!box->isEnabled() || !box->isVisible()) {
        pending = box;
        return;
    }
    box->interpretText();
}

bool keep_edit(QAbstractSpinBox *box, QFocusEvent *e)
{
    if (e->reason() != Qt::ActiveWindowFocusReason && !program_moves_focus)
        return false;
    pending = box;
    // The edit keeps its text and its place; only its cursor stops.
    if (auto *edit = box->findChild<QLineEdit *>())
        QCoreApplication::sendEvent(edit, e);
    return true;
}

void user_acted(QObject *watched)
{
    if (!pending || !watched->isWidgetType())
        return;
    auto *w = static_cast<QWidget *>(watched);
    if (w == pending || pending->isAncestorOf(w) || !users_own_window(w))
        return;
    commit_pending();
}

class FocusKeeper : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::FocusOut:
            if (auto *box = qobject_cast<QAbstractSpinBox *>(watched))
                return keep_edit(box, static_cast<QFocusEvent *>(e));
            return false;
        case QEvent::FocusIn:
            if (watched == pending)
                pending = nullptr;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            user_acted(watched);
            return false;
        case QEvent::WindowActivate:
            // A platform that activates every window it shows (offscreen, for
            // one) did so for a window meant to come up without the focus.
            if (watched == shown_quietly && had_focus && had_focus->isVisible())
                had_focus->activateWindow();
            return false;
        default:
            return false;
        }
    }
};
} // namespace

namespace qtb {
void install_focus_keeper()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    qApp->installEventFilter(new FocusKeeper(qApp));
    installed = true;
}

void set_focus_from_program(QWidget *w)
{
    program_moves_focus = true;
    w->setFocus(Qt::OtherFocusReason);
    program_moves_focus = false;
}

void show_without_focus(QWidget *w)
{
    had_focus = QApplication::activeWindow();
    shown_quietly = w;
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->raise();
    // The attribute is read when the window is shown, and the toolkit copies
    // it onto the native window, where it would outlast this showing.
    w->setAttribute(Qt::WA_ShowWithoutActivating, false);
    if (QWindow *native = w->windowHandle())
        native->setProperty("_q_showWithoutActivating", false);
    // Only the activation that comes with the showing itself is given back
    // (it arrives with the next pass of the event loop); a later one is the
    // user's click on the window.
    QTimer::singleShot(0, qApp, [] {
        QTimer::singleShot(0, qApp, [] {
            shown_quietly = nullptr;
            had_focus = nullptr;
        });
    });
}
} // namespace qtb
