// Delivering user actions to the program's callbacks through the callback gate:
// control commits, panel keys, pointer movement, window close.
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEnterEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcutEvent>
#include <QSpinBox>
#include <QWidget>
#include <QWindow>

#include <map>
#include <set>

namespace {
ControlCallback main_callback = nullptr;
void (*exit_callback)() = nullptr;
ControlCallback escape_callback = nullptr;
std::map<Panel, KeyCallback> key_callbacks;

QPoint pointer_position;
bool pointer_known = false;

bool hand_pointer = false;
bool wait_cursor = false;
bool override_shown = false;
Qt::CursorShape override_shape = Qt::ArrowCursor;

std::map<Panel, Ctrl> close_controls;
std::set<Panel> closes_on_escape;

// A held click finds its control as a waiting mouse click would: one dimmed
// or hidden meanwhile takes none, and its toggle goes back to what the
// program last set.
void run_held_commit(qtb::Control &c)
{
    QWidget *w = c.widget;
    if (w && w->isEnabled() && w->isVisible()) {
        c.callback(Event::commit);
        return;
    }
    if (w && (c.ctrl.kind == Kind::toggle || c.ctrl.kind == Kind::check)) {
        auto *b = static_cast<QAbstractButton *>(w);
        QSignalBlocker quiet(b);
        b->setChecked(!b->isChecked());
    }
}

// A commit that arrives while a callback runs (a shortcut or an accessibility
// action clicks from a timer, inside the running callback's waits) is held and
// runs once that callback has ended.
void commit(qtb::Control &c)
{
    dispatch::record_commit(c.ctrl);
    if (!c.callback)
        return;
    qtb::Control *bound = &c;
    if (dispatch::busy()) {
        dispatch::hold([bound] { run_held_commit(*bound); });
        return;
    }
    ControlCallback cb = c.callback;
    dispatch::run([cb] { cb(Event::commit); });
}

// The window's close request is a press of the panel's close control (the
// main panel's is the orderly exit). A panel without one just hides.
bool close_requested(QWidget *panel)
{
    const Panel p = qtb::panel_of_widget(panel);
    const auto close = close_controls.find(p);
    qtb::Control *c = close != close_controls.end() ? qtb::control(close->second) : nullptr;
    if (!c)
        return false;
    dispatch::record_commit(c->ctrl);
    if (!c->callback)
        return true;
    ControlCallback cb = c->callback;
    dispatch::run_or_hold([cb, p] {
        // A second request held behind the first finds the panel closed.
        if (qtb::kind_of(p) == ui::PanelKind::main || ui::panel_visible(p))
            cb(Event::commit);
    });
    return true;
}

void pointer_moved(QWindow *window, QEvent *e)
{
    // A pointer that left the window is over none of its areas.
    if (e->type() == QEvent::MouseMove)
        pointer_position = static_cast<QMouseEvent *>(e)->globalPosition().toPoint();
    else if (e->type() == QEvent::Enter)
        pointer_position = static_cast<QEnterEvent *>(e)->globalPosition().toPoint();
    else
        pointer_position = QPoint(-1000000, -1000000);
    pointer_known = true;
    if (!main_callback || dispatch::busy() || !qtb::known(qtb::panel_of_window(window)))
        return;
    ControlCallback cb = main_callback;
    dispatch::run([cb] { cb(Event::other); });
}

// A window's close request, or a plain hide for one without a close control.
void request_close(Panel p)
{
    QWidget *w = qtb::panel(p);
    if (w && !close_requested(w))
        w->hide();
}

// Esc on any panel is the program's stop key; when it stops nothing, it closes
// a window that closes on it (every one but the motor panels), and otherwise
// goes on to the panel as any other key.
bool escape_pressed(Panel p, QKeyEvent *e)
{
    if (e->key() != Qt::Key_Escape || e->modifiers() != Qt::NoModifier || !escape_callback)
        return false;
    const bool closes = closes_on_escape.count(p) > 0;
    ControlCallback cb = escape_callback;
    // Keys wait outside the program's pauses; one that still reaches it in a
    // busy moment (a popup's or a transfer's event loop) is held, never lost.
    // A transfer's poll sees the close request at once, as it sees the title
    // bar's close button (the download's Abort).
    if (dispatch::busy()) {
        const auto close = close_controls.find(p);
        if (closes && close != close_controls.end())
            dispatch::record_commit(close->second);
        dispatch::hold([cb, p, closes] {
            if (cb(Event::key_press) == 0 && closes && ui::panel_visible(p))
                request_close(p);
        });
        return true;
    }
    int acted = 0;
    dispatch::run([&] { acted = cb(Event::key_press); });
    if (acted == 0 && closes && ui::panel_visible(p)) {
        request_close(p);
        return true;
    }
    return acted != 0;
}

// Return on a focused push button presses it, as Space does. The toolkit
// leaves that to a dialog's default buttons, and panels are no dialogs.
bool return_pressed(Panel p, QKeyEvent *e)
{
    if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) ||
        (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // The window's own focus widget is the one its keys go to.
    QWidget *panel = qtb::panel(p);
    auto *b = panel ? qobject_cast<QPushButton *>(panel->focusWidget()) : nullptr;
    if (!b || b->autoDefault() || !b->isEnabled() || !b->isVisible())
        return false;
    b->click();
    return true;
}

// A button's Alt letter clicks it at once, as the mouse does. The toolkit's
// own delayed click would let the next key find the panel as it was before
// this one acted: Alt+R then Alt+T, typed quickly or queued behind a long
// exchange, would start the motor and drop the Stop.
bool shortcut_pressed(QObject *watched, QShortcutEvent *e)
{
    auto *b = qobject_cast<QAbstractButton *>(watched);
    if (!b || e->isAmbiguous() || !qtb::known(qtb::panel_of_widget(b->window())))
        return false;
    if (!b->isEnabled())
        return true;
    if (b->isCheckable() && (b->focusPolicy() & Qt::ClickFocus))
        b->setFocus(Qt::ShortcutFocusReason);
    b->click();
    return true;
}

// The arrow keys inside a group of two-state buttons (a level group, the
// step mode) move the keyboard to the previous or next button of the group, as
// between radio buttons; Space then presses it. Tab still stops at each.
bool arrow_in_group(Panel p, QKeyEvent *e)
{
    int step = 0;
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Up)
        step = -1;
    else if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Down)
        step = 1;
    if (step == 0 || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QWidget *panel = qtb::panel(p);
    auto *focused = panel ? qobject_cast<QPushButton *>(panel->focusWidget()) : nullptr;
    auto *group = focused && focused->isCheckable()
                      ? qobject_cast<QGroupBox *>(focused->parentWidget())
                      : nullptr;
    if (!group || !group->layout())
        return false;
    QList<QPushButton *> buttons;
    for (int i = 0; i < group->layout()->count(); ++i)
        if (auto *b = qobject_cast<QPushButton *>(group->layout()->itemAt(i)->widget()))
            if (b->isCheckable())
                buttons.append(b);
    const qsizetype at = buttons.indexOf(focused);
    if (at < 0 || buttons.size() < 2)
        return false;
    for (qsizetype n = 1; n < buttons.size(); ++n) {
        QPushButton *next = buttons[(at + step * n + buttons.size() * n) % buttons.size()];
        if (next->isEnabled() && next->isVisible()) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return true;
}

bool key_pressed(QWindow *window, QKeyEvent *e)
{
    const Panel p = qtb::panel_of_window(window);
    if (!qtb::known(p))
        return false;
    if (escape_pressed(p, e))
        return true;
    const auto bound = key_callbacks.find(p);
    KeyCallback cb = bound != key_callbacks.end() ? bound->second : nullptr;
    const int value = qt_app::key_value(e->key(), static_cast<int>(e->modifiers()));
    if (cb && value != 0 && !dispatch::busy()) {
        int swallowed = 0;
        dispatch::run([&] { swallowed = cb(Event::key_press, value); });
        if (swallowed != 0)
            return true;
    }
    return arrow_in_group(p, e) || return_pressed(p, e);
}

// Watches the panels' windows. Pointer and key events are taken at the window,
// before the toolkit passes them down to a widget, so each reaches the program
// once; nothing here runs while the program is idle.
class PanelEvents : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::Leave:
            if (watched->isWindowType())
                pointer_moved(static_cast<QWindow *>(watched), e);
            return false;
        case QEvent::KeyPress:
            if (watched->isWindowType())
                return key_pressed(static_cast<QWindow *>(watched), static_cast<QKeyEvent *>(e));
            return false;
        case QEvent::Shortcut:
            return shortcut_pressed(watched, static_cast<QShortcutEvent *>(e));
        case QEvent::Close:
            if (!watched->isWidgetType() || !close_requested(static_cast<QWidget *>(watched)))
                return false;
            e->ignore();
            return true;
        default:
            return false;
        }
    }
};
} // namespace

namespace qt_app {
// Key values handed to a panel's key callback:
//   bits 0-7    a key with a Latin-1 character: that character, letters in upper
//               case ('D' = 0x44, space = 0x20);
//   bits 0-12   a key without a character: 0x1000 plus the low bits of the
//               toolkit's key code (Escape 0x1000, Return 0x1004, F1 0x1030);
//   bit 16 Shift, bit 17 Ctrl, bit 18 Alt, bit 19 Meta (0x10000 ... 0x80000).
// One exception: Ctrl+Shift+D gives CTRL_SHIFT_D_KEY (0x20800). The scheme never yields that value
// otherwise (it would be Ctrl with key code 0x800, which no key has), so every combination keeps a
// value of its own. Modifier keys alone and other characters give 0 and are not delivered.
int key_value(int qt_key, int qt_modifiers)
{
    const auto mods =
        Qt::KeyboardModifiers(qt_modifiers) &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (qt_key == Qt::Key_D && mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return CTRL_SHIFT_D_KEY;

    int code = 0;
    if (qt_key >= 0x20 && qt_key <= 0xff) {
        code = qt_key;
    } else if ((qt_key & 0xff000000) == 0x01000000 && (qt_key & 0x00ffffff) < 0x1000) {
        switch (qt_key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            return 0;
        default:
            code = 0x1000 + (qt_key & 0xfff);
        }
    } else {
        return 0;
    }
    if (mods & Qt::ShiftModifier)
        code |= 0x10000;
    if (mods & Qt::ControlModifier)
        code |= 0x20000;
    if (mods & Qt::AltModifier)
        code |= 0x40000;
    if (mods & Qt::MetaModifier)
        code |= 0x80000;
    return code;
}
} // namespace qt_app

namespace qtb {
void user_commit(Control &c) { commit(c); }

void connect_commit(Control &c)
{
    Control *bound = &c;
    QWidget *w = c.widget;
    auto fire = [bound] { commit(*bound); };
    // Only signals that come from the user: setting a value from the program
    // never reaches a callback.
    switch (c.ctrl.kind) {
    case Kind::button:
        QObject::connect(static_cast<QAbstractButton *>(w), &QAbstractButton::clicked, w, fire);
        break;
    case Kind::toggle:
    case Kind::check: {
        // An assistive tool's Toggle action flips the state without a click;
        // it commits like one, from the event loop. A click flips it too and
        // commits at once, so the later look finds nothing left to do.
        auto *b = static_cast<QAbstractButton *>(w);
        QObject::connect(b, &QAbstractButton::toggled, w, [bound] {
            bound->toggled_alone = true;
            QMetaObject::invokeMethod(
                bound->widget,
                [bound] {
                    if (!bound->toggled_alone)
                        return;
                    bound->toggled_alone = false;
                    commit(*bound);
                },
                Qt::QueuedConnection);
        });
        QObject::connect(b, &QAbstractButton::clicked, w, [bound] {
            bound->toggled_alone = false;
            commit(*bound);
        });
        break;
    }
    case Kind::spin:
        // With keyboard tracking off this comes once per finished edit (Return,
        // focus leaving) or arrow step; the program's own setValue is blocked.
        QObject::connect(static_cast<QSpinBox *>(w), &QSpinBox::valueChanged, w, fire);
        break;
    case Kind::choice:
        QObject::connect(static_cast<QComboBox *>(w), &QComboBox::activated, w, fire);
        break;
    case Kind::line:
        QObject::connect(static_cast<QLineEdit *>(w), &QLineEdit::returnPressed, w, fire);
        // Pasted text with line ends commits at once, line ends and all: the
        // program takes it apart (the box itself would show them as blanks).
        QObject::connect(
            static_cast<QLineEdit *>(w), &QLineEdit::textEdited, w, [fire](const QString &text) {
                if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
                    fire();
            });
        break;
    default:
        break;
    }
}

void install_event_filter()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    qApp->installEventFilter(new PanelEvents(qApp));
    installed = true;
}

// One override cursor at most: the wait cursor over everything, else the
// pointing hand; the ordinary pointer is each widget's own.
void apply_cursor()
{
    if (!qApp)
        return;
    const bool want = wait_cursor || hand_pointer;
    const Qt::CursorShape shape = wait_cursor ? Qt::WaitCursor : Qt::PointingHandCursor;
    if (!want) {
        if (override_shown)
            QApplication::restoreOverrideCursor();
        override_shown = false;
        return;
    }
    if (!override_shown)
        QApplication::setOverrideCursor(QCursor(shape));
    else if (override_shape != shape)
        QApplication::changeOverrideCursor(QCursor(shape));
    override_shown = true;
    override_shape = shape;
}
} // namespace qtb

void ui::bind(const Ctrl &c, ControlCallback cb)
{
    if (qtb::Control *bound = qtb::entry(c))
        bound->callback = cb;
}

void ui::bind_close(Panel p, const Ctrl &close_control)
{
    if (qtb::known(p))
        close_controls.insert_or_assign(p, close_control);
    qtb::install_event_filter();
}

void ui::close_on_escape(Panel p)
{
    if (qtb::known(p))
        closes_on_escape.insert(p);
    qtb::install_event_filter();
}

void ui::bind_keys(Panel p, KeyCallback cb)
{
    if (qtb::known(p))
        key_callbacks[p] = cb;
}

void ui::bind_escape(ControlCallback cb)
{
    escape_callback = cb;
    qtb::install_event_filter();
}

void qtb::stop_key_after_popup()
{
    if (!escape_callback)
        return;
    ControlCallback cb = escape_callback;
    // A popup is answered inside a callback: the stop runs right after it.
    dispatch::run_or_hold([cb] { cb(Event::key_press); });
}

void ui::install_exit_callback(void (*fn)()) { exit_callback = fn; }

void ui::request_exit() { dispatch::request_exit(exit_callback); }

bool qtb::exit_installed() { return exit_callback != nullptr; }

void qtb::run_exit()
{
    if (exit_callback)
        exit_callback();
}

void ui::install_main_callback(ControlCallback cb)
{
    main_callback = cb;
    qtb::install_event_filter();
}

void ui::pointer_in(const Ctrl &area, int &x, int &y, int &width, int &height)
{
    x = y = width = height = 0;
    // an area of a panel not made yet has no size, and the pointer is not on it
    qtb::Control *c = qtb::entry(area);
    if (!c || !c->widget)
        return;
    const QPoint local =
        c->widget->mapFromGlobal(pointer_known ? pointer_position : QCursor::pos());
    x = local.x();
    y = local.y();
    width = c->widget->width();
    height = c->widget->height();
}

void ui::set_pointer(Pointer p)
{
    const bool hand = p == Pointer::pointing_hand;
    if (hand == hand_pointer)
        return;
    hand_pointer = hand;
    qtb::apply_cursor();
}

void ui::set_wait_cursor(bool on)
{
    wait_cursor = on;
    qtb::apply_cursor();
}
